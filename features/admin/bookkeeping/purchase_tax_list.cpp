/*
 * Presents purchase tax documents as rows with a badge, supplier, details, total and VAT. The
 * model does not own the documents: it points at a vector kept by its caller and holds a separate
 * list that determines which rows appear. Its roles deliver finished strings and two flags, and
 * the delegate paints from those alone, without seeing a document. Calling setRows again is how a
 * changed selection reaches the view.
 */
#include "features/admin/bookkeeping/purchase_tax_list.hpp"

#include <QPainter>
#include <algorithm>

#include "core/format/display_money.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr QRgb kPurchaseTaxNegative = 0xFFDC2626;

QString purchaseTaxDay(const DateTime& time) {
  return QString("%1/%2/%3").arg(time.day()).arg(time.month()).arg(time.year());
}

// A round badge with the receipt icon for a credit note, the long receipt
// for any other document.
void paintReceiptBadge(QPainter& painter, const QRectF& box, bool creditNote) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(pos_colors::color(pos_colors::kBrandPale));
  painter.drawEllipse(box);
  // Leaves 22 percent free on each side, so a badge of 40 holds an icon of 22.4.
  const double inset = box.width() * 0.22;
  paintMaterialIcon(painter, PurchaseTaxListModel::badgeIconOf(creditNote), box.adjusted(inset, inset, -inset, -inset),
                    pos_colors::color(pos_colors::kBrand));
}

}  // namespace

// A plain sum with no look at the credit note flag, so the amounts must already carry their sign:
// -1000, -70 and 0 give -1070.
double PurchaseTaxListModel::entryTotal(const PurchaseTaxEntry& entry) {
  return entry.amountExVat + entry.vatAmount + entry.amountNonVat;
}

MaterialIcon PurchaseTaxListModel::badgeIconOf(bool creditNote) {
  return creditNote ? MaterialIcon("receipt") : MaterialIcon("receipt_long");
}

// The date is always present; blank parts are left out together with their separator. A credit
// note numbered A-7 without a tax id reads "5/3/2025 · A-7 · ใบลดหนี้". Trimming serves only the
// blank test, and the text itself is shown as stored.
QString PurchaseTaxListModel::subtitleOf(const PurchaseTaxEntry& entry) {
  QStringList parts{purchaseTaxDay(entry.invoiceDate)};
  if (!qs(entry.invoiceNo).trimmed().isEmpty()) parts << qs(entry.invoiceNo);
  if (!qs(entry.supplierTaxId).trimmed().isEmpty()) parts << qs(entry.supplierTaxId);
  if (entry.isCreditNote) parts << "ใบลดหนี้";
  return parts.join(" · ");
}

void PurchaseTaxListModel::setRows(const std::vector<PurchaseTaxEntry>& source, std::vector<size_t> rows) {
  beginResetModel();
  // Only the address is kept, so the vector must outlive its use here, and a temporary must not be
  // passed. After the caller changes the vector, setRows has to be called again before the view
  // reads further.
  source_ = &source;
  rows_ = std::move(rows);
  endResetModel();
}

// Counts the chosen rows, not the documents in the source. A valid parent gets 0 because a flat
// list has no children.
int PurchaseTaxListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant PurchaseTaxListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const PurchaseTaxEntry& entry = entryAt(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return qs(entry.supplierName);
    case subtitleRole:
      return subtitleOf(entry);
    case totalRole:
      return qs(formatDisplayMoney(entryTotal(entry)));
    case vatRole:
      return "VAT " + qs(formatDisplayMoney(entry.vatAmount));
    case negativeRole:
      // Depends on the total, not on the document type, so the warning colour follows the figure
      // that is displayed.
      return entryTotal(entry) < 0;
    case creditNoteRole:
      return entry.isCreditNote;
    default:
      return {};
  }
}

QSize PurchaseTaxRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), kRowHeight};
}

void PurchaseTaxRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  // Font, pen and render hint changes are confined to this row, as the view goes on using the same
  // painter.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect row = option.rect;
  // The hover fill covers the whole row and therefore has to be painted before anything else.
  if (option.state & QStyle::State_MouseOver) painter->fillRect(row, QColor(0xF8, 0xFA, 0xFC));
  painter->setPen(QColor(0xE2, 0xE8, 0xF0));
  painter->drawLine(row.bottomLeft(), row.bottomRight());
  paintReceiptBadge(*painter, QRectF(row.left() + 12, row.center().y() - 20, 40, 40),
                    index.data(PurchaseTaxListModel::creditNoteRole).toBool());

  const int right = row.right() - 12;
  // The amount column takes a third of a narrow row but never more than 150: a row of 360 gives
  // 120, a row of 600 gives 150.
  const int trailing = std::min(150, row.width() / 3);
  QFont bold = PosTheme::thai(std::nullopt, 15, 700).font();
  QFont small = PosTheme::thai(std::nullopt, 12).font();
  QFont heavy = PosTheme::thai(std::nullopt, 16, 900).font();
  // Starts after the badge, at 12 + 40 + 12 = 64, and ends before the amount column. In a row 360
  // wide that leaves 360 - 64 - 120 - 24 = 152 for the texts.
  const QRect texts(row.left() + 64, row.top() + 10, row.width() - 64 - trailing - 24, row.height() - 20);
  painter->setFont(bold);
  painter->setPen(pos_colors::color(pos_colors::kInk));
  // Cutting half the height from the bottom gives the upper line; the subtitle cuts the same half
  // from the top. Long texts end in an ellipsis so they cannot run into the amounts.
  painter->drawText(texts.adjusted(0, 0, 0, -texts.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                    painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, texts.width()));
  painter->setFont(small);
  painter->setPen(pos_colors::color(pos_colors::kSlate));
  painter->drawText(texts.adjusted(0, texts.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    painter->fontMetrics().elidedText(index.data(PurchaseTaxListModel::subtitleRole).toString(),
                                                      Qt::ElideRight, texts.width()));
  // Shares top and height with the texts, so the total lines up with the supplier's name and the
  // VAT with the subtitle.
  const QRect amounts(right - trailing, texts.top(), trailing, texts.height());
  painter->setFont(heavy);
  painter->setPen(index.data(PurchaseTaxListModel::negativeRole).toBool() ? QColor(kPurchaseTaxNegative)
                                                                          : pos_colors::color(pos_colors::kInk));
  painter->drawText(amounts.adjusted(0, 0, 0, -amounts.height() / 2), Qt::AlignRight | Qt::AlignVCenter,
                    index.data(PurchaseTaxListModel::totalRole).toString());
  painter->setFont(small);
  painter->setPen(pos_colors::color(pos_colors::kSlate));
  painter->drawText(amounts.adjusted(0, amounts.height() / 2, 0, 0), Qt::AlignRight | Qt::AlignVCenter,
                    index.data(PurchaseTaxListModel::vatRole).toString());
  painter->restore();
}

}  // namespace tamberlo
