#pragma once

#include <QString>
#include <string>

#include "core/cloud/app_check_status.hpp"
#include "platform/async/future.hpp"

class QWidget;

namespace tamberlo {

// The text of the sync details: the build, the App Check state of the
// second readiness check and the sync's failure message, made safe to show.
std::string syncDetailsText(bool appCheckReady, const AppCheckStatus& status, const std::string& failureMessage);

// "รายละเอียดการซิงค์": the text, selectable, with a copy button and
// "รับทราบ"; completes when it has closed.
Future<void> showSyncDetailsDialog(QWidget* context, const QString& text);

}  // namespace tamberlo
