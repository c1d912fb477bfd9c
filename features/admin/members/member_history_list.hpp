#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QTextLayout;

namespace tamberlo {

// A balance page's history as one painted widget: each row is a record card
// with the round arrow mark, a title, a subtitle and an optional button.
// No widget is made per row, so a long history costs no widgets to style,
// show and lay out, and a new event is one relayout of this list.
class MemberHistoryList : public QWidget {
  Q_OBJECT

 public:
  struct Row {
    std::string id;
    QString title;
    QString subtitle;
    bool down = false;
  };
  // The button every row carries, named keyPrefix + the row's id.
  struct Action {
    QString text;
    QString busyText;
    QString tooltip;
    std::string keyPrefix;
    std::function<void(const std::string& id)> onTap;
  };
  // A row's button as drawn, in this list's coordinates.
  struct ActionState {
    QRect rect;
    QString text;
    bool enabled = false;
  };

  explicit MemberHistoryList(std::optional<Action> action = std::nullopt, QWidget* parent = nullptr);
  ~MemberHistoryList() override;

  void setRows(std::vector<Row> rows);
  const std::vector<Row>& rows() const { return rows_; }
  void setActionsEnabled(bool enabled);
  // The row whose button shows the busy text, or none.
  void setBusy(std::optional<std::string> id);
  // The button named `key`, for taps and checks.
  std::optional<ActionState> action(const QString& key) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  struct Laid;

  void layOut(int width) const;
  QRect actionRect(size_t row) const;
  int actionAt(const QPoint& point) const;
  void paintRow(QPainter& painter, size_t row) const;

  std::optional<Action> action_;
  QPushButton* buttonLook_ = nullptr;
  std::vector<Row> rows_;
  std::optional<std::string> busy_;
  bool actionsEnabled_ = true;
  int pressed_ = -1;
  mutable int laidWidth_ = -1;
  mutable std::vector<int> tops_;  // each row's top, then the end
  mutable std::vector<std::unique_ptr<Laid>> laid_;
};

}  // namespace tamberlo
