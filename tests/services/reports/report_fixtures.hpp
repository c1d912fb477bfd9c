/*
 * Builds the receipts, lines, payments and row lists that the report tests share. A test makes
 * lines, hands them to a sale, and wraps the finished sales as shared read-only rows, so fields
 * have to be changed before the wrapping.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "domain/models/sale/sale.hpp"
#include "services/sync/sale_history_lock.hpp"

namespace tamberlo::testing {

inline constexpr const char* kReportShop = "0891234567";

inline CartLine reportLine(std::string productId, std::string name, double qty, double unitPrice,
                           std::string unit = "ชิ้น") {
  CartLine line;
  // The line id is built before productId is moved from on the next line; swapped, it would be
  // made from a moved-from string.
  line.lineId = productId + "-line";
  line.productId = std::move(productId);
  line.name = std::move(name);
  line.qty = qty;
  line.unitPrice = unitPrice;
  line.unit = std::move(unit);
  return line;
}

// A sale of the report shop whose totals follow from its lines.
inline Sale reportSale(std::string id, DateTime createdAt, std::vector<CartLine> lines) {
  Sale sale;
  sale.id = id;
  sale.receiptNo = "R-" + id;
  sale.storeId = kReportShop;
  sale.soldBy = "สมชาย";
  sale.createdAt = createdAt;
  sale.lines = std::move(lines);
  // Two lines of 30 and 20 give a subtotal and a total of 50. A test that changes the lines or
  // total later must keep them in step itself if it needs that.
  for (const CartLine& line : sale.lines) sale.subtotal += line.lineAmount();
  sale.total = sale.subtotal;
  return sale;
}

inline PaymentSplit reportPayment(PaymentMethod method, double amount, std::optional<std::string> label = {}) {
  PaymentSplit payment;
  payment.method = method;
  payment.amount = amount;
  payment.label = std::move(label);
  return payment;
}

inline std::vector<SaleRow> reportRows(std::vector<Sale> sales) {
  std::vector<SaleRow> rows;
  // The sales were taken by value, so each can be moved into its row without touching the caller's
  // list.
  for (Sale& sale : sales) rows.push_back(std::make_shared<const Sale>(std::move(sale)));
  return rows;
}

// The shared list the report inputs take.
inline std::shared_ptr<const std::vector<SaleRow>> reportSalesList(std::vector<Sale> sales) {
  return std::make_shared<const std::vector<SaleRow>>(reportRows(std::move(sales)));
}

}  // namespace tamberlo::testing
