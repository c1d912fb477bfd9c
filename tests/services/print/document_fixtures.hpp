/*
 * Builds cart lines, a shop and a cash sale with fixed values. The sale takes its subtotal from
 * the lines it is given, and the total and the single payment repeat that sum, so the figures
 * agree whatever lines a test passes.
 */
#pragma once
// Sales and shops the A4 document tests print.
#include <memory>
#include <string>
#include <vector>

#include "domain/models/sale/sale.hpp"
#include "domain/models/shop/shop_settings.hpp"

namespace tamberlo::testing {

inline CartLine documentLine(const std::string& name, double qty, double unitPrice, double discount = 0,
                             const std::string& lineId = "") {
  CartLine line;
  // Derived from the name, so two lines of one name need ids passed in to stay apart.
  line.lineId = lineId.empty() ? "line-" + name : lineId;
  line.productId = "p_" + name;
  line.name = name;
  line.qty = qty;
  line.unitPrice = unitPrice;
  line.discount = discount;
  return line;
}

inline ShopSettings documentShop() {
  ShopSettings shop;
  shop.shopName = "ร้านสมใจการค้า";
  shop.address = "99/1 ถนนสุขุมวิท แขวงคลองตัน เขตคลองเตย กรุงเทพฯ 10110";
  shop.phone = "02-123-4567";
  shop.taxId = "0105561234567";
  shop.branchName = "สำนักงานใหญ่";
  shop.vatRate = 0.07;
  return shop;
}

// A sale at 17:30 UTC (00:30 the next day in shop time).
inline Sale documentSale(std::vector<CartLine> lines) {
  Sale sale;
  sale.id = "s1";
  sale.receiptNo = "251216010042";
  sale.soldBy = "สมชาย";
  sale.createdAt = DateTime::utc(2025, 12, 16, 17, 30);
  sale.lines = std::move(lines);
  double subtotal = 0;
  for (const auto& line : sale.lines) subtotal += line.lineAmount();
  sale.subtotal = subtotal;
  sale.discount = 0;
  sale.total = subtotal;
  // The total already contains 7% VAT: 107 would hold 7 of tax.
  sale.vatAmount = subtotal * 7 / 107;
  sale.payments = {PaymentSplit{PaymentMethod::cash, subtotal}};
  return sale;
}

// Numbers the names from 1, which also keeps the ids distinct; a count of zero gives no lines.
inline std::vector<CartLine> manyLines(int count) {
  std::vector<CartLine> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(documentLine("สินค้าทดสอบ" + std::to_string(i), 1, 10));
  return lines;
}

}  // namespace tamberlo::testing
