#pragma once

#include <memory>
#include <string>
#include <vector>

#include "features/admin/members/add_member_dialog.hpp"
#include "features/admin/members/admin_member_list.hpp"
#include "features/admin/members/member_pages_services.hpp"
#include "features/hub/till_cart/till_state_operations.hpp"
#include "services/catalog/csv/member_csv.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tamberlo {

// The back office's members: list, search and add them, reach each one's
// points, store credit and card; import, export, sample file and the join QR.
class AdminMembersPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr int kActionRowMinWidth = 760;

  explicit AdminMembersPage(MemberPagesServices services, QWidget* parent = nullptr);

  void openMember(const Member& member);
  void openMemberPoints(const Member& member);
  void openMemberCredit(const Member& member);
  void add();
  void importMembers();
  void exportMembers();
  void downloadSample();
  void showJoinQr();
  void printMemberCard(const Member& member);

  AdminMemberListModel& model() { return model_; }
  // A confirmed import is being matched on a worker.
  bool importing() const { return importing_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // A list change under a pushed page waits until the page shows again.
  void membersChanged(const std::vector<Member>& members);
  void fillContent();
  void rebuild();
  void addMember(const AddMemberInput& input);
  void confirmImport(std::shared_ptr<CheckedCsvRead<MemberCsvRow>> read);
  void applyImport(std::shared_ptr<CheckedCsvRead<MemberCsvRow>> read);
  void printCardBy(const Member& member, bool slip);
  QPushButton* memberAction(const QString& label, const char* name, bool primary);

  MemberPagesServices services_;
  TillStateAccess till_;
  AdminMemberListModel model_;
  QWidget* content_ = nullptr;
  QLineEdit* search_ = nullptr;
  QPushButton* pointRules_ = nullptr;
  QLabel* count_ = nullptr;
  QStackedWidget* listOrEmpty_ = nullptr;
  AdminMemberList* list_ = nullptr;
  bool stale_ = false;
  bool importing_ = false;
};

}  // namespace tamberlo
