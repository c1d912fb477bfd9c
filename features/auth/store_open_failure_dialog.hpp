#pragma once

#include <QDialog>

#include "core/storage/store_open_failure_notice.hpp"

class QPushButton;

namespace tamberlo {

// The start's window for a data file it could not take into use: the
// notice in full and its ways on. exec() answers Accepted when the shop
// chose to set the damaged file aside and start anew, Rejected to quit.
class StoreOpenFailureDialog : public QDialog {
  Q_OBJECT

 public:
  explicit StoreOpenFailureDialog(const StoreOpenFailureNotice& notice, QWidget* parent = nullptr);

  QPushButton* setAsideButton() const { return setAside_; }
  QPushButton* quitButton() const { return quit_; }

 private:
  QPushButton* setAside_ = nullptr;
  QPushButton* quit_ = nullptr;
};

}  // namespace tamberlo
