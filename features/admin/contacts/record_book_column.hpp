#pragma once

#include <QRgb>
#include <QString>
#include <vector>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace tamberlo {

class PosDialogFrame;
struct ShopCloudSyncResult;

// The column of a page over one of the shop's record books (tax buyers,
// service contacts): a search field, the count line, the banner of a failed
// pull and the rows. The keys of its parts start with `key`.
class RecordBookColumn {
 public:
  RecordBookColumn(QWidget* body, const QString& key, const QString& searchHint);

  QLineEdit* search() const { return search_; }
  // Shows `rows` in place of the last ones, or `emptyText` when there are none.
  void show(const std::vector<QWidget*>& rows, const ShopCloudSyncResult& lastPull, const QString& emptyText);

 private:
  QString key_;
  QLineEdit* search_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* banner_ = nullptr;
  QVBoxLayout* list_ = nullptr;
};

// A record book's plain, wrapped text.
QLabel* recordBookText(const QString& text, int size, int weight, QRgb color);
// The round badge of a record's row: the first letter of its title.
QLabel* recordBookBadge(const QString& title);
// The question before a record is deleted: "ยกเลิก" answers false, "ลบ" true.
PosDialogFrame* recordDeleteQuestion(const QString& title, const QString& text);

}  // namespace tamberlo
