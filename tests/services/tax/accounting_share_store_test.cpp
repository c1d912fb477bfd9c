/*
 * Drives an AccountingShareStore through a share's whole life: sealing one period's sales and
 * purchase tax texts under a password, publishing, fetching and unlocking on another device,
 * revoking, and leaving with a deleted shop. Each test has a fresh StoreWorld whose devices a and
 * b meet in one cloud, and a ShareDevice puts a store on top of a device's preferences, fence and
 * client. The store's futures need the world's loop to be advanced, so calls go through settle or
 * failureOf, and a network fault must be set before the call it should hit. Results are read from
 * the store's lists, from raw preference text and from raw cloud documents, because a mistake in
 * one of them need not show in the others.
 */
#include "services/tax/accounting_share_store.hpp"

#include <gtest/gtest.h>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/storage/account_deletion_local_cleanup.hpp"
#include "platform/codec/base64.hpp"
#include "services/cloud_sync/ensure_cloud_payload_fits.hpp"
#include "services/reports/sales_csv.hpp"
#include "services/tax/accounting_share_cloud_layout.hpp"
#include "services/tax/purchase_tax_csv.hpp"
#include "tests/support/sale_queue_world.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kShareShop = "0812223333";
// The store writes this count into each share's sealing, where the sealing test reads it back. A
// small count keeps the many seals and unlocks of these tests quick.
constexpr uint32_t kTestIterations = 1000;
// Both ends belong to the period. A sale at exactly 23:59:59 on 31 March is taken, and one a
// microsecond later is not.
const DateTime kPeriodFrom = DateTime::local(2026, 3, 1, 0, 0, 0);
const DateTime kPeriodTo = DateTime::local(2026, 3, 31, 23, 59, 59);

// Time and status are set on a plain Sale before it is wrapped, because a SaleRow points to a
// const Sale and cannot be changed afterwards.
SaleRow shareSale(const std::string& receipt, DateTime at, const std::string& shop = kShareShop,
                  SaleStatus status = SaleStatus::active) {
  Sale sale = testing::sampleSale(receipt, shop);
  sale.createdAt = at;
  sale.status = status;
  return std::make_shared<const Sale>(sale);
}

// The entry belongs to kShareShop whatever shop the request names. Tests tell entries apart by id,
// since the amounts are the same in each: 1000 with 70 of VAT.
PurchaseTaxEntry sharePurchase(const std::string& id, const std::string& supplier, DateTime date) {
  PurchaseTaxEntry e;
  e.id = id;
  e.storeId = kShareShop;
  e.invoiceDate = date;
  e.supplierName = supplier;
  e.amountExVat = 1000;
  e.vatAmount = 70;
  return e;
}

// Must build the same key as the store does, prefix, shop id, underscore, token. Several tests
// dereference the preference text found under it without a check, so a changed key format has to
// be changed here too.
std::string shareKey(const AccountingShare& share) {
  return std::string(pref_keys::kAccountingSharePrefix) + share.storeId + "_" + share.token;
}

// Puts a store on an existing device. Two ShareDevices on one device share its preferences, which
// lets a test reopen a device or look at it with and without a cloud. The cloud flag is captured
// by value, so the callback stays valid after the constructor returns. With false, the client is
// still wired in but the store is told that there is no cloud app.
struct ShareDevice {
  ShareDevice(testing::StoreWorld& world, testing::StoreDevice& device, bool cloud = true)
      : store(device.preferences, device.fence, world.loop, world.clock, device.logger,
              AccountingShareCloud{device.client.documents(), device.retry, device.scope, [cloud] { return cloud; }},
              kTestIterations) {}
  AccountingShareStore store;
};

