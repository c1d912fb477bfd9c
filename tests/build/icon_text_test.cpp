// Icons are glyphs of the icon font: no text that the screens (features/)
// or the UI kit (ui/) write is a symbol standing for an icon, which the
// shipped faces lack and the fallback draws as it likes (or as a bar).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_dirs.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

struct Literal {
  int line;
  std::string text;
};

// The string literals of C++ source, comments skipped.
std::vector<Literal> stringLiterals(const std::string& source) {
  std::vector<Literal> found;
  int line = 1;
  for (size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    const char next = i + 1 < source.size() ? source[i + 1] : '\0';
    if (c == '\n') {
      ++line;
    } else if (c == '/' && next == '/') {
      while (i < source.size() && source[i] != '\n') ++i;
      --i;
    } else if (c == '/' && next == '*') {
      for (i += 2; i + 1 < source.size() && !(source[i] == '*' && source[i + 1] == '/'); ++i) line += source[i] == '\n';
      ++i;
    } else if (c == '\'') {
      for (++i; i < source.size() && source[i] != '\''; ++i) i += source[i] == '\\';
    } else if (c == '"' && i > 0 && source[i - 1] == 'R') {
      const size_t open = source.find('(', i);
      const std::string close = ")" + source.substr(i + 1, open - i - 1) + "\"";
      const size_t end = source.find(close, open);
      Literal literal{line, source.substr(open + 1, end - open - 1)};
      for (size_t k = i; k < end; ++k) line += source[k] == '\n';
      found.push_back(std::move(literal));
      i = end + close.size() - 1;
    } else if (c == '"') {
      Literal literal{line, {}};
      for (++i; i < source.size() && source[i] != '"'; ++i) {
        if (source[i] == '\\') literal.text += source[i++];
        literal.text += source[i];
      }
      found.push_back(std::move(literal));
    }
  }
  return found;
}

std::vector<char32_t> codePoints(const std::string& text) {
  std::vector<char32_t> points;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < text.size(); ++k) point = (point << 6) | (text[i + k] & 0x3F);
    points.push_back(point);
    i += length;
  }
  return points;
}

// The blocks of arrows, shapes, dingbats and pictographs, and the few
// signs that pages have drawn as handles, chevrons and menus. The arrow
// between two steps of a sentence ("เก่า → ใหม่") is text.
bool iconSymbol(char32_t c) {
  if (c == U'→') return false;
  const std::pair<char32_t, char32_t> blocks[] = {{0x2190, 0x21FF}, {0x2300, 0x23FF},  {0x2460, 0x24FF},
                                                  {0x25A0, 0x27BF}, {0x27F0, 0x27FF},  {0x2900, 0x297F},
                                                  {0x2B00, 0x2BFF}, {0x1F300, 0x1FAFF}};
  for (const auto& [first, last] : blocks) {
    if (c >= first && c <= last) return true;
  }
  return c == U'≡' || c == U'⋮' || c == U'⊘' || c == U'⧉' || c == U'‹' || c == U'›';
}

// Symbols that are the shop's own wording where they stand: the
// calculator's backspace key and the name keyboard's shift key are
// labelled with them, two hints name the drag handle by its look, and the
// warm-up draws every text symbol once.
const std::map<std::string, std::set<char32_t>> kWordedSymbols = {
    {"features/till/tools/till_calculator_dialog.cpp", {U'⌫'}},
    {"features/customer_display/account_name_entry.cpp", {U'⇧'}},
    {"features/till/page/till_menu_editor.cpp", {U'≡'}},
    {"features/admin/price_tags/settings_price_tag_form_page.cpp", {U'≡'}},
    {"ui/theme/pos_render_warmup.cpp", {U'≡', U'⌫', U'⇧'}},
};

std::vector<std::string> iconTexts(const std::string& path, const std::string& source) {
  const auto worded = kWordedSymbols.find(path);
  std::vector<std::string> faults;
  for (const Literal& literal : stringLiterals(source)) {
    for (const char32_t c : codePoints(literal.text)) {
      if (!iconSymbol(c) || (worded != kWordedSymbols.end() && worded->second.count(c))) continue;
      faults.push_back(path + ":" + std::to_string(literal.line) + ": \"" + literal.text + "\"");
      break;
    }
  }
  return faults;
}

TEST(IconTextTest, FindsSymbolsInLiteralsOnly) {
  struct Case {
    const char* source;
    size_t faults;
  };
  const Case cases[] = {
      {"auto* trash = roundButton(\"🗑\", \"ลบ\");", 1},
      {"label->setText(title + \"  ›\");", 1},
      {"button(\"⇪ เบิกสินค้า\"); // the outbox: \"⇪\"", 1},
      {"/* \"⟳\" */ text(\"เก่า → ใหม่\"); char quote = '\"'; text(\"ok\");", 0},
      {"text(\"a \\\"quoted\\\" ▾\");", 1},
      {"sheet = R\"css(a { content: \"x\" })css\"; label(\"⚠ ผิด\");", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(iconTexts("x.cpp", c.source).size(), c.faults) << c.source;
}

TEST(IconTextTest, NoScreenWritesAnIconAsText) {
  const fs::path root = testing::testSourceDir();
  std::vector<std::string> faults;
  int files = 0;
  for (const char* folder : {"features", "ui"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".cpp" && extension != ".hpp") continue;
      ++files;
      std::ifstream in(entry.path());
      std::stringstream source;
      source << in.rdbuf();
      for (std::string& fault : iconTexts(fs::relative(entry.path(), root).generic_string(), source.str())) {
        faults.push_back(std::move(fault));
      }
    }
  }
  ASSERT_GT(files, 0) << "the screens' sources were not found under " << root;
  std::string listed;
  for (const std::string& fault : faults) listed += "\n  " + fault;
  EXPECT_TRUE(faults.empty()) << "icon symbols written as text (use MaterialIcon):" << listed;
}

}  // namespace
}  // namespace tamberlo
