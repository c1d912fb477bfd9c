/*
 * Turns a fixed table of destinations into a scrolling menu page. The constructor makes one button
 * for each table entry, lets adminHubTwoColumnRows group the buttons into rows and stacks those
 * rows in a scroll area. A tap hands the entry's route to the push callback, so the page itself
 * knows nothing about how routes are opened.
 */
#include "features/admin/catalog/products_stock_hub_page.hpp"

#include <QScrollArea>
#include <QVBoxLayout>

#include "features/admin/parts/admin_hub_tile.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid for callers.
const std::vector<ProductsStockHubPage::Tile>& ProductsStockHubPage::tiles() {
  static const std::vector<Tile> all{
      {"qr_code", "QR เช็กราคาสินค้า", "ลูกค้าสแกนบาร์โค้ดเช็กราคาด้วยมือถือ · ดาวน์โหลดป้าย QR", "/admin/products/price-check"},
      {"category", "รายการสินค้า", "เพิ่ม / แก้ / บาร์โค้ด / ปรับสต็อก", "/admin/products/list"},
      {"checklist", "นับสต็อก", "ตรวจนับ / ปรับยอดคงเหลือ", "/admin/stock-count"},
      {"hourglass_empty", "สินค้าขายไม่ออก", "สต็อกค้าง · วันขายล่าสุด · ต้นทุนจม", "/admin/sunk-cost"},
      {"event_busy", "สินค้าใกล้หมดอายุ", "กรองตามเดือน · วันคงเหลือ · แก้ไขสินค้า", "/admin/expiry-report"},
      {"inventory_2", "ผูกสต็อก ลัง · แพ็ค · กล่อง", "เชื่อมหน่วยบรรจุ · แตกแพ็ค · หักสต็อกชิ้นอัตโนมัติ", "/admin/pack-stock"},
      {"outbox", "เบิกสินค้าใช้ในร้าน", "หักสต็อก · ใช้ในร้าน / ของเสีย / ของแถม", "/admin/stock-withdraw"},
  };
  return all;
}

ProductsStockHubPage::ProductsStockHubPage(std::function<void(const std::string&)> push, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("สินค้าและสต็อก"), new QWidget, parent) {
  setObjectName("ProductsStockHubPage");
  setBackground(pos_colors::color(pos_colors::kPage));
  std::vector<QWidget*> cells;
  for (const Tile& tile : tiles()) {
    // The click handler keeps its own copies of the route and of push, because it runs long after
    // the constructor's parameters are gone.
    const std::string route = tile.route;
    auto* button =
        new AdminHubTile(tile.icon, QString::fromUtf8(tile.title), QString::fromUtf8(tile.subtitle), [push, route] {
          // Calling an empty std::function throws, so without a callback a tap does nothing.
          if (push) push(route);
        });
    // The route makes the name unique to its tile, as in products_hub_tile_/admin/stock-count.
    button->setObjectName(QString("products_hub_tile_") + QString::fromUtf8(tile.route));
    cells.push_back(button);
  }
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);
  for (QWidget* row : adminHubTwoColumnRows(cells)) column->addWidget(row);
  // Takes up the spare height, so the rows stay at the top when they don't fill the view.
  column->addStretch();
  scroll->setWidget(content);
  auto* outer = new QVBoxLayout(body());
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
}

}  // namespace tamberlo