class AccountingShareStoreTest : public ::testing::Test {
 protected:
  // Of the five sales only the first two belong in the share: the others are too late, voided, or
  // of another shop. The sealing test takes sales[0] and sales[1] as the expected ones, so their
  // order matters. The shop name has blanks around it to show trimming, and the default password
  // has four characters, where three are refused.
  AccountingShareRequest request(std::string password = "ab12") {
    return {.storeId = kShareShop,
            .shopName = " ร้านทดสอบ ",
            .taxId = "0105556000011",
            .password = std::move(password),
            .sendAt = world_.clock.now(),
            .expiresAt = world_.clock.now().add(std::chrono::hours(24 * 30)),
            .periodFrom = kPeriodFrom,
            .periodTo = kPeriodTo,
            .sales = {shareSale("R-IN-1", kPeriodFrom), shareSale("R-AT-END", kPeriodTo),
                      shareSale("R-AFTER", kPeriodTo.add(std::chrono::microseconds(1))),
                      shareSale("R-VOID", kPeriodFrom.add(std::chrono::hours(5)), kShareShop, SaleStatus::voided),
                      shareSale("R-OTHER", kPeriodFrom.add(std::chrono::hours(5)), "0898887777")},
            .purchases = {sharePurchase("pt_1", "ผู้ขายลับ", DateTime::local(2026, 3, 3))}};
  }
  // Sealing runs on workers, cloud calls on virtual time.
  template <class T>
  T settle(const Future<T>& future) {
    // A future that does not finish while time is advanced stops the test here with an exception,
    // so get() is reached only for a finished one.
    if (!testing::advanceUntilDone(world_.loop, future)) throw std::logic_error("future still pending");
    return future.get();
  }
  // Folds the outcome into one string, the error's text or the word "created", so that a table of
  // cases can compare it directly. It is meant for calls that are expected to fail, where settle
  // would not do.
  std::string failureOf(const Future<AccountingShare>& created) {
    testing::advanceUntilDone(world_.loop, created);
    return created.hasError() ? errorText(created.exception()) : std::string("created");
  }
  // A wrong password makes unlock give an empty result and not an error. That is turned into an
  // exception here, so callers can read the texts without checking.
  AccountingShareTexts open(AccountingShareStore& store, const AccountingShare& share, const std::string& password) {
    auto texts = settle(store.unlock(share, password));
    if (!texts) throw std::runtime_error("does not open");
    return *texts;
  }

  testing::StoreWorld world_;
};

// The first three cases break two rules at once, and the expected message shows which one is
// tested first: the shop before the password, and the password before the expiry. A reordering of
// the checks inside create would change the message and fail here.
TEST_F(AccountingShareStoreTest, CreateRefusesInOrder) {
  ShareDevice a(world_, world_.a);
  // Device b gets its scope for shop 0899990000 before its store is built. The first case sends a
  // request for that same shop through b.
  settle(world_.b.scope.installForNewAccount("0899990000"));
  ShareDevice onlyHere(world_, world_.b);
  // The one create that succeeds. It carries pt_1, which is what leaves the last case with nothing
  // new to send.
  auto first = settle(a.store.create(request()));
  struct Case {
    const char* name;
    std::function<void(AccountingShareRequest&)> change;
    AccountingShareStore* store;
    std::string message;
  };
  auto created = first;
  const Case cases[] = {
      {"device only, also with a short password",
       [](AccountingShareRequest& r) {
         r.storeId = "0899990000";
         r.password = "x";
       },
       &onlyHere.store, ""},
      {"demo, also with a short password",
       [](AccountingShareRequest& r) {
         r.storeId = std::string(DemoShop::kShopCode);
         r.password = "x";
       },
       &a.store, "ร้านเดโม่ทดลองขายและดูรายงานได้ แต่ไม่เชื่อมบริการภายนอก ไม่รับเงินจริง และไม่ส่งข้อมูลให้ผู้อื่น"},
      {"three letters in blanks, also expiring at the send",
       [](AccountingShareRequest& r) {
         // Seven characters as typed but three once trimmed, so the length is counted after
         // trimming.
         r.password = "  abc  ";
         r.expiresAt = r.sendAt;
       },
       &a.store, AccountingShareStore::kPasswordTooShort},
      {"expiry at the send", [](AccountingShareRequest& r) { r.expiresAt = r.sendAt; }, &a.store,
       AccountingShareStore::kExpiryNotAfterSend},
      {"a supplement of another period",
       [created](AccountingShareRequest& r) {
         // Only the end of the period differs, by one hour. The request's single entry, pt_1, was
         // already carried by the first share too, so the message also shows that the period is
         // compared before the entries.
         r.supplementOf = created;
         r.periodTo = kPeriodTo.subtract(std::chrono::hours(1));
       },
       &a.store, AccountingShareStore::kWrongSupplement},
      {"a supplement with nothing new", [created](AccountingShareRequest& r) { r.supplementOf = created; }, &a.store,
       AccountingShareStore::kNothingNew},
  };
  for (const auto& c : cases) {
    auto r = request();
    c.change(r);
    const std::string message = failureOf(c.store->create(r));
    // An empty message accepts whatever error the store gives, as long as it does not speak of the
    // password. The request's password "x" is too short, so such a text would mean that the
    // password was looked at before the shop.
    if (c.message.empty()) {
      EXPECT_NE(message, "created") << c.name;
      EXPECT_EQ(message.find("รหัสผ่าน"), std::string::npos) << c.name << ": " << message;
    } else {
      EXPECT_EQ(message, c.message) << c.name;
    }
  }
  // Just the first share is left, on the device and in the cloud: a refused request stores
  // nothing.
  EXPECT_EQ(a.store.forStore(kShareShop).size(), 1u);
  EXPECT_EQ(world_.document(AccountingShareCloudLayout::sharePath(first.token))["token"], first.token);
  EXPECT_EQ(world_.cloud.list(CollectionPath("accountingShares")).size(), 1u) << "no demo document";
}

