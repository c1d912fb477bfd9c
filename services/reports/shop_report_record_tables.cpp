/*
 * Builds the report tables that list shop records: members, expiring products, balance changes,
 * expenses, purchase tax, shifts, cash moves, withdrawals, stock and after-sales cases. The
 * builders walk lists from reports.inputs(), drop records that owns() rejects, and add cells by
 * position in the order of the header. Which date is held against the period differs by table, and
 * member balances and stock rows are not filtered by it. Text already in the inputs is referred
 * to, while text made here, such as a formatted date, goes through table.text because the
 * temporary string is gone after the statement.
 */
#include "services/reports/shop_report_record_tables.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "services/reports/report_date_time.hpp"
#include "services/reports/report_numbers.hpp"
#include "services/reports/report_shop_time.hpp"
#include "services/reports/shop_reports.hpp"

namespace tamberlo {
namespace {

// A missing text becomes an empty view. The view points into the optional, so that must outlive
// the cell made from it.
std::string_view optionalText(const std::optional<std::string>& text) {
  return text ? std::string_view(*text) : std::string_view();
}
ReportCell recordFigure(double value) { return ReportCell(value); }
ReportCell recordCount(int64_t value) { return ReportCell(value); }
// The two overloads let balanceHistoryTable serve both kinds of event: int64_t points become a
// count and double credit a figure. A plain int argument would be ambiguous between them.
ReportCell recordBalance(int64_t points) { return recordCount(points); }
ReportCell recordBalance(double credit) { return recordFigure(credit); }

std::string shopDateText(const DateTime& instant) { return ReportPeriod::dateLabel(reportShopDay(instant)); }

// A cell showing a text of the inputs (or a constant) without a copy: the
// built table keeps the inputs' lists.
ReportCell recordInputText(std::string_view text) { return ReportCell::referring(text); }

}  // namespace

// Lists the shop's members whatever the period, since the balances are those held now.
ShopReportTable memberBalancesTable(const ShopReports& reports) {
  ShopReportTable table{
      .header = {"ชื่อสมาชิก", "เบอร์สมาชิก", "แต้มคงเหลือปัจจุบัน", "เงินเซนต์คงเหลือปัจจุบัน", "วันที่สมัคร"},
      .note = "ยอดสมาชิกเป็นข้อมูลปัจจุบัน ไม่ใช่ยอดย้อนหลัง ดูการเปลี่ยนแปลงตามวันที่ที่รายงานประวัติแต้ม/เงินเซนต์",
  };
  for (const Member& member : reportRecords(reports.inputs().members)) {
    if (!reports.owns(member.storeId)) continue;
    // Both branches are made string views on purpose: mixing the string with the literal would
    // create a temporary string, and the cell would refer to it after its end. Only a missing name
    // gets the fallback; an empty one stays empty.
    table.rows.add(recordInputText(member.name ? std::string_view(*member.name) : std::string_view("สมาชิก")),
                   recordInputText(member.phone), recordCount(member.points), recordFigure(member.creditBalance),
                   table.text(member.createdAt ? shopDateText(*member.createdAt) : ""));
  }
  return table;
}

// Collects pointers to the matching products first, so that sorting leaves the inputs' list
// untouched.
ShopReportTable expiryTable(const ShopReports& reports) {
  std::vector<const Product*> expiring;
  for (const Product& product : reportRecords(reports.inputs().products)) {
    if (reports.owns(product.storeId) && product.expiresAt && reports.inputs().period.contains(*product.expiresAt)) {
      expiring.push_back(&product);
    }
  }
  // Earliest expiry first; products expiring at the same instant keep their input order.
  std::stable_sort(expiring.begin(), expiring.end(), [](const Product* a, const Product* b) {
    return a->expiresAt->microsecondsSinceEpoch() < b->expiresAt->microsecondsSinceEpoch();
  });
  ShopReportTable table{
      .header = {"วันหมดอายุ", "สินค้า", "หน่วย", "คงเหลือปัจจุบัน", "ต้นทุนต่อหน่วย", "มูลค่าคงเหลือ"},
      .note = "กรองตามวันหมดอายุที่ตั้งไว้ในสินค้า คงเหลือเป็นยอดปัจจุบัน เลือกวันอนาคตได้",
  };
  for (const Product* product : expiring) {
    const double onHand = reports.currentStock(*product);
    table.rows.add(table.text(reportRawDate(*product->expiresAt)), recordInputText(product->name),
                   recordInputText(product->unit), recordFigure(onHand), recordFigure(product->cost),
                   recordFigure(fix2(onHand * product->cost)));
  }
  return table;
}

namespace {

// One body for points and credit events, which need the same field names; the type of before and
// after picks the recordBalance overload.
template <class Event>
ShopReportTable balanceHistoryTable(const ShopReports& reports, const ReportRecords<Event>& events) {
  ShopReportTable table{.header = {"วันที่และเวลา", "สมาชิก", "เบอร์สมาชิก", "ก่อน", "หลัง", "เปลี่ยนแปลง", "เหตุผล", "พนักงาน"}};
  for (const Event& event : reportRecords(events)) {
    if (!reports.owns(event.storeId) || !reports.inputs().period.contains(event.createdAt)) continue;
    const Member* known = reports.member(event.memberId);
    // A member who is unknown, unnamed or has an empty name is shown by the event's member id, so
    // the row can still be traced.
    const bool named = known && known->name && !known->name->empty();
    table.rows.add(table.text(reportDateTime(event.createdAt)), recordInputText(named ? *known->name : event.memberId),
                   recordInputText(known ? std::string_view(known->phone) : std::string_view()),
                   recordBalance(event.before), recordBalance(event.after), recordBalance(event.after - event.before),
                   recordInputText(optionalText(event.reason)), recordInputText(optionalText(event.staffName)));
  }
  return table;
}
}  // namespace

ShopReportTable pointsHistoryTable(const ShopReports& reports) {
  return balanceHistoryTable(reports, reports.inputs().pointsEvents);
}

ShopReportTable creditHistoryTable(const ShopReports& reports) {
  return balanceHistoryTable(reports, reports.inputs().creditEvents);
}

// The payment day both selects the expense and fills the first column.
ShopReportTable expensesTable(const ShopReports& reports) {
  ShopReportTable table{.header = {"วันที่จ่าย", "รายการ", "หมวดหมู่", "จำนวนเงิน", "ชำระโดย", "ผู้บันทึก", "หมายเหตุ"}};
  for (const ShopExpense& expense : reportRecords(reports.inputs().expenses)) {
    if (!reports.owns(expense.storeId) || !reports.inputs().period.contains(expense.spentAt)) continue;
    table.rows.add(table.text(shopDateText(expense.spentAt)), recordInputText(expense.title),
                   recordInputText(thaiLabel(expense.category)), recordFigure(expense.amount),
                   recordInputText(thaiLabel(expense.payMethod)), recordInputText(expense.actor),
                   recordInputText(expense.note));
  }
  return table;
}

// The total adds the amount before VAT, the VAT and the amount without VAT: 100, 7 and 20 give
// 127. A credit note keeps its amounts as stored, without a change of sign; only the last column
// tells it apart.
ShopReportTable purchaseTaxTable(const ShopReports& reports) {
  ShopReportTable table{
      .header = {"วันที่ใบกำกับ", "ผู้ขาย", "เลขผู้เสียภาษี", "เลขใบกำกับ", "ก่อน VAT", "VAT", "ไม่มี VAT", "รวม", "ประเภท"}};
  for (const PurchaseTaxEntry& entry : reportRecords(reports.inputs().purchaseTax)) {
    if (!reports.owns(entry.storeId) || !reports.inputs().period.contains(entry.invoiceDate)) continue;
    table.rows.add(table.text(shopDateText(entry.invoiceDate)), recordInputText(entry.supplierName),
                   recordInputText(entry.supplierTaxId), recordInputText(entry.invoiceNo),
                   recordFigure(entry.amountExVat), recordFigure(entry.vatAmount), recordFigure(entry.amountNonVat),
                   recordFigure(entry.amountExVat + entry.vatAmount + entry.amountNonVat),
                   recordInputText(entry.isCreditNote ? "ใบลดหนี้" : "ใบกำกับ"));
  }
  return table;
}

// A shift belongs to the period by its opening time alone, so one opened on the last day and
// closed after it is listed with its whole figures.
ShopReportTable shiftsTable(const ShopReports& reports) {
  ShopReportTable table{
      .header = {"เปิดกะ", "ปิดกะ", "พนักงาน", "เงินเปิดกะ", "ยอดขายทั้งกะ", "เงินสดขายทั้งกะ", "ใส่เงิน", "เบิกออก", "เงินควรมี",
                 "เงินนับจริง", "ผลต่าง", "สถานะ"},
      .note = "เลือกตามวันเปิดกะ ยอดกะปิดเป็นยอดทั้งกะ กะเปิดยังไม่มีสรุปยอดปิด",
  };
  for (const CashShift& shift : reportRecords(reports.inputs().shifts)) {
    if (!reports.owns(shift.storeId) || !reports.inputs().period.contains(shift.openedAt)) continue;
    const bool closed = shift.closedAt.has_value();
    // Tested apart from closed, because the counted cash and the difference depend on the count
    // and not on the closing time.
    const bool counted = shift.closingCashCounted.has_value();
    // Leaves the cell blank while the shift is open, so unfinished totals don't read as final. The
    // value is worked out before the call either way. Cash put in and taken out don't pass through
    // here and show for open shifts too.
    const auto whenClosed = [closed](double value) { return closed ? recordFigure(value) : ReportCell(); };
    table.rows.add(table.text(reportDateTime(shift.openedAt)),
                   closed ? table.text(reportDateTime(*shift.closedAt)) : ReportCell(),
                   recordInputText(shift.openedByName), recordFigure(shift.openingCash), whenClosed(shift.salesTotal),
                   whenClosed(shift.cashSales), recordFigure(shift.cashInTotal()), recordFigure(shift.cashOutTotal()),
                   whenClosed(shift.expectedCash()), counted ? recordFigure(*shift.closingCashCounted) : ReportCell(),
                   counted ? recordFigure(*shift.closingCashCounted - shift.expectedCash()) : ReportCell(),
                   recordInputText(closed ? "ปิดแล้ว" : "เปิดอยู่"));
  }
  return table;
}

// The period is held against the time of each move, not the opening of the shift: a shift opened
// before the period still gives the moves made within it.
ShopReportTable cashMovesTable(const ShopReports& reports) {
  ShopReportTable table{.header = {"วันที่และเวลา", "กะ", "ใส่/เบิก", "จำนวน", "พนักงาน", "หมายเหตุ"}};
  for (const CashShift& shift : reportRecords(reports.inputs().shifts)) {
    if (!reports.owns(shift.storeId)) continue;
    for (const CashMove& move : shift.cashMoves) {
      if (!reports.inputs().period.contains(move.at)) continue;
      table.rows.add(table.text(reportDateTime(move.at)), recordInputText(shift.id),
                     recordInputText(move.kind == CashMoveKind::cashOut ? "เบิกออก" : "ใส่เข้า"),
                     recordFigure(move.amount), recordInputText(move.staffName), recordInputText(move.note));
    }
  }
  return table;
}

// One row per withdrawn line, repeating the time, reason, actor and note of its withdrawal; a
// withdrawal without lines gives no row. The cost is unit cost times quantity, so 4 at 12.5 shows
// 50.
ShopReportTable withdrawalsTable(const ShopReports& reports) {
  ShopReportTable table{.header = {"วันที่และเวลา", "สินค้า", "จำนวน", "หน่วย", "ต้นทุน", "เหตุผล", "ผู้บันทึก", "หมายเหตุ"}};
  for (const StockWithdraw& withdraw : reportRecords(reports.inputs().withdrawals)) {
    if (!reports.owns(withdraw.storeId) || !reports.inputs().period.contains(withdraw.createdAt)) continue;
    for (const StockWithdrawLine& line : withdraw.lines) {
      table.rows.add(table.text(reportDateTime(withdraw.createdAt)), recordInputText(line.productName),
                     recordFigure(line.qty), recordInputText(line.unit), recordFigure(line.unitCost * line.qty),
                     recordInputText(thaiLabel(withdraw.reason)), recordInputText(withdraw.actor),
                     recordInputText(withdraw.note));
    }
  }
  return table;
}

// Works in two passes: it adds up sold quantities over the active sales, then writes a row per
// stock-tracked product of the shop. The sold figure covers just the sales in active(), while
// stock, cost and value are current.
ShopReportTable stockTable(const ShopReports& reports) {
  // Sold quantities by the position of the product the lines name; none
  // is kept for a product the shop does not have, as no row shows it.
  std::vector<std::optional<double>> sold(reportRecords(reports.inputs().products).size());
  for (size_t at = 0; at < reports.active().size(); ++at) {
    const std::vector<CartLine>& lines = reports.active()[at]->lines;
    // Runs parallel to lines: entry l is the product that line l names, or null when there is
    // none.
    const Product* const* known = reports.lineProducts(at);
    for (size_t l = 0; l < lines.size(); ++l) {
      if (!known[l] || lines[l].isShopService()) continue;
      std::optional<double>& of = sold[reports.productIndex(*known[l])];
      // An empty entry means no line named the product, which is kept apart from a sum of 0. Lines
      // of 2 and 1.5 leave 3.5.
      of = of.value_or(0) + lines[l].qty;
    }
  }
  std::vector<const Product*> tracked;
  for (const Product& product : reportRecords(reports.inputs().products)) {
    if (reports.owns(product.storeId) && product.trackStock) tracked.push_back(&product);
  }
  // Names compare as plain strings, not in Thai dictionary order; equal names keep their input
  // order.
  std::stable_sort(tracked.begin(), tracked.end(),
                   [](const Product* a, const Product* b) { return a->name < b->name; });
  ShopReportTable table{
      .header = {"สินค้า", "หมวดหมู่", "หน่วย", "คงเหลือปัจจุบัน", "ขายในช่วงวันที่", "ต้นทุนต่อหน่วย", "มูลค่าคงเหลือ", "วันหมดอายุ"},
      .note =
          "คงเหลือและมูลค่าเป็นข้อมูลปัจจุบัน ไม่ใช่ยอดย้อนหลัง ช่วงวันที่ใช้เฉพาะจำนวนขาย "
          "ยังไม่มีประวัติรับเข้า/ปรับสต็อกครบสำหรับคำนวณยอดย้อนหลัง",
  };
  // Takes the column count from the header, so the header must be filled in before this.
  table.rows.reserve(tracked.size(), table.header.size());
  for (const Product* product : tracked) {
    const double onHand = reports.currentStock(*product);
    // A duplicate id shares what was sold of the record that won the id.
    const std::optional<double>& soldOf = sold[reports.productIndex(reports.productHolding(*product))];
    table.rows.add(recordInputText(product->name), recordInputText(optionalText(product->categoryName)),
                   recordInputText(product->unit), recordFigure(onHand),
                   soldOf ? recordFigure(*soldOf) : recordCount(0), recordFigure(product->cost),
                   recordFigure(fix2(onHand * product->cost)),
                   table.text(product->expiresAt ? reportRawDate(*product->expiresAt) : ""));
  }
  return table;
}

// Cases are chosen by the day they were opened but show their present status, so the same period
// can read differently when built again later.
ShopReportTable afterSalesTable(const ShopReports& reports) {
  ShopReportTable table{
      .header = {"วันที่เปิดเรื่อง", "ลูกค้า", "เบอร์โทร", "สินค้า", "ใบเสร็จ", "ประเภท", "สถานะปัจจุบัน", "รายละเอียด", "ผู้บันทึก"},
      .note = "กรองตามวันเปิดเรื่อง สถานะเป็นสถานะปัจจุบัน ไม่ใช่ยอดคืนเงิน",
  };
  for (const AfterSalesTicket& ticket : reportRecords(reports.inputs().afterSalesCases)) {
    if (!reports.owns(ticket.storeId) || !reports.inputs().period.contains(ticket.createdAt)) continue;
    table.rows.add(table.text(reportDateTime(ticket.createdAt)), recordInputText(ticket.customerName),
                   recordInputText(ticket.customerPhone), recordInputText(ticket.productName),
                   recordInputText(ticket.receiptNo), recordInputText(thaiLabel(ticket.type)),
                   recordInputText(thaiLabel(ticket.status)), recordInputText(ticket.detail),
                   recordInputText(ticket.actor));
  }
  return table;
}

}  // namespace tamberlo
