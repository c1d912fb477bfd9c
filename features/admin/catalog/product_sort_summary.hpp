#pragma once

#include <QWidget>
#include <cstddef>
#include <string>

namespace tamberlo {

// The product list's summary line: "เรียง: " + the sort + " · น้อย → มาก · "
// + the count + " รายการ", its arrow drawn. Neither of the shipped fonts has
// "→", and text without a font makes each paint ask the font configuration
// for a fallback. A new count repaints the line alone; its height stays.
class ProductSortSummary : public QWidget {
 public:
  explicit ProductSortSummary(QWidget* parent = nullptr);

  void showSort(const std::string& sortLabel, bool ascending, size_t count);
  // The line as text, arrow included.
  QString text() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int arrowSide() const;

  QString before_;  // up to the arrow's left word
  QString after_;   // from the arrow's right word
};

}  // namespace tamberlo
