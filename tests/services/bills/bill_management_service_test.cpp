/*
 * Checks voiding, editing, crediting a member and reprinting on bills stored in a
 * BillServicesWorld. A test stores a bill, sets rights or failures, runs one service call until it
 * settles, and then compares the outcome with what the call left behind in the row, ledger,
 * catalogue, notifications and uploads. Changes that must not happen are checked as closely as
 * those that must: after a skipped, refused or failed void or edit, the stored bill has to be as
 * it was.
 */
#include "services/bills/bill_management_service.hpp"

#include <gtest/gtest.h>

#include "tests/services/bills/bill_services_world.hpp"

namespace tamberlo {
namespace {

using testing::BillServicesWorld;
using BillOutcome = BillChangeResult::Outcome;

// The helpers ask the world for a new service at each call, so whatever carries over from one call
// to the next lives in the world.
class BillManagementServiceTest : public ::testing::Test {
 protected:
  BillChangeResult voidBill(const std::string& id, const std::string& reason = "ลูกค้าเปลี่ยนใจ") {
    return world.settle(
        world.service().voidBill({.saleId = id, .storeId = BillServicesWorld::kShop, .reason = reason}));
  }
  // Takes the first line of the stored row, changes its quantity and sends it as the bill's whole
  // list of lines. The bill must already be stored, because the row is dereferenced unchecked.
  BillChangeResult edit(const std::string& id, double qty, double discount = 0) {
    CartLine line = world.row(id)->lines.front();
    line.qty = qty;
    return world.settle(world.service().saveEdit(
        {.saleId = id, .storeId = BillServicesWorld::kShop, .lines = {line}, .billDiscount = discount}));
  }

