#pragma once

#include "ui/notices/snack_bar.hpp"

namespace tamberlo {

enum class SnackBarHideReason { hide, dismiss, action, timeout, remove };

// What screens call to show and hide notices.
class PosNoticeMessenger {
 public:
  virtual ~PosNoticeMessenger() = default;
  virtual void showSnackBar(const SnackBar& snackBar) = 0;
  virtual void hideCurrentSnackBar(SnackBarHideReason reason = SnackBarHideReason::hide) = 0;
};

}  // namespace tamberlo
