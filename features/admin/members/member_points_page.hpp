#pragma once

#include <optional>
#include <string>
#include <vector>

#include "features/admin/members/member_pages_services.hpp"
#include "features/hub/till_cart/till_state_operations.hpp"
#include "ui/frames/pos_workspace.hpp"

class QBoxLayout;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace tamberlo {

class MemberHistoryList;
class PosChromeAppBar;

// One member's points: the balance, a hand change with reason and date,
// the first-transaction date and the history with a slip per change.
class MemberPointsPage : public PosWorkspace {
  Q_OBJECT

 public:
  MemberPointsPage(MemberPagesServices services, std::string memberId, QWidget* parent = nullptr);
  ~MemberPointsPage() override;

  // Applies the form; with `printSlip` also prints the new event's slip.
  void save(bool printSlip = false);
  void printEvent(const Member& member, const MemberPointsEvent& event, bool savedNow = false);
  void pickEventDate();
  void pickFirstTxnDate();

  // The member's events, newest createdAt first.
  const std::vector<MemberPointsEvent>& history() const { return history_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::optional<Member> member() const;
  void fillContent();
  void rebuild();
  void refreshHistory();
  void showHistory();
  void printEventOf(const std::string& eventId);
  void refreshEnabled();
  void setMode(const std::string& mode);

  MemberPagesServices services_;
  TillStateAccess till_;
  std::string memberId_;
  std::string mode_ = "set";
  bool saving_ = false;
  std::optional<std::string> printing_;
  std::optional<DateTime> chosenFirstDate_;
  DateTime eventDate_;
  std::vector<MemberPointsEvent> history_;

  PosChromeAppBar* appBar_ = nullptr;
  QWidget* holder_ = nullptr;
  QWidget* content_ = nullptr;
  QLabel* missing_ = nullptr;
  QLabel* phone_ = nullptr;
  QLabel* balance_ = nullptr;
  QPushButton* firstDate_ = nullptr;
  QButtonGroup* modes_ = nullptr;
  QLabel* pointsLabel_ = nullptr;
  QLineEdit* points_ = nullptr;
  QLineEdit* reason_ = nullptr;
  QPushButton* eventDateButton_ = nullptr;
  QLabel* historyCount_ = nullptr;
  QLabel* historyEmpty_ = nullptr;
  MemberHistoryList* historyList_ = nullptr;
  QWidget* bar_ = nullptr;
  QBoxLayout* barLayout_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* savePrintButton_ = nullptr;
};

// Pushes the member's points page on the root navigator; done once it has closed.
Future<void> openMemberPointsSheet(QWidget* context, MemberPagesServices services, std::string memberId);

}  // namespace tamberlo
