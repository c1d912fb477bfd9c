/*
 * Forwards to trimWhitespace, so both names trim by one rule.
 */
#include "domain/models/text_trim.hpp"

#include "domain/models/record_text.hpp"

namespace tamberlo {

std::string trimText(std::string_view text) { return trimWhitespace(text); }

}  // namespace tamberlo
