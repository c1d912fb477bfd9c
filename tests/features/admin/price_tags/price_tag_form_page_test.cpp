/*
 * Changes a price tag form through the page's own buttons and checks the form in memory, the hub's
 * shop settings and the printer record on the device. FormPageWorld mounts the page with a
 * scripted position editor and a counted leave callback. The hub and the printer store sit on
 * different preferences, so a test can refuse the printer record, or reopen its file, without
 * touching the hub. Sticker settings go into the hub before open, and click settles both loops, so
 * a test can check at once.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "features/admin/price_tags/price_tag_field_order_list.hpp"
#include "features/admin/price_tags/price_tag_form_preview.hpp"
#include "features/admin/price_tags/settings_price_tag_form_page.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "tests/support/printers_page_world.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/app_bar/pos_app_bar_icon_button.hpp"
#include "ui/app_bar/pos_back_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/notices/pos_notice_card.hpp"

namespace tamberlo {
namespace {

constexpr const char* kFormShop = "0812223333";

// The form page over a till hub and this device's printer record, kept in
// a SQLite file that a test can reopen, or in memory that can refuse it.
class FormPageWorld {
 public:
  // With refusing set, the printer store writes to refusal and the SQLite file, though still
  // created, gets no record.
  explicit FormPageWorld(QSize size = {1280, 720}, bool refusing = false)
      : harness(size, WindowMetrics{.size = QSizeF(size)}),
        sqlite((folder.path() / "prefs.sqlite").string()),
        preferences(refusing ? static_cast<Preferences&>(refusal) : sqlite) {
    hub.sessionProvider.set(StoreSession{.storeId = kFormShop,
                                         .storeName = "ร้านป้าแดง",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .staffRole = StaffRole::owner});
    // Matters just when preferences is bound to refusal; with the SQLite file the flag has no
    // effect.
    refusal.refusePrinterRecord = true;
  }
  // The page refers to the hub and the printer store, which are destroyed before the harness, so
  // it has to be removed while they still exist.
  ~FormPageWorld() {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    settle();
  }

  SettingsPriceTagFormPage* open() {
    // The editor given to the page is scripted: it keeps the size it was opened with and answers
    // at once with a copy of the form, switched to free layout and holding a single box, for the
    // price.
    page = harness.mount(
        new SettingsPriceTagFormPage({.shared = hub,
                                      .printers = printers,
                                      .editPositions =
                                          [this](QWidget*, const PriceTagFormConfig& form, double w, double h) {
                                            editorOpenedWith = {w, h};
                                            // Read when the editor opens, so a test sets
                                            // holdEditor before pressing the button. The answer
                                            // then waits until the test gives pendingEditor a
                                            // value.
                                            if (holdEditor) return pendingEditor.future();
                                            PriceTagFormConfig edited = form;
                                            edited.freeLayout = true;
                                            PriceTagBoxes boxes;
                                            boxes.set(PriceTagField::price, {0.1, 0.2, 0.5, 0.3});
                                            edited.fieldBoxes = boxes;
                                            return Future<std::optional<PriceTagFormConfig>>::value(edited);
                                          },
                                      .leave = [this] { ++leaves; }}));
    settle();
    return page;
  }
  // Changes the hub and not the printer record. The tests call it before open, so that the page
  // starts from the changed label.
  void useSticker(const std::function<void(StickerPrinterConfig&)>& change) {
    hub.shopSettingsProvider.modify([&](ShopSettings& settings) {
      change(settings.stickerPrinter);
      return true;
    });
  }
  // The cloud world and the harness have separate loops. Advancing them in turn lets work that
  // passes from one to the other finish; five rounds make 250 ms on the first and 100 ms on the
  // second.
  void settle() {
    for (int i = 0; i < 5; ++i) {
      cloud.loop.advance(std::chrono::milliseconds(50));
      harness.advance(std::chrono::milliseconds(20));
    }
  }
  template <class W>
  W* named(const QString& name) {
    // Finds hidden widgets too and gives null for an unknown name, so finding one doesn't prove
    // that it is shown.
    return harness.window().findChild<W*>(name);
  }
  void click(const QString& name) {
    QAbstractButton* button = named<QAbstractButton>(name);
    // A switch is pressed on its box, at its start.
    if (qobject_cast<QCheckBox*>(button)) {
      QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, button->height() / 2));
    } else {
      harness.click(button);
    }
    settle();
  }
  QString noticeText() {
    PosNoticeCard* card = harness.notices().currentCard();
    return card ? card->content()->text() : QString();
  }

  testing::WidgetHarness harness;
  testing::StoreWorld cloud;
  TempFolder folder;
  MemoryLogger logger;
  SqlitePreferences sqlite;
  testing::PrinterRecordPreferences refusal;
  Preferences& preferences;
  DeviceSettingsScope deviceScope;
  // Built on the cloud world's preferences and not on the member above, so the printer record
  // comes from the store below alone.
  ShopServicesComposition hub{cloud.a.preferences, cloud.a.fence, harness.scheduler(), cloud.clock, logger};
  ShopPrinterSettingsStore printers{preferences, cloud.a.fence, deviceScope, logger};
  SettingsPriceTagFormPage* page = nullptr;
  std::optional<std::pair<double, double>> editorOpenedWith;
  bool holdEditor = false;
  int leaves = 0;
  Promise<std::optional<PriceTagFormConfig>> pendingEditor;
};

TEST(SettingsPriceTagFormPageTest, TheHotSalePresetIsOnePatchThatLaterStylesKeep) {
  FormPageWorld world;
  SettingsPriceTagFormPage* page = world.open();
  // One press sets the layout, the alignment and the fields together. The next style then changes
  // the layout and leaves the rest: the tag stays centred and the unit and baht sign stay off.
  world.click("price_tag_layout_hotSale");
  const PriceTagFormConfig& form = page->form();
  EXPECT_EQ(form.layout, PriceTagLayoutStyle::hotSale);
  EXPECT_EQ(form.align, PriceTagAlign::center);
  EXPECT_TRUE(form.showShopName && form.showProductName && form.showPrice && form.showBarcode && form.showBarcodeText);
  EXPECT_FALSE(form.showCategory || form.showUnit || form.showBahtSign || form.showBorder);
  EXPECT_TRUE(world.named<PosChip>("price_tag_align_center")->isChecked());
  EXPECT_EQ(page->styleLine()->text(), "สำหรับสติกเกอร์ HOT SALE สำเร็จรูป · พิมพ์เฉพาะข้อมูล");
  world.click("price_tag_layout_standard");
  EXPECT_EQ(page->form().layout, PriceTagLayoutStyle::standard);
  EXPECT_EQ(page->form().align, PriceTagAlign::center);
  EXPECT_FALSE(page->form().showUnit || page->form().showBahtSign);
}

TEST(SettingsPriceTagFormPageTest, HiddenPriceOrBarcodeDisablesTheirSwitchesWhichKeepTheirValues) {
  FormPageWorld world;
  SettingsPriceTagFormPage* page = world.open();
  world.click("price_tag_field_price");
  EXPECT_FALSE(page->form().showPrice);
  // Disabled but still checked: hiding the price must not clear these choices, or they would be
  // lost when it is shown again.
  for (const char* key : {"price_tag_show_original_price", "price_tag_show_baht_sign"}) {
    EXPECT_FALSE(page->optionSwitch(key)->isEnabled()) << key;
    EXPECT_TRUE(page->optionSwitch(key)->isChecked()) << key;
  }
  // The barcode text depends on the barcode and not on the price, so it stays enabled until the
  // barcode is hidden below.
  EXPECT_TRUE(page->optionSwitch("price_tag_show_barcode_text")->isEnabled());
  world.click("price_tag_field_barcode");
  EXPECT_FALSE(page->optionSwitch("price_tag_show_barcode_text")->isEnabled());
  EXPECT_TRUE(page->form().showBarcodeText);
  EXPECT_EQ(page->order(), PriceTagFormConfig::defaultFieldOrder()) << "a switch leaves the order";
}

TEST(SettingsPriceTagFormPageTest, PreviewSizes) {
  struct Case {
    double w, h;
    QSize px;
  };
  // The sizes fit 3.2 pixels per millimetre with the width held to 320. A 40x30 label gives 128x96
  // and 100x50 gives 320x160. 150x120 would be 480x384, so it shrinks by a third to 320x256 and
  // keeps its proportions.
  for (const Case& c : {Case{150, 120, {320, 256}}, Case{100, 50, {320, 160}}, Case{40, 30, {128, 96}}}) {
    EXPECT_EQ(PriceTagFormTag::outerSize(c.w, c.h).toSize(), c.px) << c.w << "x" << c.h;
  }

  FormPageWorld world;
  world.useSticker([](StickerPrinterConfig& c) {
    c.labelSize = StickerLabelSize::custom;
    c.customWidthMm = 150;
    c.customHeightMm = 120;
  });
  SettingsPriceTagFormPage* page = world.open();
  // Turning the content must not swap the box's sides, and the caption goes on naming the label as
  // 150×120.
  world.click("price_tag_rotation_90");
  EXPECT_EQ(page->preview()->tag()->size(), QSize(320, 256)) << "the box keeps the label's outer size when turned";
  EXPECT_EQ(page->preview()->caption()->text(), "ตัวอย่างข้อมูลที่จะพิมพ์ · 150×120 มม. (กำหนดเอง)");
}

TEST(SettingsPriceTagFormPageTest, TheEditorGetsTheTurnedSizeAndItsFormShowsTheFreeLayoutSwitch) {
  FormPageWorld world;
  world.useSticker([](StickerPrinterConfig& c) { c.labelSize = StickerLabelSize::mm60x40; });
  SettingsPriceTagFormPage* page = world.open();
  EXPECT_FALSE(page->freeLayoutSwitch()->isVisibleTo(page));
  // Turned before the editor is opened, because the size is handed over at that moment: the 60x40
  // label reaches the editor as 40 wide and 60 high.
  world.click("price_tag_rotation_90");
  world.click("price_tag_edit_positions");
  ASSERT_TRUE(world.editorOpenedWith);
  EXPECT_EQ(*world.editorOpenedWith, std::make_pair(40.0, 60.0));
  EXPECT_TRUE(page->freeLayoutSwitch()->isVisibleTo(page));
  EXPECT_TRUE(page->freeLayoutSwitch()->isChecked());
  EXPECT_EQ(page->orderHint()->text(), "สวิตช์เพื่อเปิด/ปิดช่อง · ตำแหน่งใช้จากการลากจัดเอง");
  world.click("price_tag_free_layout");
  EXPECT_FALSE(page->form().freeLayout);
  // The one box is the price box from the scripted editor. Since it is kept, the switch stays
  // visible and the free layout can be turned on again.
  EXPECT_EQ(page->form().fieldBoxes.size(), 1u) << "turning it off keeps the boxes";
  EXPECT_TRUE(page->freeLayoutSwitch()->isVisibleTo(page));
  // Unlike the switch, this clears the boxes, so the free layout switch has nothing to offer and
  // hides. The turn goes back to zero as well.
  world.click("price_tag_form_defaults");
  EXPECT_FALSE(page->freeLayoutSwitch()->isVisibleTo(page)) << "the defaults drop the boxes";
  EXPECT_EQ(page->form().rotation, PriceTagRotation::degree0);
  EXPECT_EQ(page->labelSize(), StickerLabelSize::mm60x40) << "and keep the label size";
}

TEST(SettingsPriceTagFormPageTest, AnEditorResultAfterThePageClosedIsDropped) {
  FormPageWorld world;
  world.holdEditor = true;
  world.open();
  world.click("price_tag_edit_positions");
  ASSERT_TRUE(world.editorOpenedWith);
  // Closes the page while the editor's answer is still open. world.page must not be used from here
  // on.
  world.harness.navigator().remove(world.harness.navigator().top());
  world.settle();
  PriceTagFormConfig edited;
  edited.freeLayout = true;
  // The answer arrives with no page left to take it, so its handler must neither touch the page
  // nor save the form.
  world.pendingEditor.setValue(std::optional<PriceTagFormConfig>(edited));
  world.settle();
  EXPECT_FALSE(world.hub.shopSettingsProvider.value().stickerPrinter.form.freeLayout) << "nothing saved either";
}

TEST(SettingsPriceTagFormPageTest, BackPopsAPushedPageAndLeavesFromTheFirst) {
  FormPageWorld world;
  SettingsPriceTagFormPage* page = world.open();
  // Takes the page as an argument because two are stacked later on, each with its own back button.
  const auto back = [&](SettingsPriceTagFormPage* shown) {
    world.harness.click(shown->findChild<PosChromeAppBar*>()->backButton()->button());
    world.settle();
  };
  back(page);
  EXPECT_EQ(world.leaves, 1) << "nothing below to pop";
  // Built without a leave callback or an editor. Going back from it must pop it, so the depth
  // returns to 1 and leaves stays at 1.
  auto* pushed = new SettingsPriceTagFormPage({.shared = world.hub, .printers = world.printers});
  world.harness.navigator().push(pushed);
  world.settle();
  back(pushed);
  EXPECT_EQ(world.harness.navigator().depth(), 1);
  EXPECT_EQ(world.leaves, 1);
}

TEST(SettingsPriceTagFormPageTest, ARowMovesOnlyByItsHandle) {
  FormPageWorld world(QSize(1280, 1400));
  SettingsPriceTagFormPage* page = world.open();
  PriceTagFieldOrderList* list = page->orderList();
  // Taken before any drag and in the list's coordinates, so both attempts aim at the same spot.
  const QPoint barcodeRow = list->row(PriceTagField::barcode)->geometry().center();
  QWidget* unitTitle = list->row(PriceTagField::unit);
  QTest::mousePress(unitTitle, Qt::LeftButton, Qt::NoModifier, QPoint(unitTitle->width() / 2, 5));
  QTest::mouseRelease(list, Qt::LeftButton, Qt::NoModifier, barcodeRow);
  world.settle();
  EXPECT_EQ(page->order(), PriceTagFormConfig::defaultFieldOrder()) << "a drag on the row itself";
  QWidget* handle = list->handle(PriceTagField::shopName);
  QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
  // The release goes to the handle, as Qt sends it to the widget that took the press. The drop
  // point is therefore turned from list into handle coordinates.
  QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, handle->mapFrom(list, barcodeRow));
  world.settle();
  // The shop name goes from first to last: dropped on the barcode row, it lands after it and the
  // five others move up one. Index 5 is shown as place 6, and moving 5 back to 0 restores the
  // default order.
  const std::vector<PriceTagField> moved{PriceTagField::category, PriceTagField::productName, PriceTagField::price,
                                         PriceTagField::unit,     PriceTagField::barcode,     PriceTagField::shopName};
  EXPECT_EQ(page->order(), moved);
  EXPECT_EQ(page->form().fieldOrder, moved);
  EXPECT_EQ(list->place(PriceTagField::shopName)->text(), "ลำดับที่ 6");
  EXPECT_EQ(PriceTagFieldOrderList::moved(moved, 5, 0), PriceTagFormConfig::defaultFieldOrder());
}

TEST(SettingsPriceTagFormPageTest, SavingKeepsSlipAndReaderAndSurvivesARestart) {
  FormPageWorld world;
  SlipPrinterConfig slip;
  slip.device.host = "10.0.0.9";
  ThaiIdCardReaderConfig reader;
  reader.device.deviceName = "ACS ACR39U";
  // Set in the hub before the page opens. The printer record is still empty, so slip and reader
  // can reach the file only if the save writes them along with the sticker.
  world.hub.shopSettingsProvider.modify([&](ShopSettings& s) {
    s.slipPrinter = slip;
    s.idCardReader = reader;
    s.stickerPrinter.form.showBorder = true;
    s.stickerPrinter.language = StickerPrinterLanguage::tspl;
    return true;
  });
  SettingsPriceTagFormPage* page = world.open();
  // The form opens with the border off although the stored one has it on, and the save below
  // writes it that way.
  EXPECT_FALSE(page->form().showBorder);
  world.click("stickerLabelSize_mm40x30");
  world.click("price_tag_layout_compact");
  world.click("price_tag_form_save");
  EXPECT_EQ(world.noticeText(), "บันทึกแล้ว · ขนาด 40×30 มม.");
  EXPECT_EQ(world.hub.shopSettingsProvider.value().stickerPrinter.form.layout, PriceTagLayoutStyle::compact);

  // A second connection to the same file, with a new store over it, sees what was written there
  // and nothing that the first store holds in memory.
  SqlitePreferences reopened((world.folder.path() / "prefs.sqlite").string());
  ShopPrinterSettingsStore restarted(reopened, world.cloud.a.fence, world.deviceScope, world.logger);
  auto loaded = restarted.load(kFormShop);
  // The load finishes on the loop, so its result can't be read before this.
  world.settle();
  ASSERT_TRUE(loaded.isDone() && loaded.get());
  const ShopPrinterSettings& stored = *loaded.get();
  EXPECT_EQ(stored.sticker.labelSize, StickerLabelSize::mm40x30);
  EXPECT_EQ(stored.sticker.form.layout, PriceTagLayoutStyle::compact);
  EXPECT_FALSE(stored.sticker.form.showBorder) << "a stored border is saved back off";
  EXPECT_EQ(stored.sticker.language, StickerPrinterLanguage::tspl) << "other sticker settings stay";
  EXPECT_EQ(stored.slip.device.host, "10.0.0.9");
  EXPECT_EQ(stored.idCardReader.device.deviceName, "ACS ACR39U");
}

TEST(SettingsPriceTagFormPageTest, ARefusedRecordGivesTheFailureNoticeAndKeepsTheFormInMemory) {
  FormPageWorld world({1280, 720}, true);
  world.open();
  world.click("price_tag_layout_priceFocus");
  world.click("price_tag_form_save");
  EXPECT_EQ(world.noticeText(), "บันทึกข้อมูลในเครื่องไม่สำเร็จ");
  // The hub takes the new form although the device record was refused, so the choice holds while
  // the program runs.
  EXPECT_EQ(world.hub.shopSettingsProvider.value().stickerPrinter.form.layout, PriceTagLayoutStyle::priceFocus);
}

// Has no checks of its own: it saves three pictures for each of the two sizes, to be looked at.
TEST(SettingsPriceTagFormScreens, PhoneAndDesktop) {
  for (const QSize size : {QSize(390, 844), QSize(1280, 720)}) {
    FormPageWorld world(size);
    world.open();
    const QString name = QString("price_tag_form_%1x%2").arg(size.width()).arg(size.height());
    world.harness.savePng(name);
    world.click("price_tag_layout_hotSale");
    world.harness.savePng(name + "_hot_sale");
    world.click("price_tag_edit_positions");
    // Pressed after the editor has answered, so the last picture shows a free layout turned by 90
    // degrees.
    world.click("price_tag_rotation_90");
    world.harness.savePng(name + "_free_90");
  }
}

}  // namespace
}  // namespace tamberlo
