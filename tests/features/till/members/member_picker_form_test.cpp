/*
 * Drives the member picker inside a mounted till page: searching, registering, phones typed on the
 * customer display, the points page and the layout at several sizes. Members go into the hub's
 * store, the picker is opened from the cart, and the outcome is read from the cart's state and
 * from whether the picker is still there. Time moves only through the harness's manual scheduler,
 * so polls run when a test advances it. Tests that need other options set them before opening the
 * picker.
 */
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>
#include <regex>

#include "app/till_screen_sources.hpp"
#include "features/till/members/member_picker.hpp"
#include "features/till/members/member_picker_list.hpp"
#include "tests/features/till/member_picker_rows.hpp"
#include "tests/features/till/till_page_world.hpp"

namespace tamberlo::testing {
namespace {

using namespace std::chrono_literals;

// Sets no barcode; a test that needs one reads it back from the held member.
Member memberOf(std::string id, std::optional<std::string> name, std::string phone, int64_t points = 0) {
  Member member;
  member.id = std::move(id);
  member.storeId = TillPageWorld::kShop;
  member.name = std::move(name);
  member.phone = std::move(phone);
  member.points = points;
  return member;
}

// The picker opened from the cart panel's customer button.
class MemberPickerFormTest : public ::testing::Test {
 protected:
  MemberPickerFormTest() {
    // Registered before the page is mounted. The inner function reads options through the fixture
    // when the picker opens, so changes a test makes after construction still count.
    world.moreOpeners = [this](TillPageOpeners& o) {
      o.memberPicker = [this](QWidget* context) {
        return openMemberPicker(context, memberPickerSources(world.hub, loop()), options);
      };
    };
  }

  ManualScheduler& loop() { return world.harness.scheduler(); }
  // Settling after the writes lets the members provider catch up, since inOrder() and held() read
  // from it.
  void hold(std::vector<Member> members) {
    for (const Member& m : members) world.hub.memberStoreProvider().upsertMember(m);
    world.harness.settle();
  }
  // The page is mounted once and reused, so a loop can open the picker again on the same cart. A
  // failed assertion here ends only this helper, not the calling test.
  void open() {
    if (!world.page) world.mount();
    world.harness.click(find("cart_customer_button"));
    world.harness.settle();
    ASSERT_NE(find("member_picker"), nullptr);
  }
  template <class W = QWidget>
  W* find(const char* name) {
    return world.harness.window().findChild<W*>(name);
  }
  // Yields no ids when the list is hidden, so an empty result covers both a hidden list and one
  // without rows.
  std::vector<std::string> listed() {
    std::vector<std::string> ids;
    auto* list = find<MemberPickerList>("member_picker_list");
    if (!list->isVisible()) return ids;
    auto* model = static_cast<MemberPickerListModel*>(list->model());
    for (int row = 0; row < model->rowCount(); ++row) ids.push_back(model->memberAt(row).id);
    return ids;
  }
  void search(const QString& text) {
    find<QLineEdit>("member_picker_search")->setText(text);
    world.harness.settle();
  }
  // The ids of the shop's members in the list's order, kept when listed.
  std::vector<std::string> inOrder(const std::vector<std::string>& wanted) {
    // Walks the provider's members rather than the wanted ids, so the expectation follows the real
    // order without the test knowing the sort rule. An id the provider lacks is silently dropped.
    std::vector<std::string> ids;
    for (const Member& m : world.hub.membersProvider.value()) {
      if (std::find(wanted.begin(), wanted.end(), m.id) != wanted.end()) ids.push_back(m.id);
    }
    return ids;
  }
  const Member& held(const std::string& id) {
    for (const Member& m : world.hub.membersProvider.value()) {
      if (m.id == id) return m;
    }
    // Throwing makes a missing member fail the test at once, with its id in the message.
    throw std::logic_error("no member " + id);
  }
  std::optional<std::string> chosen() { return world.cart().state().memberId; }
  bool pickerOpen() { return find("member_picker") != nullptr; }

