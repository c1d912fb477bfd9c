// The report tables built from sales.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "core/format/fixed_decimal.hpp"
#include "core/format/round_trip_decimal.hpp"
#include "services/reports/report_date_time.hpp"
#include "services/reports/report_numbers.hpp"
#include "services/reports/report_payments.hpp"
#include "services/reports/report_shop_time.hpp"
#include "services/reports/shop_reports.hpp"

namespace tamberlo {
namespace {

// Below this a goods net counts as zero.
constexpr double kGoodsNetEpsilon = 0.000000001;

// The accumulator of one group row. Sales are walked one at a time, so a
// sale is new to the group when it is not the last one that added to it.
// The texts refer to the inputs (or constants), alive for the whole build.
struct SalesGroup {
  std::string_view label;
  // The unit in the product table and the phone in the member table; it stays empty in the other
  // groupings.
  std::string_view second;
  double quantity = 0;
  double amount = 0;
  // The cost of goods in productGroups, the service total in staff and members. Payments leaves it
  // at zero.
  double secondAmount = 0;
  int64_t receiptCount = 0;
  const Sale* lastSale = nullptr;

  // A bill with three lines in one group calls this three times and raises receiptCount by one.
  // Sales must not interleave: the order A, B, A would count A twice.
  void addSale(const Sale& sale) {
    if (lastSale == &sale) return;
    lastSale = &sale;
    ++receiptCount;
  }
};

// Groups in the order their keys were first met.
class SalesGroups {
 public:
  // The group of the key; `opened` says whether this call made it.
  SalesGroup& at(const std::string& key, bool* opened = nullptr) { return groups_[positionOf(key, opened)]; }
  // The position of the key's group, for a slot of the caller's to keep.
  size_t positionOf(const std::string& key, bool* opened = nullptr) {
    // A new key gets the position that emplace_back fills on the next line. For a key already met,
    // try_emplace changes nothing and the stored position comes back.
    const auto [it, made] = index_.try_emplace(key, groups_.size());
    if (made) groups_.emplace_back();
    if (opened) *opened = made;
    return it->second;
  }
  // The reference given here, by at() and by atSlot() lasts until another group is made, since
  // groups_ may then move its elements. A position stays good until sortedByAmount.
  SalesGroup& atPosition(size_t position) { return groups_[position]; }
  // The group a slot of the caller's names, made (and the slot set) when
  // the slot holds kNoGroup: a known product finds its group by position.
  static constexpr size_t kNoGroup = SIZE_MAX;
  SalesGroup& atSlot(size_t& slot, bool* opened) {
    *opened = slot == kNoGroup;
    // A group made here is not entered in index_, so the slot alone leads back to it. Calling at()
    // with an equal key would make a second group.
    if (*opened) {
      slot = groups_.size();
      groups_.emplace_back();
    }
    return groups_[slot];
  }
  // Largest amount first.
  std::vector<SalesGroup> sortedByAmount() && {
    // The sort is stable, so groups with equal amounts keep the order in which they were first
    // met. Positions held in index_ or in slots no longer fit afterwards, which is why the method
    // takes an rvalue.
    std::stable_sort(groups_.begin(), groups_.end(),
                     [](const SalesGroup& a, const SalesGroup& b) { return a.amount > b.amount; });
    return std::move(groups_);
  }