// Follows one share from request to opened texts. The CSV texts must come back exactly as the
// exporters write them, and none of the stored forms may show what they contain.
TEST_F(AccountingShareStoreTest, SealedTextsHoldThePeriodsSalesAndOpenByteForByte) {
  ShareDevice a(world_, world_.a);
  // Thai in the password: a hex-only one can turn up by chance in the token.
  auto r = request("  ab12ลับ ");
  auto share = settle(a.store.create(r));
  EXPECT_TRUE(share.cloudPublished);
  EXPECT_EQ(share.token.size(), 32u);
  // No hash of the password is kept. verifyPassword has to rely on the salt and the sealed texts,
  // which is why damage to them makes it fail in the next test.
  EXPECT_EQ(share.passwordHash, "");
  EXPECT_EQ(share.passwordSalt.size(), 24u);
  EXPECT_EQ(share.shopName, "ร้านทดสอบ");
  ASSERT_TRUE(share.sealing);
  EXPECT_EQ(share.sealing->iterations, kTestIterations);
  EXPECT_EQ(share.toJson()["v"], 2);
  EXPECT_EQ(share.purchaseIds, (std::vector<std::string>{"pt_1"}));

  // The password was given with blanks around it and opens without them, so create trims before
  // sealing.
  const auto texts = open(a.store, share, "ab12ลับ");
  const std::vector<SaleRow> taken{r.sales[0], r.sales[1]};
  EXPECT_EQ(texts.salesReceiptsCsv, SalesCsv::exportReceipts(taken))
      << "the last moment is in; after, voided and other shops out";
  EXPECT_EQ(texts.salesLinesCsv, SalesCsv::exportLines(taken));
  EXPECT_EQ(texts.purchaseTaxCsv, PurchaseTaxCsv::exportEntries(r.purchases));
  // Blanks and tabs around the password are ignored when checking as well, but letter case counts:
  // "AB12" in place of "ab12" does not open.
  EXPECT_TRUE(AccountingShareStore::verifyPassword(share, " ab12ลับ\t"));
  EXPECT_FALSE(AccountingShareStore::verifyPassword(share, "ab13ลับ"));
  EXPECT_FALSE(settle(a.store.unlock(share, "AB12ลับ")));

  // Nothing readable rests anywhere: device, cloud, share file.
  const std::string local = *world_.a.preferences.getString(shareKey(share));
  const std::string cloud = world_.document(AccountingShareCloudLayout::sharePath(share.token)).dump();
  const std::string pack = share.toJson().dump(2);
  // The three forms are the preference text, the cloud document and the JSON of a share file. Each
  // is searched for a receipt number, the supplier's name and the password.
  for (const std::string* text : {&local, &cloud, &pack}) {
    for (const char* secret : {"R-IN-1", "ผู้ขายลับ", "ab12ลับ", "น้ำดื่ม"}) {
      EXPECT_EQ(text->find(secret), std::string::npos) << secret;
    }
  }
}

