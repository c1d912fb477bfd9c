// The report tables built from the shop's records other than sales.
#include <algorithm>
#include <optional>
#include <vector>

#include "services/reports/report_date_time.hpp"
#include "services/reports/report_numbers.hpp"
#include "services/reports/report_shop_time.hpp"
#include "services/reports/shop_reports.hpp"

namespace tamberlo {
namespace {

std::string_view optionalText(const std::optional<std::string>& text) {
  return text ? std::string_view(*text) : std::string_view();
}
ReportCell recordFigure(double value) { return ReportCell(value); }
ReportCell recordCount(int64_t value) { return ReportCell(value); }
ReportCell recordBalance(int64_t points) { return recordCount(points); }
ReportCell recordBalance(double credit) { return recordFigure(credit); }

std::string shopDateText(const DateTime& instant) { return ReportPeriod::dateLabel(reportShopDay(instant)); }

}  // namespace

ShopReportTable ShopReports::memberBalances() const {
  ShopReportTable table{
      .header = {"ชื่อสมาชิก", "เบอร์สมาชิก", "แต้มคงเหลือปัจจุบัน", "เงินเซนต์คงเหลือปัจจุบัน", "วันที่สมัคร"},
      .note = "ยอดสมาชิกเป็นข้อมูลปัจจุบัน ไม่ใช่ยอดย้อนหลัง ดูการเปลี่ยนแปลงตามวันที่ที่รายงานประวัติแต้ม/เงินเซนต์",
  };
  for (const Member& member : reportRecords(inputs_.members)) {
    if (!owns(member.storeId)) continue;
    table.rows.add(inputText(member.name ? std::string_view(*member.name) : std::string_view("สมาชิก")),
                   inputText(member.phone), recordCount(member.points), recordFigure(member.creditBalance),
                   table.text(member.createdAt ? shopDateText(*member.createdAt) : ""));
  }
  return table;
}

ShopReportTable ShopReports::expiry() const {
  std::vector<const Product*> expiring;
  for (const Product& product : reportRecords(inputs_.products)) {
    if (owns(product.storeId) && product.expiresAt && inputs_.period.contains(*product.expiresAt)) {
      expiring.push_back(&product);
    }
  }
  std::stable_sort(expiring.begin(), expiring.end(), [](const Product* a, const Product* b) {
    return a->expiresAt->microsecondsSinceEpoch() < b->expiresAt->microsecondsSinceEpoch();
  });
  ShopReportTable table{
      .header = {"วันหมดอายุ", "สินค้า", "หน่วย", "คงเหลือปัจจุบัน", "ต้นทุนต่อหน่วย", "มูลค่าคงเหลือ"},
      .note = "กรองตามวันหมดอายุที่ตั้งไว้ในสินค้า คงเหลือเป็นยอดปัจจุบัน เลือกวันอนาคตได้",
  };
  for (const Product* product : expiring) {
    const double onHand = currentStock(*product);
    table.rows.add(table.text(reportRawDate(*product->expiresAt)), inputText(product->name), inputText(product->unit),
                   recordFigure(onHand), recordFigure(product->cost), recordFigure(fix2(onHand * product->cost)));
  }
  return table;
}

template <class Event>
ShopReportTable ShopReports::balanceHistory(const ReportRecords<Event>& events) const {
  ShopReportTable table{.header = {"วันที่และเวลา", "สมาชิก", "เบอร์สมาชิก", "ก่อน", "หลัง", "เปลี่ยนแปลง", "เหตุผล", "พนักงาน"}};
  for (const Event& event : reportRecords(events)) {
    if (!owns(event.storeId) || !inputs_.period.contains(event.createdAt)) continue;
    const Member* known = member(event.memberId);
    const bool named = known && known->name && !known->name->empty();
    table.rows.add(table.text(reportDateTime(event.createdAt)), inputText(named ? *known->name : event.memberId),
                   inputText(known ? std::string_view(known->phone) : std::string_view()), recordBalance(event.before),
                   recordBalance(event.after), recordBalance(event.after - event.before),
                   inputText(optionalText(event.reason)), inputText(optionalText(event.staffName)));
  }
  return table;
}

template ShopReportTable ShopReports::balanceHistory(const ReportRecords<MemberPointsEvent>&) const;
template ShopReportTable ShopReports::balanceHistory(const ReportRecords<MemberCreditEvent>&) const;

ShopReportTable ShopReports::expenses() const {
  ShopReportTable table{.header = {"วันที่จ่าย", "รายการ", "หมวดหมู่", "จำนวนเงิน", "ชำระโดย", "ผู้บันทึก", "หมายเหตุ"}};
  for (const ShopExpense& expense : reportRecords(inputs_.expenses)) {
    if (!owns(expense.storeId) || !inputs_.period.contains(expense.spentAt)) continue;
    table.rows.add(table.text(shopDateText(expense.spentAt)), inputText(expense.title),
                   inputText(thaiLabel(expense.category)), recordFigure(expense.amount),
                   inputText(thaiLabel(expense.payMethod)), inputText(expense.actor), inputText(expense.note));
  }
  return table;
}

ShopReportTable ShopReports::purchaseTax() const {
  ShopReportTable table{
      .header = {"วันที่ใบกำกับ", "ผู้ขาย", "เลขผู้เสียภาษี", "เลขใบกำกับ", "ก่อน VAT", "VAT", "ไม่มี VAT", "รวม", "ประเภท"}};
  for (const PurchaseTaxEntry& entry : reportRecords(inputs_.purchaseTax)) {
    if (!owns(entry.storeId) || !inputs_.period.contains(entry.invoiceDate)) continue;
    table.rows.add(table.text(shopDateText(entry.invoiceDate)), inputText(entry.supplierName),
                   inputText(entry.supplierTaxId), inputText(entry.invoiceNo), recordFigure(entry.amountExVat),
                   recordFigure(entry.vatAmount), recordFigure(entry.amountNonVat),
                   recordFigure(entry.amountExVat + entry.vatAmount + entry.amountNonVat),
                   inputText(entry.isCreditNote ? "ใบลดหนี้" : "ใบกำกับ"));
  }
  return table;
}

ShopReportTable ShopReports::shifts() const {
  ShopReportTable table{
      .header = {"เปิดกะ", "ปิดกะ", "พนักงาน", "เงินเปิดกะ", "ยอดขายทั้งกะ", "เงินสดขายทั้งกะ", "ใส่เงิน", "เบิกออก", "เงินควรมี",
                 "เงินนับจริง", "ผลต่าง", "สถานะ"},
      .note = "เลือกตามวันเปิดกะ ยอดกะปิดเป็นยอดทั้งกะ กะเปิดยังไม่มีสรุปยอดปิด",
  };
  for (const CashShift& shift : reportRecords(inputs_.shifts)) {
    if (!owns(shift.storeId) || !inputs_.period.contains(shift.openedAt)) continue;
    const bool closed = shift.closedAt.has_value();
    const bool counted = shift.closingCashCounted.has_value();
    const auto whenClosed = [closed](double value) { return closed ? recordFigure(value) : ReportCell(); };
    table.rows.add(table.text(reportDateTime(shift.openedAt)),
                   closed ? table.text(reportDateTime(*shift.closedAt)) : ReportCell(), inputText(shift.openedByName),
                   recordFigure(shift.openingCash), whenClosed(shift.salesTotal), whenClosed(shift.cashSales),
                   recordFigure(shift.cashInTotal()), recordFigure(shift.cashOutTotal()),
                   whenClosed(shift.expectedCash()), counted ? recordFigure(*shift.closingCashCounted) : ReportCell(),
                   counted ? recordFigure(*shift.closingCashCounted - shift.expectedCash()) : ReportCell(),
                   inputText(closed ? "ปิดแล้ว" : "เปิดอยู่"));
  }
  return table;
}

ShopReportTable ShopReports::cashMoves() const {
  ShopReportTable table{.header = {"วันที่และเวลา", "กะ", "ใส่/เบิก", "จำนวน", "พนักงาน", "หมายเหตุ"}};
  for (const CashShift& shift : reportRecords(inputs_.shifts)) {
    if (!owns(shift.storeId)) continue;
    for (const CashMove& move : shift.cashMoves) {
      if (!inputs_.period.contains(move.at)) continue;
      table.rows.add(table.text(reportDateTime(move.at)), inputText(shift.id),
                     inputText(move.kind == CashMoveKind::cashOut ? "เบิกออก" : "ใส่เข้า"), recordFigure(move.amount),
                     inputText(move.staffName), inputText(move.note));
    }
  }
  return table;
}

ShopReportTable ShopReports::withdrawals() const {
  ShopReportTable table{.header = {"วันที่และเวลา", "สินค้า", "จำนวน", "หน่วย", "ต้นทุน", "เหตุผล", "ผู้บันทึก", "หมายเหตุ"}};
  for (const StockWithdraw& withdraw : reportRecords(inputs_.withdrawals)) {
    if (!owns(withdraw.storeId) || !inputs_.period.contains(withdraw.createdAt)) continue;
    for (const StockWithdrawLine& line : withdraw.lines) {
      table.rows.add(table.text(reportDateTime(withdraw.createdAt)), inputText(line.productName),
                     recordFigure(line.qty), inputText(line.unit), recordFigure(line.unitCost * line.qty),
                     inputText(thaiLabel(withdraw.reason)), inputText(withdraw.actor), inputText(withdraw.note));
    }
  }
  return table;
}

ShopReportTable ShopReports::stock() const {
  // Sold quantities by the position of the product the lines name; none
  // is kept for a product the shop does not have, as no row shows it.
  std::vector<std::optional<double>> sold(reportRecords(inputs_.products).size());
  for (size_t at = 0; at < active().size(); ++at) {
    const std::vector<CartLine>& lines = active()[at]->lines;
    const Product* const* known = lineProducts(at);
    for (size_t l = 0; l < lines.size(); ++l) {
      if (!known[l] || lines[l].isShopService()) continue;
      std::optional<double>& of = sold[productIndex(*known[l])];
      of = of.value_or(0) + lines[l].qty;
    }
  }
  std::vector<const Product*> tracked;
  for (const Product& product : reportRecords(inputs_.products)) {
    if (owns(product.storeId) && product.trackStock) tracked.push_back(&product);
  }
  std::stable_sort(tracked.begin(), tracked.end(),
                   [](const Product* a, const Product* b) { return a->name < b->name; });
  ShopReportTable table{
      .header = {"สินค้า", "หมวดหมู่", "หน่วย", "คงเหลือปัจจุบัน", "ขายในช่วงวันที่", "ต้นทุนต่อหน่วย", "มูลค่าคงเหลือ", "วันหมดอายุ"},
      .note =
          "คงเหลือและมูลค่าเป็นข้อมูลปัจจุบัน ไม่ใช่ยอดย้อนหลัง ช่วงวันที่ใช้เฉพาะจำนวนขาย "
          "ยังไม่มีประวัติรับเข้า/ปรับสต็อกครบสำหรับคำนวณยอดย้อนหลัง",
  };
  table.rows.reserve(tracked.size(), table.header.size());
  for (const Product* product : tracked) {
    const double onHand = currentStock(*product);
    // A duplicate id shares what was sold of the record that won the id.
    const std::optional<double>& soldOf = sold[productIndex(productHolding(*product))];
    table.rows.add(inputText(product->name), inputText(optionalText(product->categoryName)), inputText(product->unit),
                   recordFigure(onHand), soldOf ? recordFigure(*soldOf) : recordCount(0), recordFigure(product->cost),
                   recordFigure(fix2(onHand * product->cost)),
                   table.text(product->expiresAt ? reportRawDate(*product->expiresAt) : ""));
  }
  return table;
}

ShopReportTable ShopReports::afterSales() const {
  ShopReportTable table{
      .header = {"วันที่เปิดเรื่อง", "ลูกค้า", "เบอร์โทร", "สินค้า", "ใบเสร็จ", "ประเภท", "สถานะปัจจุบัน", "รายละเอียด", "ผู้บันทึก"},
      .note = "กรองตามวันเปิดเรื่อง สถานะเป็นสถานะปัจจุบัน ไม่ใช่ยอดคืนเงิน",
  };
  for (const AfterSalesTicket& ticket : reportRecords(inputs_.afterSalesCases)) {
    if (!owns(ticket.storeId) || !inputs_.period.contains(ticket.createdAt)) continue;
    table.rows.add(table.text(reportDateTime(ticket.createdAt)), inputText(ticket.customerName),
                   inputText(ticket.customerPhone), inputText(ticket.productName), inputText(ticket.receiptNo),
                   inputText(thaiLabel(ticket.type)), inputText(thaiLabel(ticket.status)), inputText(ticket.detail),
                   inputText(ticket.actor));
  }
  return table;
}

}  // namespace tamberlo
