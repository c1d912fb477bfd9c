#pragma once

#include <QString>
#include <chrono>

class QWidget;

namespace tamberlo {

// A report page's notice, when the page still has a notice host.
void showReportNotice(const QWidget* page, const QString& text,
                      std::chrono::milliseconds duration = std::chrono::seconds(4));

}  // namespace tamberlo