// The same request sealed twice gives different salts and different texts. The cases then alter
// one share at a time. Swapping two fields leaves salt and password as they were, so its refusal
// shows that a text is bound to its field; changing the token alone shows the same for the share
// it belongs to.
TEST_F(AccountingShareStoreTest, OnePasswordTwiceSealsTwoWaysAndNothingMovedOpens) {
  ShareDevice a(world_, world_.a);
  auto one = settle(a.store.create(request()));
  auto two = settle(a.store.create(request()));
  EXPECT_NE(one.passwordSalt, two.passwordSalt);
  EXPECT_NE(one.salesReceiptsCsv, two.salesReceiptsCsv);
  struct Case {
    const char* name;
    std::function<void(AccountingShare&)> change;
  };
  const Case cases[] = {
      {"a flipped byte",
       [](AccountingShare& s) {
         auto blob = *base64Decode(s.salesLinesCsv.str());
         // Flips one bit and encodes again. The result is still valid base64 of the same length,
         // so the refusal has to come from the seal and not from decoding.
         blob[20] ^= 1;
         s.salesLinesCsv = base64Encode(blob);
       }},
      {"a text moved to another field", [](AccountingShare& s) { std::swap(s.salesLinesCsv, s.purchaseTaxCsv); }},
      {"a text from another share", [two](AccountingShare& s) { s.purchaseTaxCsv = two.purchaseTaxCsv; }},
      {"another share's salt", [two](AccountingShare& s) { s.passwordSalt = two.passwordSalt; }},
      {"another token", [two](AccountingShare& s) { s.token = two.token; }},
      {"no sealing", [](AccountingShare& s) { s.sealing.reset(); }},
      {"a count past the limit",
       [](AccountingShare& s) { s.sealing->iterations = AccountingShareSeal::kMaxIterations + 1; }},
  };
  for (const auto& c : cases) {
    // Each case starts from a new copy, so changes do not add up and the original stays whole for
    // the last check.
    AccountingShare changed = one;
    c.change(changed);
    EXPECT_FALSE(AccountingShareStore::verifyPassword(changed, "ab12")) << c.name;
  }
  EXPECT_TRUE(AccountingShareStore::verifyPassword(one, "ab12"));
}

// A supplement leaves out every entry that some share of the shop has already carried, whichever
// period that share was made for. Here pt_1 went out with the first share and pt_2 with the other
// one, so from pt_1, pt_2 and pt_3 only pt_3 remains.
TEST_F(AccountingShareStoreTest, SupplementsCarryOnlyEntriesNoShareCarried) {
  ShareDevice a(world_, world_.a);
  auto r = request();
  auto first = settle(a.store.create(r));
  // An entry of this period carried by a share of another period.
  auto other = request();
  // This period runs from 1 February to the end of March. It differs from the first share's period
  // but still covers pt_2, dated 4 March.
  other.periodFrom = DateTime::local(2026, 2, 1);
  other.purchases = {sharePurchase("pt_2", "ข", DateTime::local(2026, 3, 4))};
  other.periodTo = kPeriodTo;
  settle(a.store.create(other));

  auto supplement = request();
  supplement.supplementOf = first;
  supplement.note = " ส่งเพิ่ม ";
  supplement.purchases = {r.purchases[0], sharePurchase("pt_2", "ข", DateTime::local(2026, 3, 4)),
                          sharePurchase("pt_3", "ค", DateTime::local(2026, 3, 20))};
  auto second = settle(a.store.create(supplement));
  EXPECT_EQ(second.purchaseIds, (std::vector<std::string>{"pt_3"}));
  EXPECT_EQ(second.supplementOf, first.token);
  // A supplement holds purchase tax only. The request still lists sales, yet the sealed receipts
  // text opens as an empty string.
  EXPECT_FALSE(second.includeSalesTax);
  // The store writes the first line itself, with the number of entries really carried, and puts
  // the trimmed note of the request below it.
  EXPECT_EQ(second.note, "เอกสารภาษีซื้อเพิ่มเติมของรอบเดิม · 1 รายการ\nส่งเพิ่ม");
  EXPECT_EQ(open(a.store, second, "ab12").salesReceiptsCsv, "");

  auto third = request();
  // Names the supplement as its base, not the first share. The request brings pt_1 and pt_4, and
  // pt_1 drops out again.
  third.supplementOf = second;
  third.purchases.push_back(sharePurchase("pt_4", "ง", DateTime::local(2026, 3, 21)));
  auto fourth = settle(a.store.create(third));
  EXPECT_EQ(fourth.supplementOf, first.token) << "a supplement of a supplement belongs to the first share";
  EXPECT_EQ(fourth.purchaseIds, (std::vector<std::string>{"pt_4"}));
}

