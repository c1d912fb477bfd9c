#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tamberlo {

// A letter, mark or digit of the Thai block.
bool isThaiCharacter(char32_t c);

// Where a line may start inside a text because of its Thai words: the word
// boundaries of libthai's dictionary (Debian's libthai-data) that have a
// Thai character on at least one side, as UTF-16 offsets, ascending, each
// strictly inside the text. Thai writes no blank between words, so without
// these a layout can only break a Thai run between letters; breaks between
// other characters are left to the layout's own rule. Safe on any thread.
std::vector<size_t> thaiWordBreaks(std::u16string_view text);

}  // namespace tamberlo
