/*
 * Lets the user link a pack product to the piece product it contains, with a unit and a quantity.
 * The setters, the chips and the product picker change pack_, piece_ or unit_ and then call
 * refresh(), which derives the chip marks and texts from them. The quantity lives in its field
 * until save() reads it. Save checks the choices, hands them to the onSave callback and closes the
 * sheet; it stores nothing itself.
 */
#include "features/admin/stock/pack_link_sheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "domain/models/common/record_text.hpp"
#include "features/admin/stock/pack_product_picker.hpp"
#include "features/admin/stock/pack_qty_field.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_choice_chip.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/pos_notice_messenger.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

QPushButton* packPickerTile(const QString& objectName) {
  auto* tile = makePosButton(PosButtonKind::outlined, "");
  tile->setObjectName(objectName);
  setPosButtonAlignLeft(tile);
  tile->setMinimumHeight(64);
  return tile;
}

}  // namespace

QString PackLinkSheet::qtyText(double qty) {
  // Rounds to three decimals, then strips trailing zeros and a bare point: 2.5 goes from "2.500"
  // to "2.5", and 100 from "100.000" to "100". The loop stops once the point is gone, so the zeros
  // of 100 itself survive.
  QString text = QString::number(qty, 'f', 3);
  while (text.contains('.') && (text.endsWith('0') || text.endsWith('.'))) text.chop(1);
  return text;
}

PackLinkSheet::PackLinkSheet(const CatalogIndex& index, const StockLedger& ledger, Save onSave,
                             std::optional<Initial> initial, QWidget* parent)
    : QWidget(parent), index_(index), ledger_(ledger), onSave_(std::move(onSave)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* content = new QWidget;
  scroll->setWidget(content);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(12);
  layout->addWidget(posWrappedLabel("ผูกสต็อก", 18, pos_colors::kInk, 800));
  layout->addWidget(posWrappedLabel("เลือกสินค้าแม่ (ลัง/แพ็ค/กล่อง) และสินค้าชิ้น พร้อมจำนวนต่อหน่วย", 14, pos_colors::kSlate));
  layout->addWidget(posWrappedLabel("หน่วยของสินค้าแม่", 14, pos_colors::kInk, 700));
  auto* chips = new QHBoxLayout;
  for (const char* unit : kUnits) {
    QPushButton* chip = makePosChoiceChip(unit);
    // The name uses the count before the chip is added, so numbering starts at 0.
    chip->setObjectName(QString("packUnit_%1").arg(unitChips_.size()));
    connect(chip, &QPushButton::clicked, this, [this, unit] { setUnit(unit); });
    unitChips_.push_back(chip);
    chips->addWidget(chip);
  }
  chips->addStretch(1);
  layout->addLayout(chips);
  packTile_ = packPickerTile("packPickPack");
  pieceTile_ = packPickerTile("packPickPiece");
  connect(packTile_, &QPushButton::clicked, this, [this] { pick(true); });
  connect(pieceTile_, &QPushButton::clicked, this, [this] { pick(false); });
  layout->addWidget(packTile_);
  layout->addWidget(pieceTile_);
  qtyLabel_ = posWrappedLabel("", 14, pos_colors::kInk, 700);
  layout->addWidget(qtyLabel_);
  qty_ = makePackQtyField("12");
  qty_->setObjectName("packQty");
  layout->addWidget(qty_);
  example_ = posWrappedLabel("", 13, pos_colors::kSlate);
  example_->setObjectName("packExample");
  layout->addWidget(example_);
  save_ = makePosButton(PosButtonKind::filled, "บันทึกการผูก");
  save_->setObjectName("packSaveLink");
  save_->setMinimumHeight(48);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  layout->addWidget(save_);
  layout->addStretch(1);

  // Runs after the controls exist, because the quantity goes straight into its field. The members
  // are set directly and not through the setters, so one refresh() below covers them all.
  if (initial) {
    pack_ = initial->pack;
    piece_ = initial->piece;
    qty_->setText(qtyText(initial->qty));
    const std::string unit = trimWhitespace(initial->pack.unit);
    // A blank unit on the pack product leaves the default in place. A unit that matches no chip is
    // still kept: no chip is marked, but the labels and the save use it.
    if (!unit.empty()) unit_ = qs(unit);
  }
  refresh();
}

void PackLinkSheet::setPack(const Product& product) {
  pack_ = product;
  refresh();
}

void PackLinkSheet::setPiece(const Product& product) {
  piece_ = product;
  refresh();
}

void PackLinkSheet::setUnit(const QString& unit) {
  unit_ = unit;
  refresh();
}

void PackLinkSheet::refresh() {
  // Chips are matched by their text, so the marks follow unit_ even when it was set without a
  // click.
  for (QPushButton* chip : unitChips_) chip->setChecked(chip->text() == unit_);
  auto tileText = [](const char* label, const std::optional<Product>& product) {
    return QString(label) + "\n" + (product ? qs(product->name) : QString("แตะเพื่อเลือก"));
  };
  packTile_->setText(tileText("สินค้าแม่ (ลัง / แพ็ค / กล่อง)", pack_));
  pieceTile_->setText(tileText("สินค้าชิ้น (สต็อกฐาน)", piece_));
  qtyLabel_->setText("จำนวนชิ้นใน 1 " + unit_);
  // The example names the piece's unit, so it is hidden until a piece is chosen. Its 12 is a fixed
  // illustration and does not follow the quantity field.
  example_->setVisible(piece_.has_value());
  if (piece_) example_->setText("เช่น 1 " + unit_ + " = 12 " + qs(piece_->unit));
}

void PackLinkSheet::pick(bool packSide) {
  // The product chosen on the other side is passed as excluded, so that a product is not offered
  // as its own pack or piece.
  const std::string excluded = packSide ? (piece_ ? piece_->id : "") : (pack_ ? pack_->id : "");
  // The picker answers later, when the sheet may already be gone; the QPointer is then null and
  // the answer is dropped.
  QPointer<PackLinkSheet> self(this);
  pickPackProduct(this, index_, ledger_, excluded, packSide ? "เลือกสินค้าแม่" : "เลือกสินค้าชิ้น")
      .then([self, packSide](const std::optional<Product>& product) {
        // A picker closed without a choice leaves the earlier product in place.
        if (!self || !product) return;
        // Choosing a pack product leaves the chosen unit as it is.
        packSide ? self->setPack(*product) : self->setPiece(*product);
      });
}

void PackLinkSheet::notice(const QString& text) {
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

void PackLinkSheet::save() {
  // Both products are required, and the checks come before the callback, so a refused save leaves
  // the sheet open with its entries.
  if (!pack_ || !piece_) {
    notice("เลือกสินค้าแม่และสินค้าชิ้น");
    return;
  }
  const double qty = packQtyOf(qty_);
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  if (!(qty > 0)) {
    notice("ใส่จำนวนให้มากกว่า 0");
    return;
  }
  // Called before the sheet is popped, while its members are still certain to exist. The unit
  // passed is the one chosen here, which may differ from the pack product's own.
  onSave_(*pack_, *piece_, qty, unit_.toStdString());
  // Without a navigator the link is still handed over and the sheet stays where it is.
  if (auto* navigator = PosNavigator::of(this)) navigator->pop();
}

}  // namespace tamberlo
