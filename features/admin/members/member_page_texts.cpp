/*
 * Small helpers that turn member data into page texts, show notices and build the row of mode
 * buttons.
 */
#include "features/admin/members/member_page_texts.hpp"

#include <cstdio>
#include <exception>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

#include "domain/models/common/record_text.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/pos_notice_messenger.hpp"
#include "ui/notices/snack_bar.hpp"

namespace tamberlo {

std::string memberDisplayName(const Member& member) {
  const std::string name = trimWhitespace(member.name.value_or(""));
  return name.empty() ? member.phone : name;
}

// Gives 16 characters, such as "05/03/2024 09:07".
std::string memberWhenText(const DateTime& at) {
  const DateTime::Fields f = at.toLocal().fields();
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d", f.day, f.month, f.year, f.hour, f.minute);
  return text;
}

// Relies on the date filling the first 10 characters of memberWhenText.
std::string memberDayText(const DateTime& at) { return memberWhenText(at).substr(0, 10); }

// The difference already carries its minus: "-5" stays as it is, "5" becomes "+5" and "0" becomes
// "+0".
std::string signedDifference(const std::string& difference, bool negative) {
  return negative ? difference : "+" + difference;
}

void memberPageNotice(const QWidget* context, const QString& text) {
  if (auto messenger = PosNotice::maybeOf(context)) {
    // The notice on screen is hidden first, so the new one replaces it.
    messenger->hideCurrentSnackBar();
    messenger->showSnackBar(SnackBar::plain(text));
  }
}

// The labels must follow the order of kModes, as they are paired by index. The caller owns the
// returned layout until it adds it to another.
QHBoxLayout* memberModeRow(QButtonGroup* group, const char* keyPrefix, const std::array<const char*, 3>& labels,
                           const std::string& current, std::function<void(const std::string&)> choose) {
  static constexpr std::array<const char*, 3> kModes = {"set", "add", "sub"};
  auto* row = new QHBoxLayout;
  for (size_t i = 0; i < kModes.size(); ++i) {
    const std::string mode = kModes[i];
    auto* button = makePosButton(PosButtonKind::outlined, labels[i]);
    setPosButtonSegment(button);
    button->setObjectName(QString(keyPrefix) + mode.c_str());
    button->setChecked(current == mode);
    // clicked comes from a user's click and not from setChecked, so a page can change the checked
    // button without calling choose again.
    QObject::connect(button, &QPushButton::clicked, button, [choose, mode] { choose(mode); });
    group->addButton(button);
    row->addWidget(button, 1);
  }
  return row;
}

// Rethrowing is how the type behind the pointer is found; error must hold an exception.
std::string failureMessage(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace tamberlo
