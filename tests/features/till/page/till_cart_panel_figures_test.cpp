/*
 * Checks the money figures of the cart panel and how it shortens a customer's name. Cart states
 * and settings are built by hand and passed to static functions, so no page takes part. The cart's
 * ready-made sums are set by hand as well and have to fit the lines where a test relies on both.
 */
#include "features/till/page/till_cart_panel_figures.hpp"

#include <gtest/gtest.h>

#include "features/till/page/till_cart_panel.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

CartLine line(double price, double qty, bool vatExempt = false, std::optional<double> listPrice = std::nullopt) {
  // The id is made from the price, so lines of one cart need different prices to have different
  // ids.
  return CartLine{.lineId = "l" + std::to_string(price),
                  .productId = "p",
                  .name = "x",
                  .unitPrice = price,
                  .qty = qty,
                  .listPrice = listPrice,
                  .vatExempt = vatExempt};
}

ShopSettings vat(bool included) {
  ShopSettings settings;
  settings.vatEnabled = true;
  // A fraction here, while the figures give a percent: 0.07 becomes 7.
  settings.vatRate = 0.07;
  settings.pricesIncludeVat = included;
  return settings;
}

TEST(TillCartPanelFiguresTest, VatInAndOutOfPrice) {
  CartState cart;
  cart.lines = {line(107, 1), line(50, 1, true)};
  cart.coalescedSubtotal = 157;
  cart.coalescedTotal = 157;
  const auto in = TillCartPanelFigures::of(cart, vat(true), false, 0);
  EXPECT_EQ(in.vatPercent, 7);
  // Only the 107 line is taxed: 107 × 7 / 107 = 7. The exempt 50 still counts in the net total of
  // 157.
  EXPECT_NEAR(in.vat, 7, 1e-9);
  EXPECT_NEAR(in.netTotal, 157, 1e-9);
  EXPECT_EQ(in.vatLabel(vat(true)), "VAT ที่รวมในราคา 7%");

  cart.lines = {line(100, 1)};
  cart.coalescedSubtotal = 100;
  cart.coalescedTotal = 100;
  const auto out = TillCartPanelFigures::of(cart, vat(false), false, 20);
  EXPECT_NEAR(out.vat, 7, 1e-9);
  // 100 + 7 + 20 = 127; the 20 is added without VAT of its own.
  EXPECT_NEAR(out.netTotal, 127, 1e-9);
  EXPECT_EQ(out.vatLabel(vat(false)), "VAT 7%");
  const auto off = TillCartPanelFigures::of(cart, ShopSettings{}, false, 0);
  EXPECT_EQ(off.vat, 0);
  EXPECT_EQ(off.vatLabel(ShopSettings{}), "VAT");
}

TEST(TillCartPanelFiguresTest, ADirtyCartShowsTheQuickSubtotalAndTakesTheBillDiscount) {
  CartState cart;
  cart.lines = {line(100, 2, false, 120)};
  cart.totalsDirty = true;
  cart.subtotalHint = 200;
  cart.cartDiscount = 10;
  cart.coalescedDiscount = 30;
  cart.coalescedSubtotal = 150;
  const auto f = TillCartPanelFigures::of(cart, vat(true), true, 0);
  EXPECT_EQ(f.subtotal, 200);
  EXPECT_EQ(f.discount, 0);
  // The hint less the bill discount, 200 − 10; the coalesced 150 and 30 are left out while the
  // cart is dirty.
  EXPECT_EQ(f.total, 190);
  EXPECT_EQ(f.vatBase, 190);
  // (120 − 100) × 2 = 40.
  EXPECT_EQ(f.wholesaleSavings, 40);
  cart.totalsDirty = false;
  const auto clean = TillCartPanelFigures::of(cart, vat(true), false, 0);
  EXPECT_EQ(clean.subtotal, 150);
  EXPECT_EQ(clean.discount, 30);
  EXPECT_EQ(clean.vatBase, 170);
  EXPECT_EQ(clean.wholesaleSavings, 0);
}

TEST(TillCartPanelFiguresTest, CustomerNamesAreCutByUserPerceivedCharacters) {
  testing::testApplication();
  EXPECT_EQ(TillCartPanel::customerLabel(std::nullopt), "ลูกค้า");
  // Four characters stay and the fifth gives way to the ellipsis.
  EXPECT_EQ(TillCartPanel::customerLabel("สมชาย"), "สมชา…");
  EXPECT_EQ(TillCartPanel::customerLabel("ABCD"), "ABCD");
  // "น้ำ" is one user-perceived character with its marks.
  EXPECT_EQ(TillCartPanel::customerLabel("น้ำใจดีมาก"), "น้ำใจดี…");
  // Four characters of three code points each, twelve in all, still fit.
  EXPECT_EQ(TillCartPanel::customerLabel("กี้กี้กี้กี้"), "กี้กี้กี้กี้");
}

}  // namespace
}  // namespace tamberlo
