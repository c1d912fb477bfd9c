#pragma once

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "domain/models/members/member.hpp"
#include "platform/time/date_time.hpp"

class QButtonGroup;
class QHBoxLayout;
class QWidget;

namespace tamberlo {

// The member's trimmed name when not blank, else the phone.
std::string memberDisplayName(const Member& member);
// Local time as "dd/MM/yyyy HH:mm" and "dd/MM/yyyy".
std::string memberWhenText(const DateTime& at);
std::string memberDayText(const DateTime& at);
// "+" and the difference when it is 0 or more, else the difference with its sign.
std::string signedDifference(const std::string& difference, bool negative);
// A 4-second notice through the page's notice host; nothing without one.
void memberPageNotice(const QWidget* context, const QString& text);
// The points and credit pages' three mode buttons ("set", "add", "sub"),
// keyed prefix + mode, in `group`; the chosen one stands out.
QHBoxLayout* memberModeRow(QButtonGroup* group, const char* keyPrefix, const std::array<const char*, 3>& labels,
                           const std::string& current, std::function<void(const std::string&)> choose);
// "พิมพ์...ไม่สำเร็จ: " messages: a printer's state error alone, else the description.
std::string failureMessage(std::exception_ptr error);

}  // namespace tamberlo
