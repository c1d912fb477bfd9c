#pragma once

#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <memory>

namespace tamberlo {

class AssetBundle;
class TillPaintedButton;

// The handlers of the till's search row.
struct TillSearchRowActions {
  std::function<void()> fieldTap;
  std::function<void()> clear;
  std::function<void()> scan;
  std::function<void(const QString&)> textChanged;
  std::function<void(const QString&)> submit;
  std::function<void()> customPrice;
};

// The search field the scanner types into. Outside typing mode it draws no
// cursor and asks for no on-screen keyboard, also while it has focus.
class TillSearchField : public QLineEdit {
  Q_OBJECT

 public:
  explicit TillSearchField(QWidget* parent = nullptr);
  ~TillSearchField() override;
  void setTypingMode(bool typing);
  bool typingMode() const { return typing_; }

 signals:
  void tapped();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  class CursorStyle;
  std::unique_ptr<CursorStyle> cursorStyle_;
  bool typing_ = false;
};

// The field with its two action buttons, "สแกน" and "กำหนดราคา"; beside the
// field, or under it when the width leaves the field too narrow.
class TillSearchRow : public QWidget {
  Q_OBJECT

 public:
  TillSearchRow(const AssetBundle& assets, TillSearchField* field, TillSearchRowActions actions,
                QWidget* parent = nullptr);

  bool stacked() const { return stacked_; }
  bool searchIconShown() const;
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void arrange();
  void updateClear();

  TillSearchField* field_;
  TillSearchRowActions actions_;
  QWidget* box_;
  QWidget* icon_;
  TillPaintedButton* clear_;
  TillPaintedButton* scan_;
  TillPaintedButton* price_;
  bool stacked_ = false;
};

}  // namespace tamberlo
