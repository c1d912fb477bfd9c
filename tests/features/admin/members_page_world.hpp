/*
 * Sets up a signed-in shop in which the members pages can be mounted, driven by widget name and
 * watched for their side effects. A test fills the hub with hold(), opens a page through one of
 * the open methods, and works it with type() and tap(), which settle the harness after each step.
 * Slips, cards and routes that the pages ask for are collected in public vectors. The callbacks
 * capture the world, so it must outlive the pages built from its services.
 */
#pragma once
// The members pages over a till hub on an embedded cloud, with scripted
// files and a recording slip printer.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/hub_page_parts.hpp"
#include "app/staff_access_over.hpp"
#include "app/till_state_access_over.hpp"
#include "core/shell_errors.hpp"
#include "features/admin/members/admin_members_page.hpp"
#include "features/admin/members/member_credit_page.hpp"
#include "features/admin/members/member_history_list.hpp"
#include "features/admin/members/member_points_page.hpp"
#include "tests/support/share_page_world.hpp"

namespace tamberlo::testing {

// Leaves the barcode unset, so a test about card codes has to assign one. A name of nullopt stands
// for a member known by phone alone.
inline Member shopMember(std::string id, std::optional<std::string> name, std::string phone, int64_t points = 0,
                         double credit = 0) {
  Member member;
  member.id = std::move(id);
  member.storeId = SharePageWorld::kShop;
  member.name = std::move(name);
  member.phone = std::move(phone);
  member.points = points;
  member.creditBalance = credit;
  return member;
}

// The members pages over a hub, as the page services composition gives them,
// with nothing printed, previewed or linked.
inline MemberPagesServices memberPagesOver(ShopServicesComposition& hub) {
  const TillStateAccess till = tillStateAccessOf(hub);
  return {.shared = hub,
          .access = staffAccessOver(hub),
          .till = till,
          .import = memberImportOver(hub, hub.scheduler()),
          .log = hub.shopNotificationLogProvider(),
          .scheduler = hub.scheduler(),
          .clock = hub.clock()};
}

class MembersPageWorld : public SharePageWorld {
 public:
  explicit MembersPageWorld(QSize size = {1280, 720}) : SharePageWorld(size) { signIn(); }

  MemberPagesServices services() {
    MemberPagesServices services = memberPagesOver(hub);
    services.printPointsSlip = [this](const MemberPointsEvent& event, const Member& member,
                                      const ShopSettings&) -> Future<bool> {
      // Recorded as "eventId/memberId" before the outcome is decided, so failed and held attempts
      // show up as well. A failure set in slipFailure wins over holdSlip.
      printedSlips.push_back(event.id + "/" + member.id);
      if (slipFailure) return Future<bool>::failed(StateError(*slipFailure));
      // Stays pending until the test completes heldSlip, which allows a look at the page while a
      // slip is still printing.
      if (holdSlip) return heldSlip.future();
      return Future<bool>::value(true);
    };
    services.printCardSlip = [this](const Member& member, const ShopSettings&) -> Future<void> {
      printedCards.push_back(member);
      if (slipFailure) return Future<void>::failed(StateError(*slipFailure));
      return Future<void>::done();
    };
    services.joinUrl = [](std::string storeId) { return "https://tamberlo.test/m/" + storeId; };
    services.files = files();
    services.push = [this](const std::string& location) { pushed.push_back(location); };
    services.back = [] {};
    return services;
  }

  // Adds or replaces by member and removes nobody: those missing from the list stay in the hub.
  // The settle lets the pages react before the call returns.
  void hold(const std::vector<Member>& members) {
    for (const Member& m : members) hub.memberStoreProvider().upsertMember(m);
    harness.settle();
  }
  // Throws on an unknown id, so a mistyped one fails at once. Copy the member if it is needed
  // after the next change, since this is a reference into the hub's list.
  const Member& held(const std::string& id) {
    for (const Member& m : hub.membersProvider.value()) {
      if (m.id == id) return m;
    }
    throw std::logic_error("no member " + id);
  }
  AdminMembersPage* openMembers() {
    page = harness.mount(new AdminMembersPage(services()));
    harness.settle();
    return page;
  }
  // A page under the pushed ones, as the members page or the till would be.
  QWidget* base() {
    // Made on first use and kept, so later sheets share the same base and do not mount another.
    if (!base_) base_ = harness.mount(new QWidget);
    return base_;
  }
  MemberPointsPage* openPoints(const std::string& memberId) {
    // Opens over the members page if there is one, else over the base. The cast gives both
    // branches of the conditional the same pointer type.
    openMemberPointsSheet(page ? static_cast<QWidget*>(page) : base(), services(), memberId);
    harness.settle();
    return visibleOf<MemberPointsPage>();
  }
  MemberCreditPage* openCredit(const std::string& memberId) {
    openMemberCreditSheet(page ? static_cast<QWidget*>(page) : base(), services(), memberId);
    harness.settle();
    return visibleOf<MemberCreditPage>();
  }
  // Takes the first visible widget of the type and gives null if none is in view, so callers
  // should check before using it.
  template <class W>
  W* visibleOf() {
    for (W* w : harness.window().findChildren<W*>()) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  void type(const char* name, const QString& text) {
    auto* field = visible<QLineEdit>(name);
    if (!field) throw std::logic_error(std::string("no field ") + name);
    // Replaces the whole text. QLineEdit sends textChanged for this but not textEdited, so a page
    // that listens to textEdited alone would not notice.
    field->setText(text);
    harness.settle();
  }
  // A widget by its name, or a history row's painted button by its key.
  void tap(const char* name) {
    // Real widgets are tried first, so one with the same name hides a history row's key. A painted
    // button has no widget of its own, and the click goes to the list at the centre of its
    // rectangle.
    if (QWidget* widget = visible<QWidget>(name)) {
      harness.click(widget);
    } else if (const auto [list, action] = rowAction(name); list) {
      QTest::mouseClick(list, Qt::LeftButton, {}, action.rect.center());
    } else {
      throw std::logic_error(std::string("no widget ") + name);
    }
    harness.settle();
  }
  // The history row button named `key` on a page in view, with its list.
  std::pair<MemberHistoryList*, MemberHistoryList::ActionState> rowAction(const std::string& key) {
    for (auto* list : harness.window().findChildren<MemberHistoryList*>()) {
      if (!list->isVisible()) continue;
      if (const auto action = list->action(QString::fromStdString(key))) return {list, *action};
    }
    // A null list means that no visible list has the key, and the action beside it is then just a
    // default value.
    return {nullptr, {}};
  }

  AdminMembersPage* page = nullptr;
  QWidget* base_ = nullptr;
  std::vector<std::string> printedSlips;
  std::vector<Member> printedCards;
  // When set, both the points slip and the card slip fail with this text.
  std::optional<std::string> slipFailure;
  bool holdSlip = false;
  Promise<bool> heldSlip;
  std::vector<std::string> pushed;
};

}  // namespace tamberlo::testing
