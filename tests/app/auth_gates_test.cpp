/*
 * Drives the sign-in gates as a person at the till would: a test mounts a placeholder page, opens
 * a gate over it, finds fields by object name, types, and reads the future the gate returned.
 * AuthWorld supplies the window, the stores and a virtual clock, so the gates see time pass as the
 * tests advance the loop. A finished future holds the chosen person, the entered factors or a yes;
 * a refused or cancelled one holds an empty value or false. The roster rules behind the verified
 * gate are checked directly, on JSON built by ownerRow and roster.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "domain/models/common/build_settings.hpp"
#include "features/auth/staff_pin_gate.hpp"
#include "features/auth/totp_gate.hpp"
#include "features/auth/verified_owner_pin_gate.hpp"
#include "platform/time/format_error.hpp"
#include "services/auth/totp.hpp"
#include "services/auth/verified_owner_roster.hpp"
#include "tests/app/auth_world.hpp"
#include "ui/dialogs/shop_password_factor_dialog.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::AuthWorld;
using Json = nlohmann::ordered_json;

constexpr const char* kGatesShop = "0891112222";

class GatesTest : public ::testing::Test {
 protected:
  // Mounts the placeholder on the first call and hands back the same widget later, so the gates a
  // test opens in a loop share one parent.
  QWidget* page() {
    if (!page_) page_ = world.harness.mount(new QLabel("page"));
    return page_;
  }

  AuthWorld world;
  QWidget* page_ = nullptr;
};

TEST_F(GatesTest, StaffGateCreatesTheOwnerWithTheDefaultPin) {
  // The PIN is typed as a literal below, so a build with another default stops here rather than at
  // the sign-in.
  ASSERT_EQ(buildSettings().defaultOwnerPin, "7052");
  StaffStore& staff = world.hub.staffStoreProvider();
  Future<std::optional<ShopStaff>> chosen = showStaffPinGate(page(), "ป้าแดง", staff, kGatesShop);
  // The test seeds no staff, so the row read next exists only once the gate has created it. Ten
  // steps of 50 ms let timers and worker results land.
  world.run(500ms);
  const auto rows = staff.activeForStore(kGatesShop);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "ป้าแดง");
  EXPECT_EQ(rows[0].role, StaffRole::owner);
  QPushButton* reload = nullptr;
  // qobject_cast gives null for a widget of another type, so the assertion below fails both for a
  // missing button and for the name on a wrong widget.
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->objectName() == "staff_pin_reload") reload = qobject_cast<QPushButton*>(widget);
  }
  ASSERT_TRUE(reload);
  EXPECT_FALSE(reload->icon().isNull()) << "the reload button shows its cloud-sync icon";
  // The row's object name ends in the staff id, which is why the rows had to be read first.
  world.click(("staff_row_" + rows[0].id).c_str());
  world.type("staff_pin_field", "7052");
  world.pressEnter("staff_pin_field");
  ASSERT_TRUE(chosen.isDone());
  ASSERT_TRUE(chosen.get());
  EXPECT_EQ(chosen.get()->id, rows[0].id);
}

// A valid owner row whose hash is of 2468, the PIN the verified gate test types. The other rows
// are made from it by changing a field or two, or by passing another id.
Json ownerRow(const std::string& id = "st_owner", const std::string& shop = kGatesShop) {
  return {{"id", id},
          {"storeId", shop},
          {"name", "ป้าแดง"},
          {"role", "owner"},
          {"active", true},
          {"pinHash", ShopAuthStore::hashPassword("2468")},
          {"createdAt", "2026-01-01T00:00:00.000Z"}};
}

// The roster itself belongs to kGatesShop, so a row of another shop inside it counts as foreign.
Json roster(Json rows, Json deleted = Json::array()) {
  return {{"storeId", kGatesShop}, {"staff", std::move(rows)}, {"deletedStaffIds", std::move(deleted)}};
}

TEST(VerifiedRosterOwner, AcceptsOnlyOneActiveOwnerOfAWholeValidRoster) {
  struct Case {
    const char* name;
    std::optional<Json> roster;
    std::string error;  // empty: accepted
  };
  // The cashier keeps the owner's hash and differs only in role, so adding it must not make the
  // owner ambiguous.
  Json cashier = ownerRow("st_c");
  cashier["role"] = "cashier";
  Json foreign = cashier;
  foreign["storeId"] = "0893334444";
  Json stranger = cashier;
  stranger["role"] = "manager";
  Json noPin = ownerRow();
  // A single space is not an empty string, so this checks that a blank hash is refused too.
  noPin["pinHash"] = " ";
  Json badRight = cashier;
  badRight["permissions"] = Json::array({"sell", "fly"});
  // No active owner and two of them give the same message: the tombstone for st_owner leaves just
  // the cashier, while st_owner beside st_o2 leaves two. The staff list may also arrive as JSON
  // text, as the second case shows.
  const std::vector<Case> cases = {
      {"valid", roster(Json::array({ownerRow(), cashier})), ""},
      {"staff as text", roster(Json(Json::array({ownerRow()}).dump())), ""},
      {"none", std::nullopt, "Missing staff roster"},
      {"other shop", Json{{"storeId", "0893334444"}, {"staff", Json::array()}}, "Missing staff roster"},
      {"not a list", roster(Json::object()), "Invalid staff roster"},
      {"bad tombstone", roster(Json::array({ownerRow()}), Json::array({1})), "Invalid staff tombstones"},
      {"not an object", roster(Json::array({ownerRow(), 5})), "Invalid staff row"},
      {"foreign row", roster(Json::array({ownerRow(), foreign})), "Invalid scoped staff row"},
      {"duplicate id", roster(Json::array({ownerRow(), ownerRow()})), "Invalid scoped staff row"},
      {"unknown role", roster(Json::array({ownerRow(), stranger})), "Invalid scoped staff row"},
      {"unknown right", roster(Json::array({ownerRow(), badRight})), "Invalid staff permissions"},
      {"owner without pin", roster(Json::array({noPin})), "Owner PIN unavailable"},
      {"deleted owner", roster(Json::array({ownerRow(), cashier}), Json::array({"st_owner"})),
       "Unambiguous active owner required"},
      {"two owners", roster(Json::array({ownerRow(), ownerRow("st_o2")})), "Unambiguous active owner required"},
  };
  FixedClock clock(DateTime::utc(2026, 12, 15));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.error.empty()) {
      EXPECT_EQ(verifiedRosterOwner(c.roster, kGatesShop, clock).id, "st_owner");
      continue;
    }
    // ADD_FAILURE records the failure without leaving the loop, so later cases still run. An
    // exception other than FormatError is not caught here and ends the test as failed.
    try {
      verifiedRosterOwner(c.roster, kGatesShop, clock);
      ADD_FAILURE() << "accepted";
    } catch (const FormatError& e) {
      EXPECT_EQ(e.message(), c.error);
    }
  }
}

// 1357 does not match the hash of 2468, so the sheet stays open with its error and takes a second
// try. One read serves both tries: the second PIN is checked against the roster already loaded.
TEST_F(GatesTest, VerifiedGateAsksTheServerOwnersPin) {
  int reads = 0;
  VerifiedOwnerGateContext context{.scope = world.till.scope,
                                   .scheduler = world.harness.scheduler(),
                                   .clock = world.clock,
                                   .loadRoster = [&](std::string) {
                                     ++reads;
                                     return Future<std::optional<Json>>::value(roster(Json::array({ownerRow()})));
                                   }};
  auto chosen = showVerifiedOwnerPinGate([] { return true; }, page(), context, kGatesShop);
  world.harness.settle();
  world.type("verified_owner_pin", "1357");
  world.click("verified_owner_pin_confirm");
  EXPECT_EQ(world.find<VerifiedOwnerPinSheet>("verified_owner_sheet")->errorText(), "PIN เจ้าของร้านไม่ถูกต้อง");
  world.type("verified_owner_pin", "2468");
  world.pressEnter("verified_owner_pin");
  ASSERT_TRUE(chosen.isDone());
  EXPECT_EQ(chosen.get()->id, "st_owner");
  EXPECT_EQ(reads, 1);

  // Neither number may reach the loader: one is the ten-digit code the register tests call the
  // demo code, the other a nine-digit landline. The gate answers empty without an alert, and the
  // unchanged count shows that no read started.
  for (const char* refused : {"0812345678", "021234567"}) {
    auto none = showVerifiedOwnerPinGate([] { return true; }, page(), context, refused);
    world.harness.settle();
    EXPECT_TRUE(none.isDone() && !none.get());
  }
  EXPECT_EQ(reads, 1);
  EXPECT_FALSE(world.find("verified_owner_unconfirmed"));
}

TEST_F(GatesTest, VerifiedGateFailuresEndInOneAlert) {
  struct Case {
    const char* name;
    std::function<Future<std::optional<Json>>()> read;
  };
  // Never fulfilled, so its future stays pending. It lives outside the loop because the last case
  // captures it by reference.
  Promise<std::optional<Json>> never;
  const std::vector<Case> cases = {
      {"cached snapshot",
       [] { return Future<std::optional<Json>>::failed(FormatError("Unconfirmed staff snapshot")); }},
      {"deleted owner",
       [] { return Future<std::optional<Json>>::value(roster(Json::array({ownerRow()}), Json::array({"st_owner"}))); }},
      {"slow read", [&] { return never.future(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VerifiedOwnerGateContext context{.scope = world.till.scope,
                                     .scheduler = world.harness.scheduler(),
                                     .clock = world.clock,
                                     .loadRoster = [&](std::string) { return c.read(); }};
    auto chosen = showVerifiedOwnerPinGate([] { return true; }, page(), context, kGatesShop);
    // The alert is looked for after 8.1 s of virtual time, by when the read that never ends must
    // have been given up.
    world.harness.advance(7900ms);
    world.harness.advance(200ms);
    ASSERT_TRUE(world.find("verified_owner_unconfirmed"));
    EXPECT_FALSE(world.find("verified_owner_sheet"));
    // The alert holds the answer back: the future completes, empty, when the alert is closed.
    EXPECT_FALSE(chosen.isDone());
    world.click("verified_owner_unconfirmed_close");
    ASSERT_TRUE(chosen.isDone());
    EXPECT_FALSE(chosen.get());
  }
}

TEST_F(GatesTest, TotpGateTakesOneStepEitherSide) {
  const std::string secret = "JBFHX9CSUMMI2IFV";
  const Bytes key = Totp::base32Decode(secret);
  // Both divisions drop the remainder, giving the step that contains now. It is computed once, so
  // the offsets below hold while the virtual clock stays within that step.
  const int64_t step = world.clock.now().millisecondsSinceEpoch() / 1000 / Totp::kStepSeconds;
  // Codes of the previous, current and next step pass; the one two steps back is refused, leaves
  // the dialog open and needs a cancel to finish.
  for (int64_t offset : {-1, 0, 1, -2}) {
    SCOPED_TRACE(offset);
    auto passed = showTotpGate(page(), secret, world.clock, world.logger);
    world.harness.settle();
    world.type("totp_code", QString::fromStdString(Totp::hotp(key, static_cast<uint64_t>(step + offset))));
    world.pressEnter("totp_code");
    if (offset == -2) {
      EXPECT_EQ(world.find<TotpGateDialog>("totp_gate")->errorText(), "รหัสไม่ถูกต้องหรือหมดอายุ");
      world.click("totp_cancel");
      ASSERT_TRUE(passed.isDone());
      EXPECT_FALSE(passed.get());
    } else {
      ASSERT_TRUE(passed.isDone());
      EXPECT_TRUE(passed.get());
    }
  }
}

// A secret that cannot be decoded is logged when the code is submitted. The future stays pending,
// so the failure never counts as a pass.
TEST_F(GatesTest, TotpGateWithABadSecretStaysOpen) {
  auto passed = showTotpGate(page(), "not base32 !", world.clock, world.logger);
  world.harness.settle();
  world.type("totp_code", "123456");
  world.pressEnter("totp_code");
  EXPECT_FALSE(passed.isDone());
  EXPECT_TRUE(world.find("totp_gate"));
  EXPECT_TRUE(world.logger.contains("totp gate verify failed"));
}

TEST_F(GatesTest, FactorDialogFollowsItsFlags) {
  struct Case {
    const char* name;
    ShopPasswordFactorFlags flags;
    QString pin;
    QString code;
    std::optional<ShopPasswordFactors> result;
    QString error;
  };
  // With default flags the PIN is required and the code optional: an empty code becomes nullopt,
  // but five digits are refused, since a code that is given must have six. When no PIN is asked
  // for, the result carries an empty one.
  const std::vector<Case> cases = {
      {"optional code left empty", {}, "123456", "", ShopPasswordFactors{"123456", std::nullopt}, ""},
      {"optional code of five digits",
       {},
       "123456",
       "12345",
       std::nullopt,
       "กรอก PIN เจ้าของร้าน 4–12 หลัก และ OTP 6 หลักถ้าเปิด 2FA"},
      {"three-digit pin", {.collectOptionalTotp = false}, "123", "", std::nullopt, "กรอก PIN เจ้าของร้าน 4–12 หลัก"},
      {"both required", {.totpRequired = true}, "1234", "", std::nullopt, "กรอก PIN เจ้าของร้าน 4–12 หลัก และ OTP 6 หลัก"},
      {"code only",
       {.ownerPinRequired = false, .totpRequired = true},
       "",
       "654321",
       ShopPasswordFactors{"", "654321"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto factors = showShopPasswordFactorDialog(page(), c.flags);
    world.harness.settle();
    // Empty texts are skipped because a flag may leave the field out, and type() throws when it
    // finds no field.
    if (!c.pin.isEmpty()) world.type("shop_password_owner_pin", c.pin);
    if (!c.code.isEmpty()) world.type("shop_password_otp", c.code);
    world.click("shop_password_factors_continue");
    if (c.result) {
      ASSERT_TRUE(factors.isDone());
      EXPECT_EQ(factors.get(), c.result);
    } else {
      EXPECT_EQ(world.find<ShopPasswordFactorDialog>("shop_password_factor_dialog")->errorText(), c.error);
      world.click("shop_password_factors_cancel");
      ASSERT_TRUE(factors.isDone());
      EXPECT_FALSE(factors.get());
    }
  }
  // With nothing to ask for, no dialog opens and the future is done at once, with the same empty
  // answer as a cancel.
  auto none = showShopPasswordFactorDialog(
      page(), {.ownerPinRequired = false, .totpRequired = false, .collectOptionalTotp = false});
  EXPECT_TRUE(none.isDone() && !none.get());
  EXPECT_FALSE(world.find("shop_password_factor_dialog"));

  // PIN only: "done" in the PIN field submits; a field holds at most 12 digits.
  auto pinOnly = showShopPasswordFactorDialog(page(), {.collectOptionalTotp = false});
  world.harness.settle();
  // Latin text is sent as key presses, so the field's own limit applies: of these 14 digits the
  // last two are dropped.
  world.type("shop_password_owner_pin", "12345678901234");
  EXPECT_EQ(world.find<QLineEdit>("shop_password_owner_pin")->text(), "123456789012");
  world.pressEnter("shop_password_owner_pin");
  ASSERT_TRUE(pinOnly.isDone());
  EXPECT_EQ(pinOnly.get()->ownerPin, "123456789012");
}

}  // namespace
}  // namespace tamberlo
