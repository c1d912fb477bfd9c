/*
 * Shows a sample receipt as it would look with the given shop texts, paper size and font scale.
 * present() empties the paper and rebuilds it from top to bottom, using fixed sample goods and the
 * current time. The add helpers append to the same layout, so the order of calls is the order on
 * the slip. They take base font sizes and apply the scale stored at the start of present(). Texts
 * and pairs are also recorded as strings, which lines() returns.
 */
#include "features/admin/settings/devices/slip_preview_card.hpp"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/format/slip_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/time/clock.hpp"
#include "services/reports/report_date_time.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

// The quantity is cast to int when printed, so a sample needs a whole number for the printed sum
// to match its amount.
struct SlipSampleLine {
  const char* name;
  double price;
  double quantity;
};

// These add up to 30.00 + 10.50 + 24.00 = 64.50, which present() computes for the total rows.
constexpr SlipSampleLine kSlipSampleLines[] = {
    {"โค้กกระป๋อง 325 มล.", 15.00, 2}, {"น้ำดื่ม 600 มล.", 10.50, 1}, {"มาม่าต้มยำกุ้ง", 8.00, 3}};
constexpr double kSlipSampleVat = 4.13;
// Must cover the sample total, or the change row would turn negative; here the change is 100 -
// 64.50 = 35.50.
constexpr double kSlipSampleCash = 100;

// The return after the switch catches values outside the enum and treats them as normal size.
double slipScaleFactor(SlipFontScale scale) {
  switch (scale) {
    case SlipFontScale::small:
      return 0.85;
    case SlipFontScale::normal:
      return 1.0;
    case SlipFontScale::large:
      return 1.18;
    case SlipFontScale::xlarge:
      return 1.35;
  }
  return 1.0;
}

QString slipScaleWord(SlipFontScale scale) {
  switch (scale) {
    case SlipFontScale::small:
      return "เล็ก";
    case SlipFontScale::normal:
      return "ปกติ";
    case SlipFontScale::large:
      return "ใหญ่";
    case SlipFontScale::xlarge:
      return "ใหญ่มาก";
  }
  return "ปกติ";
}

// Wrapping is off by default, which keeps amounts and rules on one line; callers with longer texts
// turn it on. The lower bound of 1 is there because QFont accepts only pixel sizes above zero.
QLabel* slipText(const QString& text, double size, int weight, QRgb colour = 0xFF111827) {
  auto* label = new PosWrappedLabel(text);
  label->setWordWrap(false);
  QFont font("NotoSansThai");
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  font.setWeight(static_cast<QFont::Weight>(weight));
  label->setFont(font);
  setPosTextColor(label, colour);
  return label;
}

// Short strokes across the paper's width, as a torn edge.
class TornEdge : public QWidget {
 public:
  explicit TornEdge(int width) { setFixedSize(width, 10); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QPen(QColor(0xCB, 0xD5, 0xE1), 1));
    // Each stroke rises 4 pixels to the right over the full 10 pixel height, and a new one starts
    // every 8 pixels.
    for (int x = 0; x < width(); x += 8) painter.drawLine(x, 10, x + 4, 0);
  }
};

}  // namespace

// Builds only the fixed frame: the heading, the empty paper and the note. The paper stays blank
// until the first present().
SlipPreviewCard::SlipPreviewCard(const Clock& clock, QWidget* parent) : QWidget(parent), clock_(clock) {
  setObjectName("slipPreview");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* header = new QHBoxLayout;
  heading_ = slipText("ตัวอย่างสลิป", 15, 700);
  paperLine_ = slipText("", 12, 400, pos_colors::kSlate);
  header->addWidget(heading_);
  header->addStretch(1);
  header->addWidget(paperLine_);
  layout->addLayout(header);
  paper_ = new QFrame;
  paper_->setObjectName("slipPaper");
  setPosBoxLook(paper_, posCardLook(4));
  auto* shadow = new QGraphicsDropShadowEffect(paper_);
  shadow->setBlurRadius(12);
  shadow->setOffset(0, 2);
  shadow->setColor(QColor(0, 0, 0, 30));
  // The paper takes ownership of the shadow here.
  paper_->setGraphicsEffect(shadow);
  content_ = new QVBoxLayout(paper_);
  // The 12 pixel side margins are what the logo width in present() subtracts; the bottom margin is
  // 0 so that the torn edge ends the paper.
  content_->setContentsMargins(12, 12, 12, 0);
  content_->setSpacing(0);
  layout->addWidget(paper_, 0, Qt::AlignHCenter);
  auto* note = slipText("ตัวอย่างจำลอง · ไม่ได้พิมพ์ออกเครื่อง · เปลี่ยนชื่อ/ที่อยู่/ท้ายใบเสร็จแล้วดูผลทันที", 12, 400, pos_colors::kSlate);
  note->setWordWrap(true);
  note->setAlignment(Qt::AlignHCenter);
  layout->addWidget(note);
}

// Scales a base size and keeps it between 10 and 26 pixels. Size 17 at xlarge gives 22.95, drawn
// as 23, while size 11 at small gives 9.35 and is raised to 10 to stay readable.
double SlipPreviewCard::fontPixels(double x, SlipFontScale scale) {
  return std::clamp(x * slipScaleFactor(scale), 10.0, 26.0);
}

QStringList SlipPreviewCard::lines() const { return lines_; }

void SlipPreviewCard::addLine(const QString& text, double size, int weight, Qt::Alignment align) {
  auto* label = slipText(text, fontPixels(size, scale_), weight);
  label->setWordWrap(true);
  label->setAlignment(align);
  content_->addWidget(label);
  lines_ << text;
}