  TillPageWorld world;
  MemberPickerOptions options;
};

TEST_F(MemberPickerFormTest, TheSearchListsByNamePhoneOrBarcodeInTheListsOrder) {
  open();
  EXPECT_EQ(find<QLabel>("member_picker_empty")->text(), "ยังไม่มีสมาชิก — กดสมัครด้านล่าง");
  // The free height goes to the message's place: the search field keeps near the top.
  world.harness.settle();
  EXPECT_LE(find("member_picker_search")->mapTo(find("member_picker"), QPoint(0, 0)).y(), 120);
  hold({memberOf("m_a", "SOMCHAI", "0891112222", 12), memberOf("m_b", "มานี", "0812223333"),
        memberOf("m_c", std::nullopt, "0893334444")});
  EXPECT_EQ(listed(), inOrder({"m_a", "m_b", "m_c"}));
  // Needed beside the comparison above: a member lost from the provider would be missing on both
  // sides there.
  EXPECT_EQ(listed().size(), 3u);
  // Key by key, as the cashier types.
  QTest::keyClicks(find<QLineEdit>("member_picker_search"), "089");
  world.harness.settle();
  // 089 begins the phones of m_a and m_c, while m_b's starts with 081.
  EXPECT_EQ(listed(), inOrder({"m_a", "m_c"}));
  // Lower case finds the name stored as SOMCHAI.
  search("somchai");
  EXPECT_EQ(listed(), std::vector<std::string>{"m_a"});
  const std::string barcode = held("m_b").barcode;
  ASSERT_GE(barcode.size(), 5u);
  search(QString::fromStdString(barcode.substr(0, 5)));
  // Asks only that m_b is among the rows, since other members' barcodes may share the same first
  // five characters.
  EXPECT_NE(memberPickerRow(world.harness.window(), "m_b"), -1);
  search("ไม่มีใคร");
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(find<QLabel>("member_picker_empty")->text(), "ไม่พบสมาชิกที่ตรงกับคำค้น");
  // Clearing the search brings the rows back, so both members looked up below have one.
  search("");
  auto* model = static_cast<MemberPickerListModel*>(find<MemberPickerList>("member_picker_list")->model());
  // A member without a name is titled by the phone.
  const int blank = memberPickerRow(world.harness.window(), "m_c");
  const int named = memberPickerRow(world.harness.window(), "m_a");
  EXPECT_EQ(model->data(model->index(blank, 0), Qt::DisplayRole).toString(), "0893334444");
  EXPECT_EQ(model->data(model->index(named, 0), MemberPickerListModel::subtitleRole).toString(),
            "0891112222 · แต้ม 12 · เซนต์ 0");
  ASSERT_TRUE(tapMemberRow(world.harness.window(), "m_c"));
  world.harness.settle();
  EXPECT_FALSE(pickerOpen());
  EXPECT_EQ(chosen(), std::optional<std::string>("m_c"));
}

TEST_F(MemberPickerFormTest, RegisteringFindsAnExactPhoneAndNeedsBothFields) {
  hold({memberOf("m_a", "มานี", "0891112222", 40)});
  struct Case {
    QString name, phone, notice;
    std::optional<std::string> member;  // "new" for a new member
  };
  // The first phone equals the stored one, so m_a is chosen although another name was typed. In
  // the last case the dashes make a different string, and a new member is registered.
  const Case cases[] = {{"มานะ", "0891112222", "", "m_a"},
                        {"มานะ", "", "ใส่ชื่อและเบอร์โทรให้ครบ", std::nullopt},
                        {"", "0891112222", "ใส่ชื่อและเบอร์โทรให้ครบ", std::nullopt},
                        {"มานพ", "089-111-2222", "", "new"}};
  for (const Case& c : cases) {
    // Clears the member chosen by the previous case, so a stale choice cannot pass for this one.
    world.cart().setMember({});
    open();
    world.harness.click(find("member_picker_register_mode"));
    find<QLineEdit>("member_picker_name")->setText(c.name);
    find<QLineEdit>("member_picker_phone")->setText(c.phone);
    world.harness.click(find("member_picker_save"));
    world.advance(400);
    if (!c.member) {
      EXPECT_EQ(world.noticeText(), c.notice);
      EXPECT_TRUE(pickerOpen());
      // A refused form stays open, so it is closed by hand before the next case presses the cart
      // button again.
      world.harness.click(find("member_picker_close"));
      world.advance(5000);
      continue;
    }
    ASSERT_FALSE(pickerOpen()) << c.phone.toStdString();
    ASSERT_TRUE(chosen().has_value());
    if (*c.member == "new") {
      EXPECT_TRUE(std::regex_match(*chosen(), std::regex("m_[0-9a-f]{8}")));
      // One member was held and one is new. The count also shows that the three earlier cases
      // added nobody.
      EXPECT_EQ(world.hub.membersProvider.value().size(), 2u);
    } else {
      EXPECT_EQ(*chosen(), *c.member);
      EXPECT_EQ(world.cart().state().memberPoints, std::optional<int64_t>(40));
    }
  }
}

TEST_F(MemberPickerFormTest, APhoneTypedOnTheCustomerDisplayChoosesByItsDigits) {
  options.listenCustomerDisplay = true;
  // The member without a phone stands first and must not be matched by any typed number. The
  // dashed phone matches by its digits, and 812223333 matches 0812223333 despite the missing
  // leading zero.
  hold({memberOf("m_blank", "ไม่มีเบอร์", ""), memberOf("m_dash", "มานี", "089-111-2222"),
        memberOf("m_short", "มานะ", "812223333")});
  struct Case {
    const char* typed;
    std::optional<std::string> member;
  };
  // The unknown number comes last because it leaves the picker open on the registration form, and
  // nothing here closes it for another round.
  for (const Case& c : {Case{"0891112222", "m_dash"}, Case{"0812223333", "m_short"}, Case{"0999999999", {}}}) {
    world.cart().setMember({});
    open();
    Future<void> typed = world.hub.customerDisplayBridgeProvider().submitMemberPhone(c.typed);
    // Long enough for the picker to poll and act on the reply.
    world.advance(450);
    if (c.member) {
      EXPECT_FALSE(pickerOpen()) << c.typed;
      EXPECT_EQ(chosen(), c.member);
      continue;
    }
    EXPECT_TRUE(find("member_picker_name")->isVisible());
    EXPECT_EQ(find<QLineEdit>("member_picker_phone")->text(), c.typed);
    EXPECT_EQ(find<QLabel>("member_picker_caption")->text(),
              QString("ลูกค้าพิมพ์เบอร์ %1 จากจอลูกค้า — กรอกชื่อแล้วบันทึก").arg(c.typed));
    EXPECT_FALSE(chosen().has_value());
  }
}

TEST_F(MemberPickerFormTest, WithoutTheCustomerDisplayNoPollRuns) {
  hold({memberOf("m_a", "มานี", "0891112222")});
  open();
  Future<void> typed = world.hub.customerDisplayBridgeProvider().submitMemberPhone("0891112222");
  // Far longer than the 450 ms that suffices when the picker listens, so a running poll would have
  // taken the reply by now.
  world.advance(2000);
  EXPECT_TRUE(pickerOpen());
  EXPECT_FALSE(find("member_picker_name")->isVisible());
  // The reply still waits for a picker that listens.
  Future<std::optional<std::string>> left = world.hub.customerDisplayBridgeProvider().consumeMemberPhoneReply();
  ASSERT_TRUE(left.isDone());
  EXPECT_EQ(left.get(), std::optional<std::string>("0891112222"));
}

TEST_F(MemberPickerFormTest, APollStillWaitingIsNotRepeatedAndItsReplyCountsOnce) {
  hold({memberOf("m_a", "มานี", "0891112222")});
  std::vector<Promise<std::optional<std::string>>> asked;
  options.listenCustomerDisplay = true;
  // Replaces the bridge with promises the test settles itself; the size of asked is the number of
  // polls made so far.
  options.phoneReplies = [&asked] {
    asked.emplace_back();
    return asked.back().future();
  };
  open();
  world.advance(450 * 4);
  // Four poll intervals have passed, but the first request is still unanswered, so no second one
  // was sent.
  ASSERT_EQ(asked.size(), 1u);
  asked[0].setValue(std::string("0891112222"));
  world.advance(450 * 4);
  EXPECT_FALSE(pickerOpen());
  EXPECT_EQ(chosen(), std::optional<std::string>("m_a"));
  // The reply chose the member and closed the picker, and the further intervals brought no new
  // request.
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(MemberPickerFormTest, ARowsPointsButtonOpensThePointsPageOverThePickerAndBackLeavesItOpen) {
  std::vector<std::string> shown;
  // A plain label stands in for the points page. It is pushed on the same navigator, so covering
  // the picker and going back work as with a real page, and shown records which member was asked
  // for.
  options.pointsSheet = [&shown](QWidget* context, std::string memberId) {
    shown.push_back(memberId);
    auto* page = new QLabel("แต้ม / เงินเซนต์ / ประวัติ");
    page->setObjectName("points_stand_in");
    return PosNavigator::rootOf(context)->pushFor<bool>(page).then([](const std::optional<bool>&) {});
  };
  hold({memberOf("m_a", "มานี", "0891112222", 12), memberOf("m_b", "มานะ", "0812223333")});
  open();
  auto* list = find<MemberPickerList>("member_picker_list");
  const QRect row = list->visualRect(list->model()->index(1, 0));
  // The event goes straight to the viewport, as the list's delegate paints the button and no child
  // widget exists to hover. It needs the same point in local and in global coordinates.
  QHelpEvent tip(QEvent::ToolTip, MemberPickerRowDelegate::pointsButtonRect(row).center(),
                 list->viewport()->mapToGlobal(MemberPickerRowDelegate::pointsButtonRect(row).center()));
  QApplication::sendEvent(list->viewport(), &tip);
  EXPECT_EQ(QToolTip::text(), "ดูแต้ม / เงินเซนต์ / ประวัติ");
  QToolTip::hideText();

  ASSERT_TRUE(tapMemberRow(world.harness.window(), "m_b", true));
  world.harness.settle();
  EXPECT_EQ(shown, std::vector<std::string>{"m_b"});
  ASSERT_NE(find("points_stand_in"), nullptr);
  // Opening the points page must not count as choosing the member.
  EXPECT_FALSE(chosen().has_value());
  world.harness.navigator().pop();
  world.harness.settle();
  EXPECT_EQ(find("points_stand_in"), nullptr);
  ASSERT_TRUE(pickerOpen());
  // Being present is not enough: the picker has to be the top route again to take the next tap.
  EXPECT_EQ(world.harness.navigator().top(), PosNavigator::routeOf(find("member_picker")));
  ASSERT_TRUE(tapMemberRow(world.harness.window(), "m_a"));
  world.harness.settle();
  EXPECT_EQ(chosen(), std::optional<std::string>("m_a"));
}

TEST_F(MemberPickerFormTest, ThePickerAtPhoneAndDesktopSizes) {
  hold({memberOf("m_a", "สมชาย ใจดี", "0891112222", 1250), memberOf("m_b", "มานี มีนา", "0812223333", 40),
        memberOf("m_c", std::nullopt, "0893334444")});
  world.mount();
  // Whole inside the white card, which stands inside the window.
  const auto fullyShown = [this](const char* name) {
    const QWidget* widget = find(name);
    const QWidget* card = find("pos_form_card");
    // A missing or hidden widget counts as not shown, so the checks below fail cleanly instead of
    // dereferencing null.
    if (!widget || !card || !widget->isVisible()) return false;
    const QRect box(widget->mapTo(card, QPoint(0, 0)), widget->size());
    const QRect cardBox(card->mapTo(&world.harness.window(), QPoint(0, 0)), card->size());
    return card->rect().contains(box) && world.harness.window().rect().contains(cardBox);
  };
  for (const QSize size : {QSize(390, 844), QSize(1920, 1080), QSize(1024, 600), QSize(1280, 720), QSize(1024, 560)}) {
    // Packs the size into one number for the failure message: 390 by 844 reads 3900844.
    SCOPED_TRACE(size.width() * 10000 + size.height());
    world.harness.resize(size);
    world.harness.settle();
    // As the cart panel's button does; a phone shows the cart on its own tab.
    Future<std::optional<Member>> picked =
        openMemberPicker(world.page, memberPickerSources(world.hub, loop()), options);
    world.harness.settle();
    const QString name = QString("member_picker_%1x%2").arg(size.width()).arg(size.height());
    world.harness.savePng(name);
    EXPECT_TRUE(fullyShown("member_picker_register_mode"));
    // Save and phone belong to the registration form, so they are measured only after this switch.
    world.harness.click(find("member_picker_register_mode"));
    EXPECT_TRUE(fullyShown("member_picker_save"));
    EXPECT_TRUE(fullyShown("member_picker_phone"));
    world.harness.savePng(name + "_register");
    // Closed before the next size, so find() does not meet two pickers at once.
    world.harness.click(find("member_picker_close"));
    world.harness.settle();
  }
}

}  // namespace
}  // namespace tamberlo::testing
