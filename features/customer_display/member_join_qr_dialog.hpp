#pragma once

#include <string>

#include "platform/async/future.hpp"

class QWidget;

namespace tamberlo {

// The member sign-up card as a dialog over `context`: its close button or a
// tap outside closes it. Done once it has left the screen.
Future<void> showMemberJoinQrDialog(QWidget* context, std::string link);

}  // namespace tamberlo