// The label takes the spare width and wraps, while the amount keeps its natural width on the
// right, so a long product name never breaks a price. The pair is recorded as one entry,
// "label|amount".
void SlipPreviewCard::addPair(const QString& label, const QString& amount, double size, int labelWeight,
                              int amountWeight) {
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->setContentsMargins(0, 0, 0, 2);
  auto* left = slipText(label, fontPixels(size, scale_), labelWeight);
  left->setWordWrap(true);
  row->addWidget(left, 1, Qt::AlignTop);
  row->addWidget(slipText(amount, fontPixels(size, scale_), amountWeight), 0, Qt::AlignTop);
  content_->addLayout(row);
  lines_ << label + "|" + amount;
}

// Draws 28 dashes, pulled closer together by the negative letter spacing. Rules are decoration and
// are not recorded in lines_.
void SlipPreviewCard::addRule() {
  content_->addSpacing(10);
  auto* rule = slipText(QString(28, '-'), fontPixels(10, scale_), 400, 0xFF94A3B8);
  QFont font = rule->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
  rule->setFont(font);
  rule->setAlignment(Qt::AlignHCenter);
  rule->setMinimumWidth(0);
  content_->addWidget(rule);
  content_->addSpacing(10);
}

void SlipPreviewCard::present(const SlipPreviewInputs& in) {
  // Set before anything is added, because the add helpers read scale_ for their font sizes.
  scale_ = in.fontScale;
  lines_.clear();
  // takeAt() only detaches an item, so its widget has to be deleted separately or the old slip
  // would stay on the paper. The pair rows are nested layouts, and deleting a layout does not
  // delete its widgets, hence the inner loop. Spacers have neither and need only the item deleted.
  while (QLayoutItem* item = content_->takeAt(0)) {
    if (QWidget* widget = item->widget()) delete widget;
    if (QLayout* layout = item->layout()) {
      while (QLayoutItem* inner = layout->takeAt(0)) {
        delete inner->widget();
        delete inner;
      }
    }
    delete item;
  }
  paperLine_->setText((in.paperSize == SlipPaperSize::mm58 ? "58 มม." : "80 มม.") + QString(" · ตัวอักษร") +
                      slipScaleWord(in.fontScale));
  const int width = paperWidth(in.paperSize);
  paper_->setFixedWidth(width);
  // The logo needs the switch on and bytes that are present and not empty; otherwise no space is
  // reserved for it.
  if (in.printLogo && in.logoBytes && !in.logoBytes->empty()) {
    QPixmap logo;
    logo.loadFromData(in.logoBytes->data(), static_cast<uint>(in.logoBytes->size()));
    auto* picture = new QLabel;
    picture->setAlignment(Qt::AlignHCenter);
    // Fits the logo into the paper width less both 12 pixel margins, keeping its proportions.
    // Bytes that do not decode leave the picture empty, but the 48 pixel height is still kept.
    if (!logo.isNull()) picture->setPixmap(logo.scaled(width - 24, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setFixedHeight(48);
    content_->addWidget(picture);
    content_->addSpacing(8);
  }
  const auto blank = [](const std::string& text) { return isBlank(text); };
  // The name and footer fall back to a default text when blank, while a blank address, phone, tax
  // ID or header is left out entirely.
  addLine(blank(in.shopName) ? "TAMBERLO" : qs(trimWhitespace(in.shopName)), 17, 800);
  addLine("ใบเสร็จรับเงิน/ใบกำกับภาษีอย่างย่อ", 11, 700);
  if (!blank(in.address)) {
    content_->addSpacing(4);
    addLine(qs(trimWhitespace(in.address)), 11, 400);
  }
  if (!blank(in.phone)) addLine(qs("โทร " + trimWhitespace(in.phone)), 11, 400);
  if (in.printTaxId && !blank(in.taxId)) addLine(qs("เลขผู้เสียภาษี " + trimWhitespace(in.taxId)), 11, 400);
  if (!blank(in.headerText)) addLine(qs(trimWhitespace(in.headerText)), 11, 400);
  addRule();
  addLine("เลขที่ 260920010001", 11, 400, Qt::AlignLeft);
  // Takes the time from the injected clock, so a fixed clock gives a repeatable preview.
  addLine(qs("วันที่ " + reportDateTime(clock_.now())), 11, 400, Qt::AlignLeft);
  addLine(qs("พนักงาน " + in.staffName), 11, 400, Qt::AlignLeft);
  addRule();
  double total = 0;
  for (const auto& line : kSlipSampleLines) {
    const double amount = line.price * line.quantity;
    total += amount;
    addPair(qs(std::string(line.name) + " " + std::to_string(static_cast<int>(line.quantity)) + " x " +
               formatSlipMoney(line.price)),
            qs(formatSlipMoney(amount)), 13, 600, 700);
  }
  addRule();
  addPair("รวม", qs(formatSlipMoney(total)), 13, 500, 700);
  addPair("VAT 7%", qs(formatSlipMoney(kSlipSampleVat)), 13, 500, 700);
  // The samples carry no discount, so the net amount repeats the total.
  addPair("สุทธิ", qs(formatSlipMoney(total)), 15, 800, 900);
  addPair("เงินสด", qs(formatSlipMoney(kSlipSampleCash)), 13, 500, 700);
  addPair("เงินทอน", qs(formatSlipMoney(kSlipSampleCash - total)), 13, 500, 700);
  addRule();
  addLine(blank(in.footer) ? "ขอบคุณที่อุดหนุน" : qs(trimWhitespace(in.footer)), 11, 400);
  content_->addSpacing(10);
  content_->addWidget(new TornEdge(width - 2), 0, Qt::AlignHCenter);
}

}  // namespace tamberlo