// A revoke takes effect on the device at once, even when the cloud cannot be reached. The share
// then stays marked as unpublished until a later sync has written the revoked state to the cloud.
TEST_F(AccountingShareStoreTest, AnOfflineRevokeIsKeptThroughASyncAndEmptiesTheCloud) {
  ShareDevice a(world_, world_.a);
  auto share = settle(a.store.create(request()));
  world_.a.client.faults().setOffline(true);
  // The revoke finishes normally although the cloud write fails. The failure shows only in
  // lastError, so a caller that wants to report it has to look there.
  settle(a.store.revoke(share.token));
  EXPECT_EQ(a.store.lastError(), AccountingShareStore::kRevokeNotPublished);
  auto held = *a.store.byToken(share.token);
  EXPECT_TRUE(held.revokedAt);
  EXPECT_FALSE(held.cloudPublished);
  EXPECT_EQ(held.salesReceiptsCsv, "") << "a revoked share keeps no data";
  // The cloud still has the share as it was before the revoke. This is the state the sync below
  // has to cope with.
  EXPECT_FALSE(world_.document(AccountingShareCloudLayout::sharePath(share.token)).contains("revokedAt"));

  world_.a.client.faults().setOffline(false);
  // The sync meets an unrevoked cloud copy and a revoked local one. Were the cloud copy taken
  // over, the share would come alive again.
  settle(a.store.syncStore(kShareShop));
  EXPECT_EQ(a.store.lastError(), std::nullopt);
  EXPECT_TRUE(a.store.lastSyncAt());
  held = *a.store.byToken(share.token);
  EXPECT_TRUE(held.revokedAt) << "the cloud's unrevoked copy does not undo it";
  EXPECT_TRUE(held.cloudPublished);
  auto cloud = world_.document(AccountingShareCloudLayout::sharePath(share.token));
  EXPECT_TRUE(cloud.contains("revokedAt"));
  EXPECT_EQ(cloud["salesReceiptsCsv"], "");
  EXPECT_EQ(cloud["purchaseTaxCsv"], "");
  EXPECT_EQ(a.store.forStore(kShareShop).size(), 1u) << "revoking never deletes";
}

// Creating offline still gives a usable share, only with cloudPublished false. A sync publishes
// such shares later, and one that fails leaves lastError and a log line and can simply be
// repeated.
TEST_F(AccountingShareStoreTest, SyncPublishesWhatCreateCouldNotAndStopsAtAFailedPublish) {
  ShareDevice a(world_, world_.a);
  world_.a.client.faults().setOffline(true);
  auto one = settle(a.store.create(request()));
  EXPECT_FALSE(one.cloudPublished);
  settle(a.store.syncStore(kShareShop));
  EXPECT_EQ(a.store.lastError(), AccountingShareStore::kSyncFailed);
  EXPECT_TRUE(world_.a.logger.contains("accounting share sync failed: "));
  world_.a.client.faults().setOffline(false);
  settle(a.store.syncStore(kShareShop));
  EXPECT_TRUE(a.store.byToken(one.token)->cloudPublished);
  // The flag is also true inside the cloud document itself, not just in the local copy.
  EXPECT_EQ(world_.document(AccountingShareCloudLayout::sharePath(one.token))["cloudPublished"], true);
}

