#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "domain/models/devices/slip_printer_config.hpp"
#include "platform/codec/bytes.hpp"

class QFrame;
class QLabel;
class QVBoxLayout;

namespace tamberlo {

class Clock;

// What the mock receipt shows; all of it comes from the page.
struct SlipPreviewInputs {
  std::string shopName;
  std::string address;
  std::string phone;
  std::string taxId;
  std::string headerText;
  std::string footer;
  bool printTaxId = false;
  bool printLogo = false;
  std::optional<Bytes> logoBytes;
  SlipPaperSize paperSize = SlipPaperSize::mm58;
  SlipFontScale fontScale = SlipFontScale::normal;
  std::string staffName;
};

// A live mock receipt with fixed sample lines, in the paper's width and the
// font scale chosen; prints nothing.
class SlipPreviewCard : public QWidget {
  Q_OBJECT

 public:
  explicit SlipPreviewCard(const Clock& clock, QWidget* parent = nullptr);

  // Rebuilds the receipt; the date is taken now.
  void present(const SlipPreviewInputs& inputs);

  // x × the scale's factor, clamped to 10–26 px.
  static double fontPixels(double x, SlipFontScale scale);
  static int paperWidth(SlipPaperSize size) { return size == SlipPaperSize::mm58 ? 232 : 300; }

  QFrame* paper() const { return paper_; }
  // Every text line of the receipt, top to bottom, a row's two sides joined by "|".
  QStringList lines() const;

 private:
  void addLine(const QString& text, double size, int weight, Qt::Alignment align = Qt::AlignHCenter);
  void addPair(const QString& label, const QString& amount, double size, int labelWeight, int amountWeight);
  void addRule();

  const Clock& clock_;
  QLabel* heading_ = nullptr;
  QLabel* paperLine_ = nullptr;
  QFrame* paper_ = nullptr;
  QVBoxLayout* content_ = nullptr;
  SlipFontScale scale_ = SlipFontScale::normal;
  QStringList lines_;
};

}  // namespace tamberlo
