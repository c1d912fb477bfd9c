#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/async/future.hpp"
#include "services/print/pdf/pdf_page_source.hpp"

namespace tamberlo {

// The pages of one PDF in order, each rendered and turned into a Page on a
// worker thread only when asked for, so that one page at a time is held;
// results come back through the scheduler. Ask for the next page only after
// the previous answer. Cancelled when destroyed: a page still being
// rendered is then dropped.
template <class Page>
class PdfPageSequence {
 public:
  // Runs on the worker beside the rendering; may throw.
  using Convert = std::function<Page(const QImage&)>;

  PdfPageSequence(Scheduler& scheduler, std::shared_ptr<const PdfPageSource> source, std::vector<std::uint8_t> pdf,
                  int dpi, Convert convert)
      : scheduler_(scheduler), work_(std::make_shared<Work>()) {
    work_->source = std::move(source);
    work_->pdf = std::move(pdf);
    work_->dpi = dpi;
    work_->convert = std::move(convert);
  }
  ~PdfPageSequence() { cancel(); }
  PdfPageSequence(const PdfPageSequence&) = delete;
  PdfPageSequence& operator=(const PdfPageSequence&) = delete;

  // The next page, or none after the last one or once cancelled. Fails
  // with the rasteriser's or the conversion's error.
  Future<std::optional<Page>> next() {
    if (work_->cancelled) return Future<std::optional<Page>>::value(std::nullopt);
    return runInBackground(scheduler_, [work = work_]() -> std::optional<Page> { return work->step(); });
  }

  void cancel() { work_->cancelled = true; }

 private:
  struct Work {
    std::shared_ptr<const PdfPageSource> source;
    std::vector<std::uint8_t> pdf;
    int dpi = 0;
    Convert convert;
    std::unique_ptr<PdfPageDocument> document;
    int nextPage = 0;
    std::atomic<bool> cancelled = false;

    std::optional<Page> step() {
      if (cancelled) return std::nullopt;
      if (!document) {
        document = source->open(pdf, dpi);
        pdf = {};
      }
      if (nextPage >= document->pageCount()) return std::nullopt;
      const QImage image = document->render(nextPage++);
      if (cancelled) return std::nullopt;
      return convert(image);
    }
  };

  Scheduler& scheduler_;
  std::shared_ptr<Work> work_;
};

}  // namespace tamberlo
