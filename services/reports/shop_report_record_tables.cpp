// The report tables built from the shop's records other than sales.
#include <algorithm>
#include <unordered_map>

#include "services/reports/report_date_time.hpp"
#include "services/reports/report_numbers.hpp"
#include "services/reports/report_shop_time.hpp"
#include "services/reports/shop_reports.hpp"

namespace tamberlo {
namespace {

ReportCell recordText(std::string text) { return ReportCell(std::move(text)); }
ReportCell recordOptionalText(const std::optional<std::string>& text) { return ReportCell(text.value_or("")); }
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
    table.rows.push_back(reportRow(recordText(member.name.value_or("สมาชิก")), recordText(member.phone),
                                   recordCount(member.points), recordFigure(member.creditBalance),
                                   recordText(member.createdAt ? shopDateText(*member.createdAt) : "")));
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
    table.rows.push_back(reportRow(recordText(reportRawDate(*product->expiresAt)), recordText(product->name),
                                   recordText(product->unit), recordFigure(onHand), recordFigure(product->cost),
                                   recordFigure(fix2(onHand * product->cost))));
  }
  return table;
}

template <class Event>
ShopReportTable ShopReports::balanceHistory(const ReportRecords<Event>& events) const {
  ShopReportTable table{
      .header = {"วันที่และเวลา", "สมาชิก", "เบอร์สมาชิก", "ก่อน", "หลัง", "เปลี่ยนแปลง", "เหตุผล", "พนักงาน"}};
  for (const Event& event : reportRecords(events)) {
    if (!owns(event.storeId) || !inputs_.period.contains(event.createdAt)) continue;
    const Member* known = member(event.memberId);
    const bool named = known && known->name && !known->name->empty();
    table.rows.push_back(reportRow(recordText(reportDateTime(event.createdAt)), recordText(named ? *known->name : event.memberId),
                                   recordText(known ? known->phone : ""), recordBalance(event.before),
                                   recordBalance(event.after), recordBalance(event.after - event.before),
                                   recordOptionalText(event.reason), recordOptionalText(event.staffName)));
  }
  return table;
}

template ShopReportTable ShopReports::balanceHistory(const ReportRecords<MemberPointsEvent>&) const;
template ShopReportTable ShopReports::balanceHistory(const ReportRecords<MemberCreditEvent>&) const;

ShopReportTable ShopReports::expenses() const {
  ShopReportTable table{
      .header = {"วันที่จ่าย", "รายการ", "หมวดหมู่", "จำนวนเงิน", "ชำระโดย", "ผู้บันทึก", "หมายเหตุ"}};
  for (const ShopExpense& expense : reportRecords(inputs_.expenses)) {
    if (!owns(expense.storeId) || !inputs_.period.contains(expense.spentAt)) continue;
    table.rows.push_back(reportRow(recordText(shopDateText(expense.spentAt)), recordText(expense.title),
                                   recordText(thaiLabel(expense.category)), recordFigure(expense.amount),
                                   recordText(thaiLabel(expense.payMethod)), recordText(expense.actor),
                                   recordText(expense.note)));
  }
  return table;
}

ShopReportTable ShopReports::purchaseTax() const {
  ShopReportTable table{.header = {"วันที่ใบกำกับ", "ผู้ขาย", "เลขผู้เสียภาษี", "เลขใบกำกับ", "ก่อน VAT", "VAT",
                                   "ไม่มี VAT", "รวม", "ประเภท"}};
  for (const PurchaseTaxEntry& entry : reportRecords(inputs_.purchaseTax)) {
    if (!owns(entry.storeId) || !inputs_.period.contains(entry.invoiceDate)) continue;
    table.rows.push_back(reportRow(recordText(shopDateText(entry.invoiceDate)), recordText(entry.supplierName),
                                   recordText(entry.supplierTaxId), recordText(entry.invoiceNo),
                                   recordFigure(entry.amountExVat), recordFigure(entry.vatAmount),
                                   recordFigure(entry.amountNonVat),
                                   recordFigure(entry.amountExVat + entry.vatAmount + entry.amountNonVat),
                                   recordText(entry.isCreditNote ? "ใบลดหนี้" : "ใบกำกับ")));
  }
  return table;
}

ShopReportTable ShopReports::shifts() const {
  ShopReportTable table{
      .header = {"เปิดกะ", "ปิดกะ", "พนักงาน", "เงินเปิดกะ", "ยอดขายทั้งกะ", "เงินสดขายทั้งกะ", "ใส่เงิน", "เบิกออก",
                 "เงินควรมี", "เงินนับจริง", "ผลต่าง", "สถานะ"},
      .note = "เลือกตามวันเปิดกะ ยอดกะปิดเป็นยอดทั้งกะ กะเปิดยังไม่มีสรุปยอดปิด",
  };
  for (const CashShift& shift : reportRecords(inputs_.shifts)) {
    if (!owns(shift.storeId) || !inputs_.period.contains(shift.openedAt)) continue;
    const bool closed = shift.closedAt.has_value();
    const bool counted = shift.closingCashCounted.has_value();
    const auto whenClosed = [closed](double value) { return closed ? recordFigure(value) : ReportCell(); };
    table.rows.push_back(reportRow(recordText(reportDateTime(shift.openedAt)),
                                   closed ? recordText(reportDateTime(*shift.closedAt)) : ReportCell(),
                                   recordText(shift.openedByName), recordFigure(shift.openingCash),
                                   whenClosed(shift.salesTotal), whenClosed(shift.cashSales),
                                   recordFigure(shift.cashInTotal()), recordFigure(shift.cashOutTotal()),
                                   whenClosed(shift.expectedCash()),
                                   counted ? recordFigure(*shift.closingCashCounted) : ReportCell(),
                                   counted ? recordFigure(*shift.closingCashCounted - shift.expectedCash()) : ReportCell(),
                                   recordText(closed ? "ปิดแล้ว" : "เปิดอยู่")));
  }
  return table;
}

