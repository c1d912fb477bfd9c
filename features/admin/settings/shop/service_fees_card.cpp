/*
 * Shows the service fees and reports edits without applying them itself. An accepted edit makes a
 * changed copy of fees_ and passes it to onChanged_; fees_ changes only when the owner calls
 * setFees(), which redraws the card through refresh(). Tier edits take a longer path: editTier()
 * collects text in a dialog, editedTiers() checks and sorts it, and replaceTiers() reports the new
 * list. The refreshing_ flag separates the card's own updates of the switches from the user's.
 */
#include "features/admin/settings/shop/service_fees_card.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <any>

#include "core/format/settings_number.hpp"
#include "features/admin/parts/settings_form_parts.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/fields/select_zero_on_tap.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

// Holds the dialog's raw text; parsing waits until editedTiers() runs after the dialog has closed.
struct TierDraft {
  QString upTo;
  QString fee;
};

QString feeMoneyText(double value) { return qs(formatSettingsNumber(value)); }

QLineEdit* decimalField(const QString& text, const char* name) {
  auto* field = new QLineEdit(text);
  field->setObjectName(name);
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  selectZeroOnTap(field);
  return field;
}

// takeAt() hands over the layout item but not its widget, so both need releasing. The widget goes
// through deleteLater() because the rebuild may run inside the click handler of one of these very
// buttons.
void clearLayout(QVBoxLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
}

}  // namespace

ServiceFeesCard::ServiceFeesCard(ShopServiceFees fees, std::function<void(ShopServiceFees)> onChanged, QWidget* parent)
    : QWidget(parent), fees_(std::move(fees)), onChanged_(std::move(onChanged)) {
  setObjectName("service_fees_card");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QVBoxLayout* layout = nullptr;
  outer->addWidget(settingsCard(&layout, "service_fees_card_frame"));
  layout->addWidget(posWrappedLabel("ค่าบริการ (โอน / เติม / บิล)", 17, pos_colors::kInk, 800));
  layout->addWidget(posWrappedLabel("คิด VAT เฉพาะค่าบริการ ไม่รวมยอดโอน เติมเงิน หรือยอดบิล · ใช้อัตรา VAT จากตั้งค่าร้าน", 13,
                                    pos_colors::kSlate));

  const char* kinds[] = {"โอนเงิน", "เติมเงินมือถือ", "ชำระบิล"};
  const char* names[] = {"service_fee_vat_transfer", "service_fee_vat_topup", "service_fee_vat_bill"};
  // The index ties everything together: 0 is transfer, 1 top-up and 2 bill, in both arrays, in the
  // patch below and in refresh().
  for (int i = 0; i < 3; ++i) {
    vatSwitches_[i] = settingsSwitch(QString("คิด VAT ค่าบริการ") + kinds[i], layout);
    vatSwitches_[i]->setObjectName(names[i]);
    connect(vatSwitches_[i], &QCheckBox::toggled, this, [this, i](bool on) {
      // setChecked() in refresh() also emits toggled; without this guard a redraw would be
      // reported as an edit.
      if (refreshing_) return;
      ShopServiceFees::Patch patch;
      if (i == 0) patch.transferVatEnabled = on;
      if (i == 1) patch.topupVatEnabled = on;
      if (i == 2) patch.billPayVatEnabled = on;
      onChanged_(fees_.copyWith(patch));
    });
  }
  // The subtitle label is kept because refresh() rewrites it whenever the switch's meaning
  // changes.
  includesVat_ = settingsSwitch("เรทค่าบริการรวม VAT แล้ว", layout, &includesVatSubtitle_);
  includesVat_->setObjectName("service_fee_includes_vat");
  connect(includesVat_, &QCheckBox::toggled, this, [this](bool on) {
    if (!refreshing_) onChanged_(fees_.copyWith({.feesIncludeVat = on}));
  });

  // Adds the title but returns the table layout unattached, so a caller can put a hint between the
  // two, as the top-up table does.
  auto addTable = [layout](const QString& title) {
    layout->addSpacing(6);
    layout->addWidget(posWrappedLabel(title, 15, pos_colors::kInk, 700));
    auto* table = new QVBoxLayout;
    table->setSpacing(2);
    return table;
  };
  transferTable_ = addTable("โอนเงิน — ค่าบริการตามยอด");
  layout->addLayout(transferTable_);
  topupTable_ = addTable("เติมเงินมือถือ — ค่าบริการตามยอด");
  layout->addWidget(posWrappedLabel("เช่น 1–99 = 3 บาท · 100 ขึ้นไป = 5 บาท", 12, pos_colors::kSlate));
  layout->addLayout(topupTable_);

  layout->addSpacing(6);
  layout->addWidget(posWrappedLabel("ชำระบิล — ค่าบริการต่อบิล", 15, pos_colors::kInk, 700));
  layout->addWidget(posWrappedLabel("ค่าบริการต่อบิล (บาท)", 13, pos_colors::kSlate));
  billFee_ = decimalField("", "service_fee_bill");
  layout->addWidget(billFee_);
  layout->addWidget(posWrappedLabel("คืนเรทตัวอย่างจากป้ายร้านได้ด้วยปุ่มด้านล่าง", 12, pos_colors::kSlate));
  // textEdited ignores the setText() in refresh(), so this path needs no refreshing_ guard.
  connect(billFee_, &QLineEdit::textEdited, this, [this](const QString& text) { onBillFeeEdited(text); });

  auto* reset = makePosButton(PosButtonKind::text, "คืนเรทตัวอย่างจากป้ายร้าน");
  reset->setIcon(materialIcon(MaterialIcon("restart_alt"), pos_colors::color(pos_colors::kBrand), 18));
  reset->setObjectName("service_fee_reset");
  connect(reset, &QPushButton::clicked, this, [this] {
    // Resets both tier lists and sets the bill fee to 15; the VAT switches are not part of the
    // patch.
    onChanged_(fees_.copyWith({.transferTiers = ShopServiceFees::defaultTransferTiers(),
                               .topupTiers = ShopServiceFees::defaultTopupTiers(),
                               .billPayFee = 15.0}));
  });
  layout->addWidget(reset, 0, Qt::AlignLeft);
  // Runs last because it writes to the controls and tables created above.
  refresh();
}

