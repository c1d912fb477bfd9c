#pragma once

#include <optional>
#include <string>
#include <vector>

#include "features/admin/members/member_pages_services.hpp"
#include "features/hub/till_cart/till_state_operations.hpp"
#include "ui/frames/pos_workspace.hpp"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tamberlo {

class MemberHistoryList;
class PosChromeAppBar;

// One member's store credit ("เงินเซนต์"): set, top up or reduce it with a
// note; every change is logged as a shop notification.
class MemberCreditPage : public PosWorkspace {
  Q_OBJECT

 public:
  MemberCreditPage(MemberPagesServices services, std::string memberId, QWidget* parent = nullptr);

  void save();
  const std::vector<MemberCreditEvent>& history() const { return history_; }

 private:
  std::optional<Member> member() const;
  void rebuild();
  void refreshHistory();
  void showHistory();
  void setMode(const std::string& mode);

  MemberPagesServices services_;
  TillStateAccess till_;
  std::string memberId_;
  std::string mode_ = "set";
  std::vector<MemberCreditEvent> history_;

  PosChromeAppBar* appBar_ = nullptr;
  QLabel* balance_ = nullptr;
  QButtonGroup* modes_ = nullptr;
  QLabel* amountLabel_ = nullptr;
  QLineEdit* amount_ = nullptr;
  QLineEdit* note_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QLabel* historyCount_ = nullptr;
  QLabel* historyEmpty_ = nullptr;
  MemberHistoryList* historyList_ = nullptr;
};

// Pushes the member's credit page on the root navigator; done once it has closed.
Future<void> openMemberCreditSheet(QWidget* context, MemberPagesServices services, std::string memberId);

}  // namespace tamberlo