TEST_F(AccountingShareStoreTest, TheViewerFetchesFromTheCloudWhenThereIsOne) {
  ShareDevice a(world_, world_.a);
  ShareDevice b(world_, world_.b);
  // Shares device b's preferences with the store above but is told that there is no cloud, so its
  // viewer has to use what was imported locally.
  ShareDevice noCloud(world_, world_.b, false);
  auto share = settle(a.store.create(request()));
  // Device b has neither created, imported nor synced this share. The token alone is enough to
  // find it in the cloud.
  auto fetched = settle(b.store.fetchForViewer(share.token));
  ASSERT_TRUE(fetched);
  EXPECT_EQ(open(b.store, *fetched, "ab12").purchaseTaxCsv, PurchaseTaxCsv::exportEntries(request().purchases));

  // Removes the document behind the stores' backs. Device a still holds its local copy, which
  // makes the empty result below meaningful.
  world_.cloud.commit({WriteOperation::remove(DocumentPath(AccountingShareCloudLayout::sharePath(share.token)))});
  EXPECT_FALSE(settle(a.store.fetchForViewer(share.token))) << "never the local copy while a cloud app exists";
  EXPECT_FALSE(settle(b.store.fetchForViewer("../shopSales/x"))) << "only tokens name documents";

  // A share file on a device without a cloud.
  const std::string pack = share.toJson().dump(2);
  // Takes the path of a share file: written as JSON text, parsed again, then imported.
  settle(noCloud.store.importSharePack(AccountingShare::fromJson(Json::parse(pack), world_.clock)));
  auto local = settle(noCloud.store.fetchForViewer(share.token));
  ASSERT_TRUE(local);
  EXPECT_EQ(open(noCloud.store, *local, "ab12").salesReceiptsCsv, open(a.store, share, "ab12").salesReceiptsCsv);
  // An empty object gets through fromJson and is refused only by importSharePack, as a failed
  // future. settle is not used because the error itself is what is examined.
  auto bad = noCloud.store.importSharePack(AccountingShare::fromJson(Json::object(), world_.clock));
  testing::advanceUntilDone(world_.loop, bad);
  ASSERT_TRUE(bad.hasError());
  EXPECT_EQ(errorText(bad.exception()), AccountingShareStore::kBadPack);
}

TEST_F(AccountingShareStoreTest, TheFormerListIsReadAndMovedIntoOneKeyPerShare) {
  // The first store lives only inside this lambda. When the device is reopened below, nothing but
  // the preferences carries over.
  auto share = [&] {
    ShareDevice a(world_, world_.a, false);
    return settle(a.store.create(request()));
  }();
  const std::string stored = *world_.a.preferences.getString(shareKey(share));
  ASSERT_TRUE(world_.a.preferences.remove(shareKey(share)));
  // Devices of the former version hold every shop's shares in one list.
  world_.a.preferences.setString(pref_keys::kAccountingShares, "[" + stored + R"(,{"token":7},"x"])");

  ShareDevice reopened(world_, world_.a, false);
  settle(reopened.store.hydrate());
  ASSERT_EQ(reopened.store.forStore(kShareShop).size(), 1u) << "a share that does not read is skipped alone";
  EXPECT_EQ(open(reopened.store, reopened.store.forStore(kShareShop)[0], "ab12").purchaseTaxCsv,
            open(reopened.store, share, "ab12").purchaseTaxCsv);
  // The moved text equals the former one byte for byte, and the list key is gone, so a later start
  // does not read the list again.
  EXPECT_EQ(world_.a.preferences.getString(shareKey(share)), stored);
  EXPECT_FALSE(world_.a.preferences.containsKey(pref_keys::kAccountingShares));

  // A former list that does not read is kept as it is.
  world_.b.preferences.setString(pref_keys::kAccountingShares, "[{broken");
  ShareDevice other(world_, world_.b, false);
  settle(other.store.hydrate());
  EXPECT_TRUE(other.store.forStore(kShareShop).empty());
  EXPECT_EQ(world_.b.preferences.getString(pref_keys::kAccountingShares), "[{broken");
}