void ServiceFeesCard::setFees(ShopServiceFees fees) {
  fees_ = std::move(fees);
  refresh();
}

void ServiceFeesCard::refresh() {
  refreshing_ = true;
  vatSwitches_[0]->setChecked(fees_.transferVatEnabled);
  vatSwitches_[1]->setChecked(fees_.topupVatEnabled);
  vatSwitches_[2]->setChecked(fees_.billPayVatEnabled);
  includesVat_->setChecked(fees_.feesIncludeVat);
  includesVatSubtitle_->setText(fees_.feesIncludeVat ? "แยก VAT ออกจากค่าบริการเดิม" : "บวก VAT เพิ่มจากค่าบริการ");
  // The field keeps what is being typed while it reads as the stored fee.
  double typed = 0;
  // Rewriting the text on each keystroke would disturb typing. With 15 stored and the field
  // focused, text that reads as 15 stays as typed; if focus is elsewhere, or the text is
  // unreadable or reads as another number, the stored fee is written back.
  if (!billFee_->hasFocus() || !readSettingsNumber(billFee_->text(), typed) || typed != fees_.billPayFee) {
    billFee_->setText(feeMoneyText(fees_.billPayFee));
  }
  refreshing_ = false;
  fillTierTable(transferTable_, true);
  fillTierTable(topupTable_, false);
}

// Runs on each keystroke, so typing 25 reports 2 and then 25. Unreadable or negative text is
// dropped without a notice, while 0 is a valid fee.
void ServiceFeesCard::onBillFeeEdited(const QString& text) {
  double value = 0;
  if (!readSettingsNumber(text, value) || value < 0) return;
  onChanged_(fees_.copyWith({.billPayFee = value}));
}

// Rebuilds the whole table on each refresh, so the index captured by a row's handlers matches the
// list it was drawn from.
void ServiceFeesCard::fillTierTable(QVBoxLayout* table, bool transfer) {
  clearLayout(table);
  const char* prefix = transfer ? "transfer" : "topup";
  auto* header = new QWidget;
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(8, 4, 8, 4);
  headerRow->addWidget(posWrappedLabel("ยอดถึง (บาท)", 13, pos_colors::kSlate, 700), 1);
  headerRow->addWidget(posWrappedLabel("ค่าบริการ", 13, pos_colors::kSlate, 700), 1);
  headerRow->addSpacing(44);
  table->addWidget(header);
  const std::vector<ServiceFeeTier>& tiers = transfer ? fees_.transferTiers : fees_.topupTiers;
  for (size_t i = 0; i < tiers.size(); ++i) {
    // The row is itself a button with its labels and the remove button laid out inside it. The
    // remove button takes its own clicks, so deleting a tier does not open the editor.
    auto* row = makePosButton(PosButtonKind::text, "");
    row->setObjectName(QString("%1_tier_%2").arg(prefix).arg(i));
    row->setMinimumHeight(40);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(8, 0, 0, 0);
    rowLayout->addWidget(posWrappedLabel(feeMoneyText(tiers[i].upTo), 14, pos_colors::kInk), 1);
    rowLayout->addWidget(posWrappedLabel(feeMoneyText(tiers[i].fee), 14, pos_colors::kInk), 1);
    auto* remove = settingsIconButton(MaterialIcon("close"), "ลบ");
    remove->setObjectName(QString("%1_tier_remove_%2").arg(prefix).arg(i));
    rowLayout->addWidget(remove);
    connect(row, &QPushButton::clicked, this, [this, transfer, i] { editTier(transfer, i); });
    connect(remove, &QToolButton::clicked, this, [this, transfer, i] {
      // Works on a copy: fees_ must stay as it is until the owner answers through setFees().
      std::vector<ServiceFeeTier> next = transfer ? fees_.transferTiers : fees_.topupTiers;
      next.erase(next.begin() + static_cast<std::ptrdiff_t>(i));
      replaceTiers(transfer, std::move(next));
    });
    table->addWidget(row);
  }
  auto* add = makePosButton(PosButtonKind::text, "+ เพิ่มช่วง");
  add->setObjectName(QString("%1_tier_add").arg(prefix));
  // No index means a new tier, which editedTiers() appends.
  connect(add, &QPushButton::clicked, this, [this, transfer] { editTier(transfer, std::nullopt); });
  table->addWidget(add, 0, Qt::AlignLeft);
}