 private:
  std::unordered_map<std::string, size_t> index_;
  std::vector<SalesGroup> groups_;
};

// The view refers to the string inside the optional, so the optional must outlive whatever keeps
// the view.
std::string_view optionalText(const OptionalText& text) { return text ? std::string_view(*text) : std::string_view(); }
ReportCell reportCount(size_t count) { return ReportCell(static_cast<int64_t>(count)); }
ReportCell reportFigure(double value) { return ReportCell(value); }

// An empty text counts as absent, so callers fall back to the next source just as they do for a
// missing one.
bool hasText(const OptionalText& text) { return text && !text->empty(); }

// Appended in place: the receipts table writes one per line of every bill.
void appendReceiptLineText(std::string& text, const CartLine& line) {
  std::string quantity = roundTripDecimal(line.qty);
  // Whole quantities lose their fraction: 2.0 is written as 2, while 1.5 stays as it is.
  if (quantity.ends_with(".0")) quantity.resize(quantity.size() - 2);
  // True for an empty unit as well as one of white space alone, as both give npos; the general
  // word for a unit then takes its place.
  const bool blankUnit = line.unit.find_first_not_of(" \t\n\r\f\v") == std::string::npos;
  text.append(line.name).append(" × ").append(quantity).append(" ").append(blankUnit ? "หน่วย" : line.unit);
}

// Written into `text`, emptied first: one buffer serves every bill.
void writeReceiptLinesText(std::string& text, const Sale& sale) {
  text.clear();
  // Set only when there are no lines, so the loop below does not run and cannot add to the
  // placeholder.
  if (sale.lines.empty()) text = "ไม่มีรายละเอียดรายการในบิลนี้";
  for (const CartLine& line : sale.lines) {
    // The text is empty only before the first line, so breaks fall between lines: three lines give
    // two breaks, with none at either end.
    if (!text.empty()) text += '\n';
    appendReceiptLineText(text, line);
  }
}

// A sale without settled payments leaves the text empty; no placeholder is written as for missing
// lines.
void writeSettledPaymentsText(std::string& text, const Sale& sale) {
  text.clear();
  for (const ReportPayment& payment : reportSettledPayments(sale)) {
    if (!text.empty()) text += " / ";
    text.append(payment.label).append(" ").append(fixedDecimalText(payment.amount, 2));
  }
}

// Both the period filter and the shown cancel date in cancellations use this time, so a row's date
// agrees with the reason it was picked.
DateTime cancelInstant(const Sale& sale) { return sale.cancelledAt.value_or(sale.createdAt); }

}  // namespace

// Adds up the active sales by shop day in one pass, then writes a row for each day, newest first.
// The costs from lineCosts run parallel to the sale's lines, so one index must name the same line
// in both.
ShopReportTable ShopReports::daily() const {
  struct Day {
    size_t count = 0;
    double goods = 0, service = 0, total = 0, vat = 0, discount = 0, cost = 0;
  };
  // Ordered by date, which the reverse walk below relies on to put the newest day first.
  std::map<CivilDate, Day> days;
  for (size_t at = 0; at < active().size(); ++at) {
    const Sale& sale = *active()[at];
    const double* costs = lineCosts(at);
    // The first sale of a date makes a zeroed Day, so dates without active sales get no row.
    Day& day = days[reportShopDay(sale.createdAt)];
    ++day.count;
    day.goods += sale.retailTotal();
    day.service += sale.shopServiceTotal();
    day.total += sale.total;
    day.vat += sale.vatAmount;
    day.discount += sale.discount;
    for (size_t l = 0; l < sale.lines.size(); ++l) {
      // A line for which reversesCost is false adds no cost, although the goods total above takes
      // in the whole sale.
      if (sale.reversesCost(sale.lines[l])) day.cost += costs[l];
    }
  }
  ShopReportTable table{
      .header = {"วันที่", "รายการขาย / คืน", "ยอดสินค้า", "ยอดบริการ", "ยอดตามบิล", "VAT ตามบิล", "ส่วนลด", "ต้นทุนสินค้าโดยประมาณ",
                 "กำไรสินค้าเบื้องต้น"},
      .note = "กำไรสินค้าเบื้องต้นยังไม่หักค่าใช้จ่ายร้าน ต้นทุนที่ไม่มีในบิลใช้ต้นทุนปัจจุบันหรือเปอร์เซ็นต์ประมาณการ",
  };
  for (auto it = days.rbegin(); it != days.rend(); ++it) {
    const Day& day = it->second;
    // Sums stay unrounded until here, and profit is rounded from the raw difference. It can
    // therefore differ by a cent from the shown figures: goods 10.004 and cost 5.006 show as 10.00
    // and 5.01, but profit 4.998 shows as 5.00.
    table.rows.add(table.text(ReportPeriod::dateLabel(it->first)), reportCount(day.count),
                   reportFigure(fix2(day.goods)), reportFigure(fix2(day.service)), reportFigure(fix2(day.total)),
                   reportFigure(fix2(day.vat)), reportFigure(fix2(day.discount)), reportFigure(fix2(day.cost)),
                   reportFigure(fix2(day.goods - day.cost)));
  }
  return table;
}

ShopReportTable ShopReports::receipts() const {
  ShopReportTable table{
      .header = {"วันที่และเวลา", "เลขที่ใบเสร็จ", "รายการสินค้า / บริการ", "พนักงาน", "ชื่อสมาชิก", "เบอร์สมาชิก", "ยอดสินค้า",
                 "ยอดบริการ", "ส่วนลด", "VAT ตามบิล", "ยอดตามบิล", "ช่องทางชำระ", "รอซิงค์"},
      .note = "สินค้าและบริการตามข้อมูลที่บันทึกตอนขาย · กดรายการเพื่อดูครบทั้งบิล",
  };
  // Sets aside room for all cells at once: 1000 bills with 13 columns need 13000. The cells added
  // below must match the header in number and order.
  table.rows.reserve(active().size(), table.header.size());
  std::string lines;
  std::string paid;
  for (const SaleRow& row : active()) {
    const Sale& sale = *row;
    writeReceiptLinesText(lines, sale);
    writeSettledPaymentsText(paid, sale);
    // Texts made here go through table.text, which keeps them, because the two buffers are
    // overwritten for the next bill; texts held by the sale or by constants go through inputText.
    // Discount, VAT and total are shown as stored, without fix2. The last column asks whether the
    // bill still waits to sync, so a synced one reads no.
    table.rows.add(table.text(reportDateTime(sale.createdAt)), inputText(sale.receiptNo), table.text(lines),
                   inputText(sale.soldBy), inputText(optionalText(sale.memberName)),
                   inputText(optionalText(sale.memberPhone)), reportFigure(fix2(sale.retailTotal())),
                   reportFigure(fix2(sale.shopServiceTotal())), reportFigure(sale.discount),
                   reportFigure(sale.vatAmount), reportFigure(sale.total), table.text(paid),
                   inputText(sale.cloudSynced ? "ไม่" : "ใช่"));
  }
  return table;
}

// Serves both the category and the product table in one pass over the goods lines. Each line finds
// its group, by slot or by key, then adds its quantity, its share of the sale's retail total and
// its cost; service lines are left out.
ShopReportTable ShopReports::productGroups(bool byCategory) const {
  // Static because group labels and the finished cells refer to it after this call has returned.
  static const std::string kUnnamedCategory = "ไม่ระบุหมวดหมู่";
  SalesGroups groups;
  // A known product's group (in its first unit, or its category's), by the
  // product's position: its key is then hashed once, not on every line.
  std::vector<size_t> productGroup(reportRecords(inputs_.products).size(), SalesGroups::kNoGroup);
  std::string key;  // reused: a key made per line would allocate every time
  for (size_t at = 0; at < active().size(); ++at) {
    const Sale& sale = *active()[at];
    const Product* const* lineProduct = lineProducts(at);
    const double* costs = lineCosts(at);
    // The sum of the goods lines' own amounts, by which the sale's retail total is divided to
    // share it among them.
    double goodsNet = 0;
    for (const CartLine& line : sale.lines) {
      if (!line.isShopService()) goodsNet += line.lineAmount();
    }
    // Read once: it walks the lines again.
    const double retail = sale.retailTotal();
    for (size_t l = 0; l < sale.lines.size(); ++l) {
      const CartLine& line = sale.lines[l];
      if (line.isShopService()) continue;
      // Null when no product was found for the line; such a line has no slot and finds its group
      // by key.
      const Product* known = lineProduct[l];
      bool opened = false;
      SalesGroup* group = nullptr;
      if (byCategory) {
        size_t* slot = known ? &productGroup[productIndex(*known)] : nullptr;
        if (slot && *slot != SalesGroups::kNoGroup) {
          group = &groups.atPosition(*slot);
        } else {
          // A missing, empty or blank category name and an unknown product all end up in the one
          // unnamed category.
          const bool named = known && known->categoryName &&
                             known->categoryName->find_first_not_of(" \t\n\r\f\v") != std::string::npos;
          const std::string& label = named ? *known->categoryName : kUnnamedCategory;
          // Looked up by key even for a product's first line, as several products may share a
          // category and must meet in one group. The slot then remembers the position for that
          // product's later lines.
          const size_t position = groups.positionOf(label, &opened);
          if (slot) *slot = position;
          group = &groups.atPosition(position);
          if (opened) group->label = label;
        }
      } else {
        size_t* slot = known ? &productGroup[productIndex(*known)] : nullptr;
        // The slot belongs to the first unit the product was met in; other units go by key. Sold
        // by piece, box and piece again, the first line opens the slot's group, the second opens
        // one by key and the third returns to the slot. The kNoGroup test must come first, so that
        // atSlot in this condition cannot make a group.
        if (slot && (*slot == SalesGroups::kNoGroup || groups.atSlot(*slot, &opened).second == line.unit)) {
          group = &groups.atSlot(*slot, &opened);
        } else {
          key.assign(line.productId).append(":").append(line.unit);
          group = &groups.at(key, &opened);
        }
        // The first line met names the group, even if later lines carry another name. The unit
        // must be set here because the slot test above compares it with later lines.
        if (opened) {
          group->label = line.name;
          group->second = line.unit;
        }
      }
      group->quantity += line.qty;
      // Spreads the discount at the end of the bill in proportion. Lines of 60 and 40 with a
      // retail total of 90 get 60 * 90 / 100 = 54 and 36. When the goods net to about zero the
      // division has no useful result, so the line adds no amount, though its quantity, cost and
      // bill still count.
      if (std::fabs(goodsNet) > kGoodsNetEpsilon) group->amount += line.lineAmount() * retail / goodsNet;
      if (sale.reversesCost(line)) group->secondAmount += costs[l];
      group->addSale(sale);
    }
  }
  const std::string note = "ยอดสินค้าแบ่งส่วนลดท้ายบิลตามสัดส่วน ไม่รวมบริการหน้าร้าน ต้นทุนบางรายการเป็นค่าประมาณ";
  ShopReportTable table;
  table.note = note;
  if (byCategory) {
    table.header = {"หมวดหมู่", "จำนวนบิล", "ยอดสุทธิสินค้า", "ต้นทุนโดยประมาณ", "กำไรเบื้องต้น"};
  } else {
    table.header = {"สินค้า", "หน่วย", "จำนวนขาย", "จำนวนบิล", "ยอดสุทธิสินค้า", "ต้นทุนโดยประมาณ", "กำไรเบื้องต้น"};
  }
  const std::vector<SalesGroup> sorted = std::move(groups).sortedByAmount();
  table.rows.reserve(sorted.size(), table.header.size());
  for (const SalesGroup& group : sorted) {
    const ReportCell net = reportFigure(fix2(group.amount));
    const ReportCell groupCost = reportFigure(fix2(group.secondAmount));
    const ReportCell profit = reportFigure(fix2(group.amount - group.secondAmount));
    // The cells of each branch must follow the header chosen above for the same value of
    // byCategory.
    if (byCategory) {
      table.rows.add(inputText(group.label), reportCount(group.receiptCount), net, groupCost, profit);
    } else {
      table.rows.add(inputText(group.label), inputText(group.second), reportFigure(group.quantity),
                     reportCount(group.receiptCount), net, groupCost, profit);
    }
  }
  return table;
}

ShopReportTable ShopReports::payments() const {
  SalesGroups groups;
  std::string key;  // reused across payments
  for (const SaleRow& row : active()) {
    for (const ReportPayment& payment : reportSettledPayments(*row)) {
      bool opened = false;
      // Method and label together make the key, so equal labels under two methods stay separate
      // rows. A bill split over two keys counts once in each, and the bill counts can add up to
      // more than the number of sales.
      key.assign(toName(payment.method)).append(":").append(payment.label);
      SalesGroup& group = groups.at(key, &opened);
      if (opened) group.label = payment.label;
      group.amount += payment.amount;
      group.addSale(*row);
    }
  }
  ShopReportTable table{
      .header = {"ช่องทางชำระ", "จำนวนบิล", "ยอดรับสุทธิหลังเงินทอน"},
      .note = "รวมสินค้าและบริการ บิลแบ่งจ่ายอาจอยู่หลายช่องทาง ยอดรับสุทธิหักเงินทอนแล้ว",
  };
  for (SalesGroup& group : std::move(groups).sortedByAmount()) {
    table.rows.add(inputText(group.label), reportCount(group.receiptCount), reportFigure(fix2(group.amount)));
  }
  return table;
}

ShopReportTable ShopReports::staff() const {
  SalesGroups groups;
  for (const SaleRow& row : active()) {
    SalesGroup& group = groups.at(row->soldBy);
    // Set again for each sale without harm: the key is the same text, so the label reads the same
    // whichever sale it refers to.
    group.label = row->soldBy;
    group.amount += row->retailTotal();
    group.secondAmount += row->shopServiceTotal();
    group.addSale(*row);
  }
  ShopReportTable table{.header = {"พนักงาน", "จำนวนบิล", "ยอดสินค้า", "ยอดบริการ", "ยอดตามบิล"}};
  // Rows are ordered by goods alone. The last column is goods plus service, not the sum of the
  // bills' own totals.
  for (SalesGroup& group : std::move(groups).sortedByAmount()) {
    table.rows.add(inputText(group.label), reportCount(group.receiptCount), reportFigure(fix2(group.amount)),
                   reportFigure(fix2(group.secondAmount)), reportFigure(fix2(group.amount + group.secondAmount)));
  }
  return table;
}

ShopReportTable ShopReports::members() const {
  SalesGroups groups;
  for (const SaleRow& row : active()) {
    const Sale& sale = *row;
    if (!hasText(sale.memberId)) continue;
    bool opened = false;
    SalesGroup& group = groups.at(*sale.memberId, &opened);
    // The first sale met fixes the member's name and phone, each taken from the sale, else from
    // the member record. Later sales do not fill in what was missing, and the record is looked up
    // once per member.
    if (opened) {
      const Member* known = member(*sale.memberId);
      // Views all: a text made here would be gone before the row is written.
      group.label = hasText(sale.memberName)                        ? std::string_view(*sale.memberName)
                    : known && known->name && !known->name->empty() ? std::string_view(*known->name)
                                                                    : std::string_view("สมาชิก");
      group.second = hasText(sale.memberPhone) ? std::string_view(*sale.memberPhone)
                     : known                   ? std::string_view(known->phone)
                                               : std::string_view();
    }
    group.amount += sale.retailTotal();
    group.secondAmount += sale.shopServiceTotal();
    group.addSale(sale);
  }
  ShopReportTable table{.header = {"ชื่อสมาชิก", "เบอร์สมาชิก", "จำนวนบิล", "ยอดสินค้า", "ยอดบริการ", "ยอดตามบิล"}};
  for (SalesGroup& group : std::move(groups).sortedByAmount()) {
    table.rows.add(inputText(group.label), inputText(group.second), reportCount(group.receiptCount),
                   reportFigure(fix2(group.amount)), reportFigure(fix2(group.secondAmount)),
                   reportFigure(fix2(group.amount + group.secondAmount)));
  }
  return table;
}

ShopReportTable ShopReports::cancellations() const {
  ShopReportTable table{
      .header = {"วันที่ยกเลิก", "วันที่ขาย", "ใบเสร็จ", "ยอดยกเลิก", "เหตุผล", "พนักงานขาย"},
      .note = "กรองตามวันที่ยกเลิก หากบิลเก่าไม่มีวันยกเลิก ใช้วันที่ขายแทน",
  };
  // Walks the input sales rather than active(), so shop, status and period are checked here. Rows
  // keep the order of the input.
  for (const SaleRow& row : reportRecords(inputs_.sales)) {
    const Sale& sale = *row;
    if (!owns(sale.storeId) || sale.status != SaleStatus::voided) continue;
    const DateTime cancelled = cancelInstant(sale);
    // A sale made on 30 April and cancelled on 2 May belongs to a May report, not an April one.
    if (!inputs_.period.contains(cancelled)) continue;
    table.rows.add(table.text(reportDateTime(cancelled)), table.text(reportDateTime(sale.createdAt)),
                   inputText(sale.receiptNo), reportFigure(sale.total), inputText(optionalText(sale.cancelReason)),
                   inputText(sale.soldBy));
  }
  return table;
}

ShopReportTable ShopReports::delivery() const {
  ShopReportTable table{.header = {"วันที่และเวลา", "ใบเสร็จ", "ผู้จัดส่ง", "ค่าคอมมิชชั่น"}};
  for (const SaleRow& row : active()) {
    const Sale& sale = *row;
    // Either a courier id or a name is enough to make the sale a delivery.
    if (!hasText(sale.courierId) && !hasText(sale.courierName)) continue;
    // The id stands in for a missing name. A missing commission becomes a whole-number cell and
    // exports as 0, while a recorded zero is a figure and exports as 0.0.
    table.rows.add(
        table.text(reportDateTime(sale.createdAt)), inputText(sale.receiptNo),
        inputText(hasText(sale.courierName) ? std::string_view(*sale.courierName) : optionalText(sale.courierId)),
        sale.deliveryCommission ? reportFigure(*sale.deliveryCommission) : ReportCell(int64_t{0}));
  }
  return table;
}

}  // namespace tamberlo
