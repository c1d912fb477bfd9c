/*
 * Checks how the service contact store recognises a returning customer, limits what it keeps for a
 * shop, searches, and exchanges contacts with the cloud. The fixture opens a hydrated store on a
 * device, and its remember() helper saves through that store after moving the clock, so successive
 * contacts carry different times. A saved contact goes to the device's preferences and to the
 * shop's cloud document. A second device gets it by calling pullFromCloud().
 */
#include "services/tax/service_contact_store.hpp"

#include <gtest/gtest.h>

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "tests/support/store_world.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kContactShop = "0812223333";
constexpr const char* kContactOtherShop = "0898887777";

// Leaves the id unset, because the store assigns one or reuses that of a matching contact.
ServiceContact contactOf(ShopServiceKind kind, std::string phone, std::string billRef = "", std::string name = "",
                         std::string shop = kContactShop) {
  ServiceContact c;
  c.storeId = std::move(shop);
  c.kind = kind;
  c.phone = std::move(phone);
  c.billRef = std::move(billRef);
  c.customerName = std::move(name);
  return c;
}

class ServiceContactStoreTest : public ::testing::Test {
 protected:
  // The stores live as locals of a test, so they are destroyed before the world and the write
  // chain they were opened with.
  std::unique_ptr<ServiceContactStore> open(testing::StoreDevice& device) {
    auto store = std::make_unique<ServiceContactStore>(device.preferences, device.fence, device.listSync, world_.clock,
                                                       device.logger, writes_);
    world_.settle(store->hydrate());
    return store;
  }
  // The clock moves before the save, so no two contacts share a time; the test that drops the
  // oldest contact depends on this.
  ServiceContact remember(ServiceContactStore& store, ServiceContact c) {
    world_.clock.advance(std::chrono::seconds(1));
    return world_.settle(store.remember(std::move(c)));
  }

  testing::StoreWorld world_;
  SerialChain writes_;
};

TEST_F(ServiceContactStoreTest, RememberMatchesWithinTheKindOnly) {
  struct Step {
    const char* name;
    ServiceContact given;
    // The step's contact is the one made by this earlier step; -1: new.
    int sameAs;
  };
  using K = ShopServiceKind;
  // Has no phone, bill ref or name, so a match can come only from the bank and account number.
  auto account = [](std::string bank, std::string no) {
    ServiceContact c = contactOf(K::transfer, "");
    c.bankName = std::move(bank);
    c.accountNo = std::move(no);
    return c;
  };
  // Each sameAs is an index into this list. " BILL-1 " matches step 0 once trimmed, and 0891234567
  // matches the dashed 089-123-4567 of step 2, but not as a transfer, since the kind differs. A
  // known name with a new bill ref makes a new contact, so the name counts only when no stronger
  // key is given. An account number matches only together with its bank, as in the last step,
  // which finds step 8.
  const Step steps[] = {
      {"a bill", contactOf(K::billPay, "", "BILL-1", "สมชาย"), -1},
      {"same bill ref", contactOf(K::billPay, "", " BILL-1 "), 0},
      {"a top-up by phone", contactOf(K::topup, "089-123-4567"), -1},
      {"the same phone as a transfer", contactOf(K::transfer, "0891234567"), -1},
      {"the same phone as a top-up", contactOf(K::topup, "0891234567"), 2},
      {"a name alone", contactOf(K::billPay, "", "", "  SOMSRI "), -1},
      {"the name in another case", contactOf(K::billPay, "", "", "somsri"), 5},
      {"a name with a new bill ref", contactOf(K::billPay, "", "BILL-9", "somsri"), -1},
      {"an account", account(" กสิกร ", "123-4"), -1},
      {"the account at another bank", account("ไทยพาณิชย์", "123-4"), -1},
      {"the account at its bank", account("กสิกร", "123-4"), 8},
  };
  auto store = open(world_.a);
  std::vector<std::string> ids;
  for (const auto& step : steps) {
    auto stored = remember(*store, step.given);
    if (step.sameAs < 0) {
      // A new contact must differ from all earlier ones, not just from the one before it.
      for (const auto& id : ids) EXPECT_NE(stored.id, id) << step.name;
    } else {
      EXPECT_EQ(stored.id, ids[step.sameAs]) << step.name;
    }
    ids.push_back(stored.id);
  }
  auto bill = store->byId(ids[1], kContactShop);
  ASSERT_TRUE(bill);
  EXPECT_EQ(bill->customerName, "สมชาย") << "a field the new request left empty stays";
  EXPECT_EQ(bill->billRef, "BILL-1");
  EXPECT_EQ(ids[0].rfind("sc_", 0), 0u);
  // The prefix "sc_" takes 3 characters, which leaves 10 for the rest of the id.
  EXPECT_EQ(ids[0].size(), 13u);
}

