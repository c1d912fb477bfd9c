#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tamberlo {

enum class SlipAlign { left, centre, right };

// What a slip writer draws on, top to bottom: the raster ticket on paper,
// a recording double in tests. The measures follow from the paper width
// and the font scale alone.
class SlipCanvas {
 public:
  using Bytes = std::vector<std::uint8_t>;

  SlipCanvas(int widthDots, double fontScale) : width_(widthDots), fontScale_(fontScale) {}
  virtual ~SlipCanvas() = default;

  int widthDots() const { return width_; }
  double fontScale() const { return fontScale_; }
  // 80 mm paper.
  bool wide() const { return width_ > 400; }
  int margin() const { return wide() ? 8 : 6; }
  int contentWidth() const;
  int paymentQrDots() const;
  // A base size through the font scale: scale held to 0.7–1.6, size to 10–42.
  double scaled(double base) const;
  // The base size for this paper (80 mm, 58 mm), scaled.
  double sized(double wideBase, double narrowBase) const { return scaled(wide() ? wideBase : narrowBase); }
  double titleFont() const { return sized(30, 26); }
  double bodyFont() const { return sized(22, 20); }
  double totalFont() const { return sized(28, 24); }

  virtual void beginJob() = 0;
  // Blank text appends nothing; lines beyond maxLines are dropped.
  virtual void textLine(std::string_view text, double size, SlipAlign align = SlipAlign::left,
                        std::optional<int> maxLines = 8, int weight = 500) = 0;
  // A label on the left, a value flush right.
  virtual void pairLine(std::string_view left, std::string_view right, double size, int leftWeight = 500,
                        int rightWeight = 700) = 0;
  // Two side-by-side columns; "\n" starts a new line.
  virtual void twoColumnText(std::string_view left, std::string_view right, int leftWeight, int rightWeight,
                             double size, std::optional<int> maxLines = 14) = 0;
  virtual void separator() = 0;
  // A centred picture within the limits (defaults by paper width); an empty
  // or undecodable picture appends nothing.
  virtual void logoImage(const Bytes& encoded, std::optional<int> maxWidthDots = std::nullopt,
                         std::optional<int> maxHeightDots = std::nullopt, bool sharp = false) = 0;
  virtual void paymentQrImage(const Bytes& encoded) = 0;
  // Throws InvalidArgumentError for a text no QR version holds.
  virtual void paymentQrPayload(std::string_view text) = 0;
  virtual void feed(int lines = 1) = 0;
  virtual void cut(bool cutPaper) = 0;
  // Raw commands, such as the drawer pulse.
  virtual void appendBytes(const Bytes& bytes) = 0;
  virtual const Bytes& toBytes() const = 0;

 private:
  int width_;
  double fontScale_;
};

}  // namespace tamberlo
