#pragma once

#include <QFrame>
#include <memory>

#include "services/print/stickers/sticker_print_job.hpp"

class QLabel;
class QProgressBar;

namespace tamberlo {

// Follows one running sticker print: the phase in words, the counts, a bar,
// the label being sent, the error and what the counts mean.
class StickerPrintProgressCard : public QFrame {
  Q_OBJECT

 public:
  explicit StickerPrintProgressCard(std::shared_ptr<StickerPrintJob> job, QWidget* parent = nullptr);

  // The bold line for the job as it is now.
  static QString statusLine(const StickerPrintJob& job);

  QLabel* status() const { return status_; }
  QProgressBar* bar() const { return bar_; }
  QLabel* currentLabel() const { return current_; }
  QLabel* errorLabel() const { return error_; }
  QLabel* restartNote() const { return restart_; }

 private:
  void refresh();

  std::shared_ptr<StickerPrintJob> job_;
  QLabel* status_ = nullptr;
  QLabel* size_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* current_ = nullptr;
  QLabel* error_ = nullptr;
  QLabel* restart_ = nullptr;
  QLabel* meaning_ = nullptr;
};

}  // namespace tamberlo
