#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <algorithm>
#include <optional>
#include <string_view>

class QPainter;

namespace tamberlo {

struct MaterialIconCodepoint {
  std::string_view name;
  char16_t codepoint;
};

// Every glyph of the icon font by its name, sorted by name: the font
// package's codepoint map, turned into this table by the build.
inline constexpr MaterialIconCodepoint kMaterialIconCodepoints[] = {
#include "material_icon_codepoints.inc"
};

constexpr std::optional<char16_t> materialIconCodepoint(std::string_view name) {
  const auto* end = std::end(kMaterialIconCodepoints);
  const auto* at =
      std::lower_bound(std::begin(kMaterialIconCodepoints), end, name,
                       [](const MaterialIconCodepoint& row, std::string_view key) { return row.name < key; });
  if (at == end || at->name != name) return std::nullopt;
  return at->codepoint;
}

// One glyph of the Material Icons font, named as the font names it
// ("receipt_long"). A name written in the code is looked up as it compiles,
// so a name the font lacks stops the build; a name read at run time goes
// through find().
class MaterialIcon {
 public:
  consteval MaterialIcon(const char* name) : codepoint_(checkedCodepoint(name)) {}

  static std::optional<MaterialIcon> find(std::string_view name);

  constexpr char16_t codepoint() const { return codepoint_; }
  // The one character that draws the glyph in the icon font.
  QString text() const { return QString(QChar(codepoint_)); }

  friend constexpr bool operator==(MaterialIcon, MaterialIcon) = default;

 private:
  explicit constexpr MaterialIcon(char16_t codepoint) : codepoint_(codepoint) {}
  static consteval char16_t checkedCodepoint(std::string_view name) {
    const std::optional<char16_t> codepoint = materialIconCodepoint(name);
    if (!codepoint) throw "no glyph of this name in the Material Icons font";
    return *codepoint;
  }

  char16_t codepoint_;
};

// The family the font registers under once start-up has loaded it.
inline constexpr std::string_view kMaterialIconsFamily = "Material Icons";

// The icon font at a pixel size; it never borrows glyphs from other fonts.
QFont materialIconsFont(int pixelSize);

// The glyph centred in `box`, as large as the box's smaller side.
void paintMaterialIcon(QPainter& painter, MaterialIcon icon, const QRectF& box, const QColor& color);
QPixmap materialIconPixmap(MaterialIcon icon, const QColor& color, int size, qreal devicePixelRatio = 2.0);
// For buttons: the glyph in `color`, and in the theme's disabled grey while
// the button is disabled.
QIcon materialIcon(MaterialIcon icon, const QColor& color, int size = 24);

}  // namespace tamberlo
