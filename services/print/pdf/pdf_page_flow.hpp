#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "services/print/pdf/pdf_document.hpp"

class QPainter;

namespace tamberlo {

// A measured piece of a page, drawn across the content width with its top
// at the given height.
struct PdfBlock {
  double height = 0;
  // None for empty space, which is dropped at the top of a page.
  std::function<void(QPainter&, double top)> draw;

  static PdfBlock space(double height) { return {height, nullptr}; }
};

struct PdfFlowItem {
  PdfBlock block;
  // Drawn first when this item opens a page: a table's header row.
  std::shared_ptr<const PdfBlock> repeatOnNewPage;
  // Moves to the next page with the item after it (a table's header row).
  bool keepWithNext = false;
};

// One copy of a document: a header and a footer on every page, a body that
// flows over as many pages as it needs, then a tail that follows the body
// and a foot at the bottom of the last page, the two kept on one page.
struct PdfFlowCopy {
  std::function<PdfBlock(int pageOfCopy)> header;
  std::function<PdfBlock(int pageOfCopy, int pageOfDocument)> footer;
  std::vector<PdfFlowItem> body;
  std::vector<PdfBlock> tail;
  std::vector<PdfBlock> foot;
};

// Lays copies out on a document's pages, each copy from a new page.
class PdfPageFlow {
 public:
  explicit PdfPageFlow(PdfDocument& document) : document_(document) {}

  void addCopy(const PdfFlowCopy& copy);

 private:
  void startPage(const PdfFlowCopy& copy);
  void place(const PdfBlock& block);
  double roomLeft() const { return limit_ - y_; }

  PdfDocument& document_;
  bool documentStarted_ = false;
  int pageOfCopy_ = 0;
  double y_ = 0;
  double limit_ = 0;
  bool pageHasBody_ = false;
};

}  // namespace tamberlo