void ServiceFeesCard::replaceTiers(bool transfer, std::vector<ServiceFeeTier> tiers) {
  onChanged_(transfer ? fees_.copyWith({.transferTiers = std::move(tiers)})
                      : fees_.copyWith({.topupTiers = std::move(tiers)}));
}

// Returns nothing when either text is unreadable, the limit is not above 0 or the fee is negative;
// a free tier with fee 0 is allowed.
std::optional<std::vector<ServiceFeeTier>> ServiceFeesCard::editedTiers(std::vector<ServiceFeeTier> tiers,
                                                                        const QString& upTo, const QString& fee,
                                                                        std::optional<size_t> index) {
  double upToValue = 0;
  double feeValue = 0;
  if (!readSettingsNumber(upTo, upToValue) || !readSettingsNumber(fee, feeValue)) return std::nullopt;
  if (upToValue <= 0 || feeValue < 0) return std::nullopt;
  const ServiceFeeTier tier{.upTo = upToValue, .fee = feeValue};
  // An index beyond the end is handled as an addition, which covers a list that became shorter
  // while the dialog was open.
  if (index && *index < tiers.size()) {
    tiers[*index] = tier;
  } else {
    tiers.push_back(tier);
  }
  // Keeps the tiers ascending by limit: adding 200 to 100 and 500 gives 100, 200, 500, and
  // changing 100 to 600 moves it to the end. Equal limits are both kept, in their previous order.
  std::stable_sort(tiers.begin(), tiers.end(),
                   [](const ServiceFeeTier& a, const ServiceFeeTier& b) { return a.upTo < b.upTo; });
  return tiers;
}

void ServiceFeesCard::editTier(bool transfer, std::optional<size_t> index) {
  const std::vector<ServiceFeeTier>& tiers = transfer ? fees_.transferTiers : fees_.topupTiers;
  // Copied by value because the dialog outlives this call, and the tiers reference could go stale
  // when setFees() replaces fees_.
  const std::optional<ServiceFeeTier> existing =
      index && *index < tiers.size() ? std::optional(tiers[*index]) : std::nullopt;
  // The result arrives after this method has returned, when the card may already be deleted; the
  // pointer then reads as null.
  QPointer<ServiceFeesCard> self(this);
  showFormDialog<TierDraft>(this, [existing]() -> QWidget* {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(posWrappedLabel("ยอดถึง (บาท)", 13, pos_colors::kSlate));
    auto* upTo = decimalField(existing ? feeMoneyText(existing->upTo) : "", "tier_up_to");
    layout->addWidget(upTo);
    layout->addWidget(posWrappedLabel("ค่าบริการ (บาท)", 13, pos_colors::kSlate));
    auto* fee = decimalField(existing ? feeMoneyText(existing->fee) : "", "tier_fee");
    layout->addWidget(fee);
    auto* frame = new PosDialogFrame(existing ? "แก้ไขช่วงค่าบริการ" : "เพิ่มช่วงค่าบริการ", content);
    frame->setObjectName("tier_dialog");
    frame->addButton("ยกเลิก");
    frame->addButton("บันทึก",
                     [upTo, fee] {
                       // The texts are read at the moment of the click. The type inside the
                       // std::any must match the one given to showFormDialog.
                       return std::any(TierDraft{upTo->text(), fee->text()});
                     })
        ->setObjectName("tier_save");
    return frame;
  }).then([self, transfer, index](const std::optional<TierDraft>& draft) {
    if (!self || !draft) return;
    // Takes the list as it is now, not as it was when the dialog opened, so tiers changed in the
    // meantime are not overwritten by an old copy.
    const std::vector<ServiceFeeTier>& current = transfer ? self->fees_.transferTiers : self->fees_.topupTiers;
    // Rejected input changes nothing and reports nothing; the dialog has already closed by then.
    if (auto next = editedTiers(current, draft->upTo, draft->fee, index))
      self->replaceTiers(transfer, std::move(*next));
  });
}

}  // namespace tamberlo
