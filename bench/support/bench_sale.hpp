#pragma once
// A completed sale of five lines, the size the sale-queue benchmarks store.
#include <string>

#include "domain/models/sale/sale.hpp"

namespace tamberlo::bench {

inline Sale benchSale(const std::string& id, const std::string& receiptNo) {
  Sale sale;
  sale.id = id;
  sale.receiptNo = receiptNo;
  sale.storeId = "0812223333";
  sale.soldBy = "สมชาย";
  sale.createdAt = DateTime::utc(2026, 3, 1, 4, 30, 0);
  for (int l = 0; l < 5; ++l) {
    CartLine line;
    line.productId = "p_" + std::to_string(l);
    line.name = "น้ำดื่มตราช้าง ขนาด 600 มล.";
    line.qty = 2;
    line.unitPrice = 10;
    sale.lines.push_back(line);
  }
  sale.subtotal = sale.total = 100;
  return sale;
}

}  // namespace tamberlo::bench
