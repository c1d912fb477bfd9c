#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "services/print/pdf/pdf_print_dialog.hpp"

namespace tamberlo::testing {

// A print dialog that keeps what it was asked to print and answers as
// scripted: printed unless the test queued a cancel.
class RecordingPdfPrintDialog : public PdfPrintDialog {
 public:
  struct Request {
    std::vector<std::uint8_t> pdf;
    PdfPrintSetup setup;
  };

  void answerCancel() { answers_.push_back(false); }

  Future<bool> print(std::vector<std::uint8_t> pdf, PdfPrintSetup setup) override {
    requests.push_back({std::move(pdf), std::move(setup)});
    bool printed = true;
    if (!answers_.empty()) {
      printed = answers_.front();
      answers_.pop_front();
    }
    return Future<bool>::value(printed);
  }

  std::vector<Request> requests;

 private:
  std::deque<bool> answers_;
};

}  // namespace tamberlo::testing
