// The member picker across a restart: what the cashier registers is read
// back from the preferences file by the hub and stores of the next start.
#include "features/till/members/member_picker.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <optional>

#include "app/till_screen_sources.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/members/member_row_store.hpp"
#include "tests/features/till/member_picker_rows.hpp"
#include "tests/features/till/till_page_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPhone = "0891234567";

// One start of the program: the file opened, the hub built, the till shown.
struct TillStart {
  explicit TillStart(const std::string& file) : prefs(file, fileLog), world({1280, 720}, 1.0, &prefs) {
    world.stock({tillProduct("p_water", "น้ำดื่ม", 10, {"8850001000011"})});
    world.mount();
  }
  ManualScheduler& loop() { return world.harness.scheduler(); }
  template <class W = QWidget>
  W* find(const char* name) {
    W* widget = world.harness.window().findChild<W*>(name);
    if (!widget) throw std::logic_error(std::string("no widget ") + name);
    return widget;
  }
  Future<std::optional<Member>> openPicker() {
    Future<std::optional<Member>> picked = openMemberPicker(world.page, memberPickerSources(world.hub, loop()));
    world.harness.settle();
    return picked;
  }
  // Registers through the picker's form, as the cashier does.
  std::optional<Member> registerMember(const QString& name, const QString& phone) {
    Future<std::optional<Member>> picked = openPicker();
    world.harness.click(find("member_picker_register_mode"));
    find<QLineEdit>("member_picker_name")->setText(name);  // QTest types ASCII only
    QTest::keyClicks(find<QLineEdit>("member_picker_phone"), phone);
    world.harness.click(find("member_picker_save"));
    if (!loop().runUntil([&] { return picked.isDone(); }, 10s)) return std::nullopt;
    world.harness.settle();
    return picked.get();
  }

  MemoryLogger fileLog;
  SqlitePreferences prefs;
  TillPageWorld world;
};

TEST(MemberPickerRestartTest, ARegisteredMemberIsFoundAfterARestartAndItsPhoneIsNotRegisteredTwice) {
  TempFolder folder;
  const std::string file = (folder.path() / "prefs.sqlite").string();
  Member first;
  {
    TillStart start(file);
    const std::optional<Member> registered = start.registerMember("มานี มีนา", kPhone);
    ASSERT_TRUE(registered);
    first = *registered;
    const std::string row = MemberRowStore::keyFor(MemberRowKind::Member, TillPageWorld::kShop, first.id);
    ASSERT_TRUE(start.loop().runUntil([&] { return start.prefs.containsKey(row); }, 10s)) << "the row is in the file";
  }

  TillStart again(file);
  ASSERT_TRUE(again.loop().runUntil([&] { return !again.world.hub.membersProvider.value().empty(); }, 10s))
      << "the stored members are published without any other step";
  EXPECT_EQ(again.world.hub.membersProvider.value().front().id, first.id);

  // By phone: a scanned phone code attaches the member.
  again.world.wedge(kPhone);
  again.world.key(Qt::Key_Return);
  EXPECT_EQ(again.world.cart().state().memberId, std::optional<std::string>(first.id));
  again.world.cart().setMember({});

  // By search, in the picker.
  Future<std::optional<Member>> searched = again.openPicker();
  again.find<QLineEdit>("member_picker_search")->setText("มานี");
  again.world.harness.settle();
  again.world.harness.savePng("member_picker_after_restart");
  ASSERT_TRUE(tapMemberRow(again.world.harness.window(), first.id));
  ASSERT_TRUE(again.loop().runUntil([&] { return searched.isDone(); }, 10s));
  ASSERT_TRUE(searched.get());
  EXPECT_EQ(searched.get()->id, first.id);

  // The same phone registered again is the first member, unchanged.
  const std::optional<Member> twice = again.registerMember("มานะ", kPhone);
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->id, first.id);
  EXPECT_EQ(twice->name, first.name);
  EXPECT_EQ(again.world.hub.memberStoreProvider().forStore(TillPageWorld::kShop).size(), 1u);
}

}  // namespace
}  // namespace tamberlo::testing
