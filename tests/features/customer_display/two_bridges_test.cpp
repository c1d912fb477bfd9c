// A till and a customer display in two processes: two bridges over one
// SQLite preferences file, on virtual time.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QtTest/QTest>

#include "features/customer_display/cart_sidebar.hpp"
#include "features/customer_display/member_join_qr_card.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "tests/features/customer_display/display_fixture.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::textOf;
using Mode = CustomerDisplayMode;

// Each side has its own fence, channels and preferences object, while both share the scheduler and
// clock. What one side pushes therefore reaches the other through the file, and one advance of the
// harness moves both.
class TwoBridgesTest : public ::testing::Test {
 protected:
  TwoBridgesTest() {
    // The till adds 7% VAT on top of its prices while the display keeps the built-in settings, so
    // a right total on the display must have come with the snapshot.
    ShopSettings vat = builtInShopSettings();
    vat.vatEnabled = true;
    vat.vatRate = 0.07;
    vat.pricesIncludeVat = false;
    tillSettings.set(vat);
    page = harness.mount(
        new CustomerDisplayPage(displayBridge, displaySettings,
                                {harness.scheduler(), clock, testing::testAssets(), qrs.lookup(), reducedMotion}));
    harness.settle();
  }

  // Declared first and so destroyed last, after both preference objects that use the file inside
  // it. The bridges further down likewise take references to members declared above them, so this
  // order has to be kept.
  TempFolder folder;
  std::string file = (folder.path() / "prefs.sqlite").string();
  testing::WidgetHarness harness{{1280, 720}};
  FixedClock clock{DateTime::utc(2026, 1, 1, 3, 0, 0)};
  MemoryLogger logger;
  testing::OpenFence tillFence;
  SqlitePreferences tillPrefs{file};
  MethodChannels tillChannels;
  LocalCustomerDisplayBridge tillBridge{tillPrefs, tillFence.fence, harness.scheduler(), clock, logger, tillChannels};
  testing::OpenFence displayFence;
  SqlitePreferences displayPrefs{file};
  MethodChannels displayChannels;
  LocalCustomerDisplayBridge displayBridge{displayPrefs, displayFence.fence, harness.scheduler(), clock,
                                           logger,       displayChannels};
  StateHolder<ShopSettings> tillSettings{builtInShopSettings()};
  // The display's own process restores no session: built-in settings.
  StateHolder<ShopSettings> displaySettings{builtInShopSettings()};
  StateHolder<bool> reducedMotion{false};
  testing::FakePaymentQrs qrs;
  CustomerDisplayPage* page;
};

TEST_F(TwoBridgesTest, ACartPushedOnTheTillShowsWithinOnePoll) {
  CustomerDisplaySnapshot cart{
      .mode = Mode::cart, .lines = {{.name = "นมจืด", .qty = 2, .listPrice = 12}}, .totalHint = 24};
  // The money is worked out with the till's settings before the push: 24 plus 7% is the 25.68
  // looked for below.
  tillBridge.pushLean(cart.withShopMoney(tillSettings.value(), 24));
  harness.settle();
  // Gives the display's bridge time for a poll, since nothing is shown before it has read the
  // file.
  harness.advance(800ms);
  EXPECT_EQ(page->snapshot().mode, Mode::cart);
  EXPECT_EQ(textOf(page->sidebar(), "customer_display_line_name"), "นมจืด");
  const QStringList totals = testing::textsUnder(page->sidebar()->findChild<QWidget*>("customer_display_totals"));
  EXPECT_TRUE(totals.contains("25.68")) << totals.join("|").toStdString();
}

TEST_F(TwoBridgesTest, ClosingTheSignUpCardSendsTheCartBackToTheTill) {
  CustomerDisplaySnapshot join{.mode = Mode::paymentQr,
                               .lines = {{.name = "ขนมปัง", .qty = 1, .listPrice = 100}},
                               .totalHint = 100,
                               .promptPayPayload = "https://join.example/s/0812223333",
                               .qrChannelId = "member_join"};
  tillBridge.pushLean(join.withShopMoney(tillSettings.value(), 100));
  harness.settle();
  harness.advance(800ms);
  ASSERT_NE(page->memberJoinCard(), nullptr);
  // A real click runs the display's own way of closing the card, which then has to write the cart
  // back.
  QTest::mouseClick(page->memberJoinCard()->closeButton(), Qt::LeftButton);
  harness.settle();
  // Now the till's bridge needs its turn to read what the display wrote.
  harness.advance(800ms);
  const CustomerDisplaySnapshot& seen = tillBridge.current();
  EXPECT_EQ(seen.mode, Mode::cart);
  // The lines come back unchanged while the sign-up channel is dropped, so the till returns to the
  // same sale.
  EXPECT_EQ(seen.lines, join.lines);
  EXPECT_EQ(seen.qrChannelId, std::nullopt);
  // The display's process has only the built-in settings: no VAT.
  EXPECT_EQ(CustomerDisplayMoney::resolve(seen, tillSettings.value()),
            CustomerDisplayMoney::fromShop(displaySettings.value(), 100));
  EXPECT_EQ(page->overlay(), nullptr);
}

}  // namespace
}  // namespace tamberlo
