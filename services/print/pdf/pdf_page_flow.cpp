/*
 * Lays a copy out from top to bottom with a cursor, y_, that runs from the header's height to
 * limit_, the top of the footer. startPage draws header and footer and resets both; place draws a
 * block at the cursor and moves it on. addCopy breaks pages between blocks, not inside one.
 */
#include "services/print/pdf/pdf_page_flow.hpp"

#include <QPainter>

namespace tamberlo {
namespace {

double flowBlocksHeight(const std::vector<PdfBlock>& blocks) {
  double total = 0;
  for (const auto& block : blocks) total += block.height;
  return total;
}

}  // namespace

void PdfPageFlow::startPage(const PdfFlowCopy& copy) {
  if (documentStarted_) document_.newPage();
  documentStarted_ = true;
  ++pageOfCopy_;
  QPainter& painter = document_.painter();
  const double pageHeight = document_.contentSize().height();
  const PdfBlock header = copy.header ? copy.header(pageOfCopy_) : PdfBlock{};
  const PdfBlock footer = copy.footer ? copy.footer(pageOfCopy_, document_.pageCount()) : PdfBlock{};
  if (header.draw) header.draw(painter, 0);
  if (footer.draw) footer.draw(painter, pageHeight - footer.height);
  y_ = header.height;
  limit_ = pageHeight - footer.height;
  pageHasBody_ = false;
}

void PdfPageFlow::place(const PdfBlock& block) {
  if (!block.draw && !pageHasBody_) return;
  if (block.draw) block.draw(document_.painter(), y_);
  y_ += block.height;
  pageHasBody_ = true;
}

void PdfPageFlow::addCopy(const PdfFlowCopy& copy) {
  pageOfCopy_ = 0;
  startPage(copy);
  for (size_t i = 0; i < copy.body.size(); ++i) {
    const PdfFlowItem& item = copy.body[i];
    double need = item.block.height;
    // With 20 left, a header row of 15 and a next row of 12 need 27, so both move on together.
    if (item.keepWithNext && i + 1 < copy.body.size()) need += copy.body[i + 1].block.height;
    // A block taller than a whole page is drawn where it starts, cut at the
    // footer, rather than pushed on for ever.
    if (need > roomLeft() && pageHasBody_) {
      startPage(copy);
      if (item.repeatOnNewPage) place(*item.repeatOnNewPage);
    }
    place(item.block);
  }
  const double tailHeight = flowBlocksHeight(copy.tail);
  const double footHeight = flowBlocksHeight(copy.foot);
  if (tailHeight + footHeight > roomLeft() && pageHasBody_) startPage(copy);
  for (const auto& block : copy.tail) place(block);
  // Measured up from limit_: at 700, blocks of 30 and 20 start at 650. This goes round place(), so
  // space in the foot keeps the height counted above.
  y_ = limit_ - footHeight;
  for (const auto& block : copy.foot) {
    if (block.draw) block.draw(document_.painter(), y_);
    y_ += block.height;
  }
}

}  // namespace tamberlo
