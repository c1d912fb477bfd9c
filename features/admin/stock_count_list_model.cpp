/*
 * Shows a stock count as a table and supplies the editor for its input cells. The model holds just
 * the list of product ids; names, counts and prices are looked up in the catalogue index and the
 * sheet whenever the view asks for a cell. Typing goes from the editor through digitsOnly to the
 * onText_ callback, not through the model. After a change, refresh makes the view ask again, which
 * also brings open editors up to date through setEditorData.
 */
#include "features/admin/stock_count_list_model.hpp"

#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QTimer>

#include "features/admin/stock_count_sheet.hpp"
#include "services/catalog/catalog_index.hpp"
#include "ui/pos_colors.hpp"
#include "ui/qt_text.hpp"

namespace tamberlo {
namespace {

constexpr QRgb kStockCountGreen = 0xFF15803D;

// A unit that is empty or made up of spaces falls back to the general word for a piece.
QString stockCountUnit(const Product& product) {
  return product.unit.empty() || product.unit.find_first_not_of(' ') == std::string::npos ? "ชิ้น"
                                                                                             : qs(product.unit);
}

}  // namespace

StockCountListModel::StockCountListModel(const CatalogIndex& index, const StockCountSheet& sheet, QObject* parent)
    : QAbstractTableModel(parent), index_(index), sheet_(sheet) {}

// The swap has to happen between the two reset calls: the view then drops rows, selection and
// editors of the old list, and persistent indexes into it become invalid.
void StockCountListModel::setIds(std::shared_ptr<const std::vector<std::string>> ids) {
  beginResetModel();
  ids_ = std::move(ids);
  endResetModel();
}

void StockCountListModel::refresh() {
  // A range of more than one cell repaints the view, whatever its length.
  if (ids_->empty()) return;
  // Both corners are inclusive, so 20 ids end at row 19. An empty list has no last cell to name,
  // hence the early return.
  emit dataChanged(index(0, 0), index(static_cast<int>(ids_->size()) - 1, kColumns - 1));
}

int StockCountListModel::rowCount(const QModelIndex& parent) const {
  // Qt asks for the children of cells too; in a flat table a valid parent has none.
  return parent.isValid() ? 0 : static_cast<int>(ids_->size());
}

int StockCountListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant StockCountListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // The order must match the column constants that display and foreground switch on.
  static const char* const kStockCountHeadings[] = {"สินค้า", "เดิม", "นับได้", "ต่าง", "ต้นทุน", "ราคาขาย", "กำไร"};
  return section >= 0 && section < kColumns ? QString(kStockCountHeadings[section]) : QVariant();
}

Qt::ItemFlags StockCountListModel::flags(const QModelIndex& index) const {
  const Qt::ItemFlags base = Qt::ItemIsEnabled;
  const int column = index.column();
  return column == counted || column == cost || column == price ? base | Qt::ItemIsEditable : base;
}

QVariant StockCountListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(ids_->size())) return {};
  const std::string& productId = (*ids_)[index.row()];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // Editor and cell share one text. That works because the editable columns are shown without
      // a unit or sign added.
      return display(productId, index.column());
    case Qt::ForegroundRole:
      return foreground(productId, index.column());
    case Qt::FontRole: {
      QFont font;
      font.setBold(index.column() == name || (index.column() == difference && sheet_.inVariance(productId)));
      return font;
    }
    case Qt::TextAlignmentRole:
      return index.column() == name ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    default:
      return {};
  }
}