  BillServicesWorld world;
};

TEST_F(BillManagementServiceTest, AVoidPutsTheGoodsBackAndIsAnnouncedOnce) {
  world.stored("s1", [](Sale& bill) { bill.stockApplied = true; });
  // Storing the bill took two bottles off the 10 in stock. The void has to give back exactly these
  // two.
  ASSERT_EQ(world.shownStock(), 8);
  // Read after the bill is stored, so that the void's own step of one can be told from earlier
  // changes.
  const int64_t revision = world.shop.catalog.catalogRevisionProvider.value();

  const BillChangeResult voided = voidBill("s1", "  ลูกค้าเปลี่ยนใจ  ");
  ASSERT_EQ(voided.outcome, BillOutcome::changed) << voided.message;
  EXPECT_EQ(voided.message, "");
  EXPECT_EQ(world.row("s1")->status, SaleStatus::voided);
  EXPECT_EQ(world.row("s1")->cancelReason, "ลูกค้าเปลี่ยนใจ") << "stored trimmed";
  // Both copies of the level must return to 10: the ledger and the catalogue entry that the shop
  // sees.
  EXPECT_EQ(world.shop.ledger.of(BillServicesWorld::kWater), 10);
  EXPECT_EQ(world.shownStock(), 10);
  EXPECT_EQ(world.shop.catalog.catalogRevisionProvider.value(), revision + 1);
  ASSERT_EQ(world.shop.notifications.entries().size(), 1u);
  const ShopNotification& note = world.shop.notifications.entries().front();
  EXPECT_EQ(note.type, ShopNotificationType::voidReceipt);
  EXPECT_EQ(note.title, "ยกเลิกใบเสร็จ");
  EXPECT_EQ(note.body, "เหตุผล ลูกค้าเปลี่ยนใจ");
  EXPECT_EQ(note.receiptNo, "s1");
  ASSERT_EQ(world.pushed.size(), 1u);
  EXPECT_EQ(world.pushed.front().status, SaleStatus::voided);
  // The loop runs on a little before the plays are read, so that a sound started after the void
  // has settled is counted too.
  world.shop.world.loop.advance(std::chrono::milliseconds(100));
  const auto plays = world.shop.players.plays();
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_NE(plays.front().asset.find("void1"), std::string::npos) << plays.front().asset;

  // A second void finds the bill voided: nothing moves, nothing is told.
  EXPECT_EQ(voidBill("s1").outcome, BillOutcome::skipped);
  EXPECT_EQ(world.shop.ledger.of(BillServicesWorld::kWater), 10);
  EXPECT_EQ(world.shop.notifications.entries().size(), 1u);
  EXPECT_EQ(world.pushed.size(), 1u);
}

TEST_F(BillManagementServiceTest, VoidsThatAreNotMadeLeaveTheBillAndTheStockAsTheyWere) {
  struct Case {
    const char* name;
    std::function<void(Sale&)> bill;
    StaffPermissionSet rights;
    std::string reason;
    // checkVoid takes no reason, so it may answer changed for a void that voidBill then skips. The
    // blank reason is the case where the two differ.
    BillOutcome checked;  // before the reason is asked
    BillOutcome outcome;
    std::string message;
  };
  const StaffPermissionSet voider{StaffPermission::voidBill};
  const std::string edc = BillManagementService::kCardTerminalVoid;
  const std::vector<Case> cases{
      {"without the void right",
       nullptr,
       {StaffPermission::editBill},
       "เหตุผล",
       BillOutcome::skipped,
       BillOutcome::skipped,
       ""},
      {"a blank reason", nullptr, voider, "   ", BillOutcome::changed, BillOutcome::skipped, ""},
      {"a bill with returns", [](Sale& b) { b.refundDocumentIds = {"cn1"}; }, voider, "เหตุผล", BillOutcome::skipped,
       BillOutcome::skipped, ""},
      {"a credit note", [](Sale& b) { b.returnInfo = std::make_shared<SaleReturnInfo>(); }, voider, "เหตุผล",
       BillOutcome::skipped, BillOutcome::skipped, ""},
      {"a card terminal bill",
       [](Sale& b) {
         // Payment data from a card terminal turns the silent skip of the other cases into a
         // refusal with a message, and checkVoid already gives it.
         b.payments = {PaymentSplit{.amount = 20, .edc = nlohmann::ordered_json{{"ref", "A1"}}}};
       },
       voider, "เหตุผล", BillOutcome::refused, BillOutcome::refused, edc},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The cases share one world, so each needs an id of its own.
    const std::string id = "v" + std::to_string(++n);
    world.stored(id, [&c](Sale& bill) {
      bill.stockApplied = true;
      if (c.bill) c.bill(bill);
    });
    // Earlier cases have already taken goods off the shared ledger, so the level is read anew for
    // each case instead of being compared with a fixed number.
    const double stock = world.shop.ledger.of(BillServicesWorld::kWater);
    world.rights.set(c.rights);
    const BillChangeResult checked = world.service().checkVoid(id, BillServicesWorld::kShop);
    EXPECT_EQ(checked.outcome, c.checked) << c.name;
    const BillChangeResult voided = voidBill(id, c.reason);
    EXPECT_EQ(voided.outcome, c.outcome) << c.name;
    EXPECT_EQ(voided.message, c.message) << c.name;
    EXPECT_EQ(world.row(id)->status, SaleStatus::active) << c.name;
    EXPECT_EQ(world.shop.ledger.of(BillServicesWorld::kWater), stock) << c.name;
  }
  // The void right from the last case is still set, so this skip comes from the unknown id and not
  // from missing rights.
  EXPECT_EQ(voidBill("missing").outcome, BillOutcome::skipped);
  EXPECT_TRUE(world.shop.notifications.entries().empty());
  EXPECT_TRUE(world.pushed.empty());
}

TEST_F(BillManagementServiceTest, AFailedStoreVoidsNothingAndSaysWhy) {
  world.stored("s1", [](Sale& bill) { bill.stockApplied = true; });
  // Switched on after the bill is stored, because storing it is a write as well.
  world.shop.failWrites(true);
  const BillChangeResult voided = voidBill("s1");
  EXPECT_EQ(voided.outcome, BillOutcome::failed);
  // rfind from position 0 is a test for the start of the text. The size check after it makes sure
  // that a reason follows the prefix.
  EXPECT_EQ(voided.message.rfind(BillManagementService::kFailedPrefix, 0), 0u) << voided.message;
  EXPECT_GT(voided.message.size(), std::string(BillManagementService::kFailedPrefix).size());
  EXPECT_EQ(world.row("s1")->status, SaleStatus::active);
  // Still 8: the goods must not go back when the void itself could not be stored.
  EXPECT_EQ(world.shop.ledger.of(BillServicesWorld::kWater), 8);
  EXPECT_TRUE(world.shop.notifications.entries().empty());
  EXPECT_TRUE(world.pushed.empty());
}

TEST_F(BillManagementServiceTest, AnUploadThatCannotStartDoesNotUndoTheVoid) {
  world.stored("s1");
  // The upload callback now throws. The void is stored by then, so the error must neither change
  // the outcome nor hold back the notification.
  world.pushRefused = true;
  EXPECT_EQ(voidBill("s1").outcome, BillOutcome::changed);
  EXPECT_EQ(world.row("s1")->status, SaleStatus::voided);
  EXPECT_EQ(world.shop.notifications.entries().size(), 1u);
}

TEST_F(BillManagementServiceTest, AnEditIsPricedOnTheStoredBillAndMovesTheStockByItsDelta) {
  world.stored("s1", [](Sale& bill) { bill.stockApplied = true; });
  const int64_t revision = world.shop.catalog.catalogRevisionProvider.value();

  const BillChangeResult saved = edit("s1", 5, 3);
  ASSERT_EQ(saved.outcome, BillOutcome::changed) << saved.message;
  ASSERT_EQ(world.repriced.size(), 1u);
  // The pricing gets the stored bill with its 2 bottles as the base, and the edited lines as a
  // separate argument.
  EXPECT_EQ(world.repriced.front().lines.front().qty, 2) << "priced from the stored row";
  const SaleRow row = world.row("s1");
  EXPECT_EQ(row->lines.front().qty, 5);
  // 5 bottles at 10 make 50, less the discount of 3.
  EXPECT_EQ(row->total, 47);
  EXPECT_EQ(saved.bill->total, 47);
  // The bill went from 2 to 5 bottles, so 3 more leave the stock: 8 becomes 5. Taking off all 5
  // would count the first two twice.
  EXPECT_EQ(world.shop.ledger.of(BillServicesWorld::kWater), 5);
  EXPECT_EQ(world.shownStock(), 5);
  EXPECT_EQ(world.shop.catalog.catalogRevisionProvider.value(), revision + 1);
  EXPECT_TRUE(world.shop.notifications.entries().empty()) << "an edit is not announced";
}

TEST_F(BillManagementServiceTest, EditsOfBillsThatNoLongerTakeThemChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(Sale&)> bill;
    StaffPermissionSet rights;
    BillOutcome outcome;
    std::string message;
  };
  const StaffPermissionSet editor{StaffPermission::editBill};
  // Unlike a void, an edit without the right or on a bill with returns is refused with a message.
  // A bill that is already voided is skipped without one.
  const std::vector<Case> cases{
      {"without the edit right",
       nullptr,
       {StaffPermission::voidBill},
       BillOutcome::refused,
       BillManagementService::kStaleEdit},
      {"a bill with returns", [](Sale& b) { b.refundDocumentIds = {"cn1"}; }, editor, BillOutcome::refused,
       BillManagementService::kStaleEdit},
      {"a voided bill", [](Sale& b) { b.status = SaleStatus::voided; }, editor, BillOutcome::skipped, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "e" + std::to_string(++n);
    world.stored(id, c.bill);
    world.rights.set(c.rights);
    const BillChangeResult saved = edit(id, 9);
    EXPECT_EQ(saved.outcome, c.outcome) << c.name;
    EXPECT_EQ(saved.message, c.message) << c.name;
    EXPECT_EQ(world.row(id)->lines.front().qty, 2) << c.name;
  }
  // None of the cases got as far as the pricing. This has to be checked before the failing edit
  // below, which passes the earlier checks and may be priced.
  EXPECT_TRUE(world.repriced.empty());

  // With the edit right in place and a plain bill, the failure below can come from the store
  // alone.
  world.rights.set({StaffPermission::editBill});
  world.stored("f1");
  world.shop.failWrites(true);
  const BillChangeResult failed = edit("f1", 9);
  EXPECT_EQ(failed.outcome, BillOutcome::failed);
  EXPECT_EQ(failed.message.rfind(BillManagementService::kFailedPrefix, 0), 0u) << failed.message;
  EXPECT_EQ(world.row("f1")->lines.front().qty, 2);
}

TEST_F(BillManagementServiceTest, AMemberIsCreditedOrTakenOffOnlyWhereEditsAreAllowed) {
  // Starts as uploaded, so that the cleared flag further down shows a change made by setMember.
  world.stored("s1", [](Sale& bill) { bill.cloudSynced = true; });
  const Member member{.id = "m_1", .storeId = BillServicesWorld::kShop, .phone = "0899999999", .name = "สมหญิง"};
  // An empty member means that the one on the bill is taken off.
  auto setMember = [&](std::optional<Member> given) {
    return world.settle(
        world.service().setMember({.saleId = "s1", .storeId = BillServicesWorld::kShop, .member = std::move(given)}));
  };

  const BillChangeResult credited = setMember(member);
  EXPECT_EQ(credited.outcome, BillOutcome::changed);
  EXPECT_EQ(credited.message, "บันทึกสมาชิกในบิลแล้ว");
  EXPECT_EQ(world.row("s1")->memberId, "m_1");
  EXPECT_EQ(world.row("s1")->memberPhone, "0899999999");
  EXPECT_EQ(world.row("s1")->memberName, "สมหญิง");
  EXPECT_FALSE(world.row("s1")->cloudSynced) << "uploaded again";

  // The void right alone doesn't allow a change of member, so the one credited above must stay.
  world.rights.set({StaffPermission::voidBill});
  EXPECT_EQ(setMember(std::nullopt).outcome, BillOutcome::skipped);
  EXPECT_EQ(world.row("s1")->memberId, "m_1");

  world.rights.set({StaffPermission::editBill});
  const BillChangeResult cleared = setMember(std::nullopt);
  EXPECT_EQ(cleared.message, "ลบสมาชิกออกจากบิลแล้ว");
  EXPECT_FALSE(world.row("s1")->memberId);

  // The edit right is in force here, which leaves the voided status as the reason for the skip.
  world.stored("v1", [](Sale& bill) { bill.status = SaleStatus::voided; });
  EXPECT_EQ(
      world.settle(world.service().setMember({.saleId = "v1", .storeId = BillServicesWorld::kShop, .member = member}))
          .outcome,
      BillOutcome::skipped);
  EXPECT_FALSE(world.row("v1")->memberId);
}

TEST_F(BillManagementServiceTest, AReprintUsesTheChosenQrsAndSaysHowItWent) {
  world.stored("s1");
  // The transfer QR has three states: printed, left out, or no choice made.
  auto reprint = [&](bool promptPay, std::optional<bool> transfer) {
    return world.settle(world.service().reprint(
        {.saleId = "s1", .storeId = BillServicesWorld::kShop, .promptPayQr = promptPay, .transferQr = transfer}));
  };
  // The world's settings start with the slip printer off, so the first reprint is refused before
  // anything reaches the printer.
  BillChangeResult printed = reprint(true, std::nullopt);
  EXPECT_EQ(printed.outcome, BillOutcome::refused);
  EXPECT_EQ(printed.message, BillManagementService::kPrinterOff);
  EXPECT_TRUE(world.printer.prints.empty());

  ShopSettings on = world.settings.value();
  on.shopName = "ร้านทดสอบ";
  on.slipPrinter.device.enabled = true;
  world.settings.set(on);
  printed = reprint(true, false);
  EXPECT_EQ(printed.outcome, BillOutcome::changed);
  EXPECT_EQ(printed.message, "พิมพ์ใบเสร็จ s1 แล้ว");
  ASSERT_EQ(world.printer.prints.size(), 1u);
  // Refers into the printer's list, so it is read before the next reprint adds to that list.
  const ReceiptPrintOptions& options = world.printer.prints.front().second;
  EXPECT_EQ(options.shopName, "ร้านทดสอบ");
  EXPECT_EQ(options.printPromptPayQr, true);
  EXPECT_EQ(options.printTransferQr, false);
  EXPECT_TRUE(options.documentCopies.empty());
  EXPECT_EQ(reprint(false, std::nullopt).outcome, BillOutcome::changed);
  EXPECT_FALSE(world.printer.prints.back().second.printTransferQr) << "the sale and settings decide";

  // A failure reported by the printer counts as failed, not refused, and its reason is added to
  // the message.
  world.printer.failure = "กระดาษหมด";
  printed = reprint(false, std::nullopt);
  EXPECT_EQ(printed.outcome, BillOutcome::failed);
  EXPECT_EQ(printed.message, "พิมพ์ใบเสร็จไม่สำเร็จ: กระดาษหมด");
}

}  // namespace
}  // namespace tamberlo