TEST_F(ServiceContactStoreTest, NothingWorthKeepingStoresNothing) {
  auto store = open(world_.a);
  // " - " holds no digit, so it counts as no phone, and a bank name alone can't identify anybody.
  // The caller still gets its contact back, but nothing is stored.
  ServiceContact bankOnly = contactOf(ShopServiceKind::transfer, " - ");
  bankOnly.bankName = "กสิกร";
  auto back = remember(*store, bankOnly);
  EXPECT_EQ(back.bankName, "กสิกร");
  EXPECT_TRUE(store->all().empty());
  // The key is absent altogether; not even an empty list is written.
  EXPECT_FALSE(world_.a.preferences.getString(pref_keys::kServiceContacts));
}

TEST_F(ServiceContactStoreTest, TheTwoHundredAndFirstContactPushesOutTheShopsOldest) {
  auto store = open(world_.a);
  // Saved before all the others, so it would be the first to go if the limit were counted across
  // shops.
  auto other = remember(*store, contactOf(ShopServiceKind::topup, "0800000000", "", "", kContactOtherShop));
  ServiceContact first;
  for (int i = 0; i < 201; ++i) {
    // The phones run from 0811000000 to 0811000200, all different, so no two of the 201 contacts
    // merge.
    auto stored = remember(*store, contactOf(ShopServiceKind::topup, "081" + std::to_string(1000000 + i)));
    if (i == 0) first = stored;
  }
  EXPECT_EQ(store->forStore(kContactShop).size(), 200u);
  EXPECT_FALSE(store->byId(first.id, kContactShop));
  EXPECT_TRUE(store->byId(other.id, kContactOtherShop)) << "other shops keep theirs";
  // The limit reaches the cloud copy too, so a later pull can't bring the dropped contact back
  // from there.
  EXPECT_EQ(world_.document("shopServiceContacts/0812223333")["contacts"].size(), 200u);
}

TEST_F(ServiceContactStoreTest, SearchFindsDigitsWrittenWithDashes) {
  auto store = open(world_.a);
  ServiceContact c = contactOf(ShopServiceKind::transfer, "0891234567", "", "Somchai");
  c.nationalId = "1101700203451";
  c.bankName = "กสิกร";
  remember(*store, c);
  remember(*store, contactOf(ShopServiceKind::billPay, "", "PEA-77", "อื่น"));
  struct Case {
    const char* query;
    std::optional<ShopServiceKind> kind;
    size_t found;
  };
  // Separators in a query are ignored for digits: "089-123" becomes 089123, found in 0891234567,
  // and "1-1017-00203" becomes the first ten digits of the national id. An empty query finds both
  // contacts unless a kind narrows it. "089" with billPay finds nothing because that phone belongs
  // to a transfer.
  const Case cases[] = {
      {"089-123", std::nullopt, 1},    {"1-1017-00203", std::nullopt, 1},
      {"somCHAI", std::nullopt, 1},    {"กสิกร", std::nullopt, 1},
      {"pea", std::nullopt, 1},        {"", std::nullopt, 2},
      {"", ShopServiceKind::topup, 0}, {"089", ShopServiceKind::billPay, 0},
  };
  for (const auto& q : cases) EXPECT_EQ(store->search(kContactShop, q.query, q.kind).size(), q.found) << q.query;
}

TEST_F(ServiceContactStoreTest, AContactWithoutAShopFailsItsSaveButStaysInMemory) {
  auto store = open(world_.a);
  auto saved = store->remember(contactOf(ShopServiceKind::topup, "0891234567", "", "", ""));
  world_.loop.runUntilIdle();
  ASSERT_TRUE(saved.hasError());
  EXPECT_EQ(errorText(saved.exception()), "ไม่พบรหัสร้าน");
  // The failed save reaches the caller as an error, yet it doesn't undo the change in memory.
  EXPECT_EQ(store->all().size(), 1u);
}

TEST_F(ServiceContactStoreTest, PullMessagesAndASecondDevice) {
  auto a = open(world_.a);
  auto b = open(world_.b);
  // A missing shop code is a failure, while an empty cloud below is a success that carries a
  // message and a count of 0.
  EXPECT_EQ(world_.settle(b->pullFromCloud("")), (ShopCloudSyncResult{false, ServiceContactStore::kNoShop, 0}));
  EXPECT_EQ(world_.settle(b->pullFromCloud(kContactShop)),
            (ShopCloudSyncResult{true, ServiceContactStore::kCloudEmpty, 0}));
  auto stored = remember(*a, contactOf(ShopServiceKind::topup, "0891234567"));
  EXPECT_EQ(world_.settle(b->pullFromCloud(kContactShop)), (ShopCloudSyncResult{true, "", 1}));
  ASSERT_TRUE(b->byId(stored.id));
  EXPECT_EQ(b->byId(stored.id)->phone, "0891234567");
}

}  // namespace
}  // namespace tamberlo