QVariant StockCountListModel::display(const std::string& productId, int column) const {
  const Product* product = index_.byId(productId);
  // An id can outlast its product in the catalogue; such a row stays in the list with blank cells.
  if (product == nullptr) return {};
  const auto& counts = sheet_.counted();
  switch (column) {
    case name: {
      const auto by = sheet_.countedBy().find(productId);
      return by == sheet_.countedBy().end() ? qs(product->name) : qs(product->name) + "\nโดย " + qs(by->second);
    }
    case onRecord:
      return qs(StockCountSheet::qty(sheet_.onRecord(productId))) + " " + stockCountUnit(*product);
    case counted: {
      const auto found = counts.find(productId);
      // Blank means not counted yet, which must stay distinct from a count of zero.
      return found == counts.end() ? QString() : qs(StockCountSheet::strip(found->second));
    }
    case difference: {
      const std::optional<double> diff = sheet_.difference(productId);
      if (!diff) return QString("—");
      // Only the plus is added here, so a surplus reads as clearly as a shortage.
      return (*diff > 0 ? "+" : "") + qs(StockCountSheet::qty(*diff));
    }
    case cost:
      return qs(StockCountSheet::strip(sheet_.costOf(*product)));
    case price:
      return qs(StockCountSheet::strip(sheet_.priceOf(*product)));
    case profit: {
      const std::optional<double> profit = sheet_.profitOf(*product);
      return profit ? qs(StockCountSheet::pct(*profit)) + "%" : QString("—");
    }
    default:
      return {};
  }
}

QVariant StockCountListModel::foreground(const std::string& productId, int column) const {
  if (column == difference) {
    if (!sheet_.inVariance(productId)) return QColor(pos_colors::kSlate);
    // The dereference relies on inVariance being true only for products that have a difference.
    return QColor(*sheet_.difference(productId) > 0 ? kStockCountGreen : pos_colors::kError);
  }
  if (column == profit) {
    const Product* product = index_.byId(productId);
    const std::optional<double> profit = product ? sheet_.profitOf(*product) : std::nullopt;
    if (!profit) return QColor(pos_colors::kSlate);
    // A profit of exactly zero counts as green; a product that is gone or has no profit figure was
    // already given slate above.
    return QColor(*profit >= 0 ? kStockCountGreen : pos_colors::kError);
  }
  return QColor(column == onRecord ? pos_colors::kSlate : pos_colors::kInk);
}

// Keeps ASCII digits and dots and drops the rest, so "1,250.5 ฿" becomes "1250.5". A minus sign
// goes too, so no negative value can be entered.
QString StockCountFieldDelegate::digitsOnly(const QString& text) {
  QString kept;
  for (const QChar c : text) {
    if ((c >= '0' && c <= '9') || c == '.') kept += c;
  }
  return kept;
}

QWidget* StockCountFieldDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                               const QModelIndex& index) const {
  auto* field = new QLineEdit(parent);
  field->setObjectName("stockCountField");
  field->setAlignment(Qt::AlignCenter);
  field->setPlaceholderText("—");
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // The editor may stay open while rows change, so the cell is held by a persistent index. It
  // follows its row, and after a reset it is invalid and the text is no longer reported.
  const QPersistentModelIndex at(index);
  // textEdited fires for the user's typing but not for setText, so neither the correction below
  // nor setEditorData calls back into this handler. With the field as context, the connection ends
  // with the editor.
  connect(field, &QLineEdit::textEdited, field, [this, field, at](const QString& text) {
    const QString kept = digitsOnly(text);
    if (kept != text) field->setText(kept);
    if (at.isValid() && onText_) onText_(at, kept);
  });
  return field;
}

void StockCountFieldDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* field = qobject_cast<QLineEdit*>(editor);
  // A refresh can arrive between two keystrokes; a field that is focused and already changed keeps
  // what the user has typed.
  if (field == nullptr || (field->hasFocus() && field->isModified())) return;
  const QString text = index.data(Qt::EditRole).toString();
  // Setting an equal text would still move the cursor and drop the selection.
  if (field->text() != text) field->setText(text);
  bool ok = false;
  // A zero is selected so that the first key replaces it; with "0" the user types 5 and gets 5,
  // not 05. Empty text fails the conversion and is left alone. The selection waits for the next
  // turn of the event loop, after the editor has been set up, and is dropped if the field is
  // deleted first.
  if (text.toDouble(&ok) == 0 && ok) QTimer::singleShot(0, field, [field] { field->selectAll(); });
}

}  // namespace tamberlo