ShopReportTable ShopReports::cashMoves() const {
  ShopReportTable table{.header = {"วันที่และเวลา", "กะ", "ใส่/เบิก", "จำนวน", "พนักงาน", "หมายเหตุ"}};
  for (const CashShift& shift : reportRecords(inputs_.shifts)) {
    if (!owns(shift.storeId)) continue;
    for (const CashMove& move : shift.cashMoves) {
      if (!inputs_.period.contains(move.at)) continue;
      table.rows.push_back(reportRow(recordText(reportDateTime(move.at)), recordText(shift.id),
                                     recordText(move.kind == CashMoveKind::cashOut ? "เบิกออก" : "ใส่เข้า"),
                                     recordFigure(move.amount), recordText(move.staffName), recordText(move.note)));
    }
  }
  return table;
}

ShopReportTable ShopReports::withdrawals() const {
  ShopReportTable table{
      .header = {"วันที่และเวลา", "สินค้า", "จำนวน", "หน่วย", "ต้นทุน", "เหตุผล", "ผู้บันทึก", "หมายเหตุ"}};
  for (const StockWithdraw& withdraw : reportRecords(inputs_.withdrawals)) {
    if (!owns(withdraw.storeId) || !inputs_.period.contains(withdraw.createdAt)) continue;
    for (const StockWithdrawLine& line : withdraw.lines) {
      table.rows.push_back(reportRow(recordText(reportDateTime(withdraw.createdAt)), recordText(line.productName),
                                     recordFigure(line.qty), recordText(line.unit), recordFigure(line.unitCost * line.qty),
                                     recordText(thaiLabel(withdraw.reason)), recordText(withdraw.actor),
                                     recordText(withdraw.note)));
    }
  }
  return table;
}

ShopReportTable ShopReports::stock() const {
  std::unordered_map<std::string, double> sold;
  for (const SaleRow& row : active()) {
    for (const CartLine& line : row->lines) {
      if (!line.isShopService()) sold[line.productId] += line.qty;
    }
  }
  std::vector<const Product*> tracked;
  for (const Product& product : reportRecords(inputs_.products)) {
    if (owns(product.storeId) && product.trackStock) tracked.push_back(&product);
  }
  std::stable_sort(tracked.begin(), tracked.end(),
                   [](const Product* a, const Product* b) { return a->name < b->name; });
  ShopReportTable table{
      .header = {"สินค้า", "หมวดหมู่", "หน่วย", "คงเหลือปัจจุบัน", "ขายในช่วงวันที่", "ต้นทุนต่อหน่วย", "มูลค่าคงเหลือ",
                 "วันหมดอายุ"},
      .note = "คงเหลือและมูลค่าเป็นข้อมูลปัจจุบัน ไม่ใช่ยอดย้อนหลัง ช่วงวันที่ใช้เฉพาะจำนวนขาย "
              "ยังไม่มีประวัติรับเข้า/ปรับสต็อกครบสำหรับคำนวณยอดย้อนหลัง",
  };
  table.rows.reserve(tracked.size());
  for (const Product* product : tracked) {
    const double onHand = currentStock(*product);
    const auto soldIt = sold.find(product->id);
    table.rows.push_back(reportRow(recordText(product->name), recordOptionalText(product->categoryName), recordText(product->unit),
                                   recordFigure(onHand),
                                   soldIt == sold.end() ? recordCount(0) : recordFigure(soldIt->second),
                                   recordFigure(product->cost), recordFigure(fix2(onHand * product->cost)),
                                   recordText(product->expiresAt ? reportRawDate(*product->expiresAt) : "")));
  }
  return table;
}

ShopReportTable ShopReports::afterSales() const {
  ShopReportTable table{
      .header = {"วันที่เปิดเรื่อง", "ลูกค้า", "เบอร์โทร", "สินค้า", "ใบเสร็จ", "ประเภท", "สถานะปัจจุบัน", "รายละเอียด",
                 "ผู้บันทึก"},
      .note = "กรองตามวันเปิดเรื่อง สถานะเป็นสถานะปัจจุบัน ไม่ใช่ยอดคืนเงิน",
  };
  for (const AfterSalesTicket& ticket : reportRecords(inputs_.afterSalesCases)) {
    if (!owns(ticket.storeId) || !inputs_.period.contains(ticket.createdAt)) continue;
    table.rows.push_back(reportRow(recordText(reportDateTime(ticket.createdAt)), recordText(ticket.customerName),
                                   recordText(ticket.customerPhone), recordText(ticket.productName),
                                   recordText(ticket.receiptNo), recordText(thaiLabel(ticket.type)),
                                   recordText(thaiLabel(ticket.status)), recordText(ticket.detail), recordText(ticket.actor)));
  }
  return table;
}

}  // namespace tamberlo