// Two shops have a share on one device, and only one of the shops is deleted. The clean-up plan
// must name that shop's key alone, and the fence must keep a store that still has the share in
// memory from writing it back.
TEST_F(AccountingShareStoreTest, ADeletedShopsSharesLeaveWithItsCleanUpAndStayOut) {
  ShareDevice a(world_, world_.a, false);
  const auto share = settle(a.store.create(request()));
  auto other = request();
  other.storeId = "0898887777";
  const auto otherShare = settle(a.store.create(other));

  PreferenceSnapshot snapshot;
  // The plan works on this copy of the preferences and changes nothing itself, so the test removes
  // the key by hand further down.
  for (const auto& key : world_.a.preferences.keys()) snapshot.emplace_back(key, world_.a.preferences.getString(key));
  const CleanupPlan plan = AccountDeletionLocalCleanup::plan(snapshot, {kShareShop}, "test");
  const CleanupPlan::Entry* removed = plan.find(shareKey(share));
  ASSERT_NE(removed, nullptr);
  // A plan entry without new text means that the key is to be removed, not rewritten.
  EXPECT_FALSE(removed->newText);
  EXPECT_EQ(plan.find(shareKey(otherShare)), nullptr);

  // Once fenced, the shop's share is never written again.
  settle(world_.a.fence.install({kShareShop}));
  world_.a.preferences.remove(shareKey(share));
  settle(a.store.revoke(share.token));
  EXPECT_FALSE(world_.a.preferences.containsKey(shareKey(share)));
  // The other shop is not fenced, so its revoke reaches the preferences as usual.
  settle(a.store.revoke(otherShare.token));
  EXPECT_NE(world_.a.preferences.getString(shareKey(otherShare))->find("revokedAt"), std::string::npos);
}

TEST_F(AccountingShareStoreTest, AShareOfEightThousandSalesPublishesInPartsAndOpensElsewhere) {
  ShareDevice a(world_, world_.a);
  ShareDevice b(world_, world_.b);
  auto r = request();
  r.sales.clear();
  for (int i = 0; i < 8000; ++i) {
    // One sale a minute: the last, number 7999, falls at 13:19 on 6 March, so all of them are
    // inside the period. Counting from 100000 keeps the receipt numbers equally long.
    r.sales.push_back(shareSale("R-" + std::to_string(100000 + i), kPeriodFrom.add(std::chrono::minutes(i))));
  }
  auto share = settle(a.store.create(r));
  ASSERT_TRUE(share.cloudPublished);
  // The number of parts is worked out from the share and must match what the main document
  // records, since a reader depends on that number to collect them. The size limit applies to the
  // main document and to each part separately.
  const size_t parts = AccountingShareCloudLayout::partsNeeded(share);
  EXPECT_GT(parts, 1u);
  auto doc = world_.document(AccountingShareCloudLayout::sharePath(share.token));
  EXPECT_EQ(doc["cloudParts"], parts);
  EXPECT_LE(doc.dump().size(), kSafeCloudPayloadBytes);
  for (size_t i = 0; i < parts; ++i) {
    EXPECT_LE(world_.document(AccountingShareCloudLayout::partPath(share.token, i)).dump().size(),
              kSafeCloudPayloadBytes);
  }
  auto fetched = settle(b.store.fetchForViewer(share.token));
  ASSERT_TRUE(fetched);
  EXPECT_EQ(open(b.store, *fetched, "ab12").salesLinesCsv, SalesCsv::exportLines(r.sales));

  // A sync brings the share into b's own list, once, although b has fetched it for viewing before.
  settle(b.store.syncStore(kShareShop));
  EXPECT_EQ(b.store.forStore(kShareShop).size(), 1u);
  settle(a.store.revoke(share.token));
  EXPECT_TRUE(world_.cloud.list(CollectionPath(AccountingShareCloudLayout::kPartsCollection)).empty())
      << "revoking removes the parts";
}

}  // namespace
}  // namespace tamberlo
