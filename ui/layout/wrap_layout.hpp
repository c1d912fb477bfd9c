#pragma once

#include <QLayout>
#include <QList>

namespace tamberlo {

// Lays items out in rows that wrap, like words: `spacing` between items,
// `runSpacing` between rows, rows aligned start, centre or end, and items
// centred vertically within their row.
class WrapLayout : public QLayout {
 public:
  explicit WrapLayout(QWidget* parent = nullptr, int spacing = 8, int runSpacing = 8);
  ~WrapLayout() override;

  void setRunAlignment(Qt::Alignment alignment) {
    runAlignment_ = alignment;
    invalidate();
  }
  void setSpacing(int spacing) override {
    spacing_ = spacing;
    invalidate();
  }
  int spacing() const override { return spacing_; }
  void setRunSpacing(int spacing) {
    runSpacing_ = spacing;
    invalidate();
  }

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
  int spacing_;
  int runSpacing_;
  Qt::Alignment runAlignment_ = Qt::AlignLeft;
};

}  // namespace tamberlo
