#pragma once

#include <string>
#include <vector>

#include "services/print/slips/slip_canvas.hpp"

namespace tamberlo::testing {

// What a slip says, one entry per drawing operation:
//   "T <text>", "P <left> | <right>", "C <left> | <right>", "---",
//   "LOGO [<max width>x<max height>] [sharp]", "QRIMG <bytes>", "QR <payload>", "FEED", "CUT" or
//   "NOCUT", "BYTES 27 112 0 25 25", "BEGIN".
// Each entry also keeps the size and weights it was drawn with.
class RecordingSlipCanvas : public SlipCanvas {
 public:
  struct Entry {
    std::string what;
    double size = 0;
    int weight = 0;  // the left weight of a pair
    int rightWeight = 0;
    SlipAlign align = SlipAlign::left;
  };

  RecordingSlipCanvas(int widthDots, double fontScale) : SlipCanvas(widthDots, fontScale) {}

  void beginJob() override { add("BEGIN"); }
  void textLine(std::string_view text, double size, SlipAlign align, std::optional<int>, int weight) override {
    entries.push_back({"T " + std::string(text), size, weight, 0, align});
  }
  void pairLine(std::string_view left, std::string_view right, double size, int leftWeight, int rightWeight) override {
    entries.push_back({"P " + std::string(left) + " | " + std::string(right), size, leftWeight, rightWeight});
  }
  void twoColumnText(std::string_view left, std::string_view right, int leftWeight, int rightWeight, double size,
                     std::optional<int>) override {
    entries.push_back({"C " + std::string(left) + " | " + std::string(right), size, leftWeight, rightWeight});
  }
  void separator() override { add("---"); }
  void logoImage(const Bytes& encoded, std::optional<int> maxWidth, std::optional<int> maxHeight, bool sharp) override {
    pictures.push_back(encoded);
    std::string what = "LOGO";
    if (maxWidth) what += " " + std::to_string(*maxWidth) + "x" + std::to_string(maxHeight.value_or(0));
    add(what + (sharp ? " sharp" : ""));
  }
  void paymentQrImage(const Bytes& encoded) override { add("QRIMG " + std::to_string(encoded.size())); }
  void paymentQrPayload(std::string_view text) override { add("QR " + std::string(text)); }
  void feed(int) override { add("FEED"); }
  void cut(bool cutPaper) override { add(cutPaper ? "CUT" : "NOCUT"); }
  void appendBytes(const Bytes& bytes) override {
    std::string text = "BYTES";
    for (auto b : bytes) text += " " + std::to_string(b);
    add(text);
  }
  // What the slip says, entries joined by kEntryBreak, so that a recording
  // sender sees the slip itself.
  const Bytes& toBytes() const override {
    std::string text;
    for (const auto& e : entries) text += (text.empty() ? "" : std::string(1, kEntryBreak)) + e.what;
    bytes_.assign(text.begin(), text.end());
    return bytes_;
  }
  static constexpr char kEntryBreak = '\x1e';
  static std::vector<std::string> entriesOf(const Bytes& bytes) {
    std::vector<std::string> out(1);
    for (auto b : bytes) {
      if (b == static_cast<std::uint8_t>(kEntryBreak)) {
        out.emplace_back();
      } else {
        out.back() += static_cast<char>(b);
      }
    }
    return out;
  }

  std::vector<std::string> said() const {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.what);
    return out;
  }
  // The first entry that is exactly `what`, else null.
  const Entry* find(const std::string& what) const {
    for (const auto& e : entries) {
      if (e.what == what) return &e;
    }
    return nullptr;
  }

  std::vector<Entry> entries;
  std::vector<Bytes> pictures;  // of every logoImage

 private:
  void add(std::string what) { entries.push_back({std::move(what)}); }
  mutable Bytes bytes_;
};

}  // namespace tamberlo::testing
