/*
 * Declares a settings page that runs in one of two modes, picked by a constructor flag that has
 * only a getter here. The page holds plain state (the slip config, the print flags, the last link
 * status) beside raw pointers to the widgets that show it. The pointers start null, so whatever
 * reads them depends on the matching build method having run. Saving is asynchronous: the printer
 * record's write is a future that is handed on to a finishing step.
 */
#pragma once

#include <QPointer>
#include <functional>
#include <optional>
#include <string>

#include "domain/models/devices/thai_id_card_reader_config.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "features/admin/settings/devices/id_card_reader_section.hpp"
#include "features/admin/settings/devices/printer_devices.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/time/clock.hpp"
#include "services/settings/shop_printer_settings_store.hpp"
#include "services/settings/till_station_store.hpp"
#include "ui/frames/pos_workspace.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tamberlo {

class PdfPrintDialog;
class PosChip;
class SettingsPrinterSectionCard;
class SlipPreviewCard;
class StickerPrinterSection;

// Mostly references, so copying this struct into the page copies no service: the state holders,
// stores, scheduler, clock and dialog must all outlive the page.
struct SettingsPrintersPageServices {
  TillSharedState& shared;
  StateHolder<bool>& isShopOwner;
  PrinterDevices devices;
  ShopPrinterSettingsStore& printers;
  TillStationStore& stations;
  // Stores the shop settings on the device (the owner-only parts for the owner).
  std::function<Future<bool>(ShopSettings)> persistShopSettings;
  Scheduler& scheduler;
  const Clock& clock;
  PdfPrintDialog& printDialog;
  std::function<void(const std::string& location)> go;
};

// This device's own printers and ID-card reader and its till code; in
// sticker mode the label printer alone.
class SettingsPrintersPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kSlipCheckLimit{10};

  SettingsPrintersPage(SettingsPrintersPageServices services, bool stickerOnly, QWidget* parent = nullptr);
  ~SettingsPrintersPage() override;

  // Stores the page's settings; the notice follows the printer record's write.
  void save();
  void checkSlip();
  void scanUsb();

  bool stickerOnly() const { return stickerOnly_; }
  QLineEdit* tillCodeField() const { return tillCode_; }
  QLineEdit* slipHostField() const { return slipHost_; }
  // The ID-card accessors go through idCard_ with no null check, so call them only when
  // stickerOnly() is false.
  QLineEdit* idCardNameField() const { return idCard_->nameField(); }
  QLineEdit* idCardIdField() const { return idCard_->idField(); }
  SettingsPrinterSectionCard* slipCard() const { return slipCard_; }
  StickerPrinterSection* stickerSection() const { return stickerSection_; }
  SlipPreviewCard* slipPreview() const { return preview_; }
  QLabel* idCardStatus() const { return idCard_->status(); }
  QWidget* demoCard() const { return demoCard_; }

 private:
  struct SlipSwitches {
    QCheckBox* logo;
    QCheckBox* tax;
    QCheckBox* drawer;
    QCheckBox* cut;
    QLabel* logoNote;
    QLabel* drawerNote;
    QLabel* cutNote;
  };

  QWidget* buildBody();
  QWidget* buildDemoCard();
  QWidget* buildDeviceNotice();
  QWidget* buildTillCode();
  QWidget* buildSlipSection();
  QWidget* buildSlipOptions();
  QWidget* buildSlipSwitches();
  void refreshSlip();
  void loadTillCode();
  void notice(const QString& text);

  std::string sessionStoreId() const;
  std::optional<std::string> sessionShop() const;
  bool isDemo() const;
  bool isOwner() const;
  // Const and by value: making a draft leaves slip_ as it was until something assigns it.
  SlipPrinterConfig slipDraft() const;
  // Takes the slip and reader settings by value, so edits made in the fields while the write is
  // still pending cannot alter what this step works with.
  Future<void> finishSave(Future<bool> printersWritten, SlipPrinterConfig slip, ThaiIdCardReaderConfig reader);

  SettingsPrintersPageServices services_;
  bool stickerOnly_;
  SlipPrinterConfig slip_;
  bool printTaxOnSlip_ = true;
  bool printLogoOnSlip_ = true;
  bool tillCodeLoaded_ = false;

  QLineEdit* tillCode_ = nullptr;
  QLineEdit* slipHost_ = nullptr;
  QLineEdit* slipPort_ = nullptr;
  QLineEdit* slipDeviceName_ = nullptr;
  QLineEdit* slipMac_ = nullptr;

  // Starts as unknown together with a text saying the link has not been checked yet; change the
  // status and its text together so that they agree.
  PrinterLinkStatus slipStatus_ = PrinterLinkStatus::unknown;
  QString slipStatusText_ = "ยังไม่ได้ตรวจสอบ";
  bool slipChecking_ = false;

  QWidget* demoCard_ = nullptr;
  SettingsPrinterSectionCard* slipCard_ = nullptr;
  StickerPrinterSection* stickerSection_ = nullptr;
  SlipPreviewCard* preview_ = nullptr;
  std::map<SlipPaperSize, PosChip*> paperChips_;
  std::map<SlipFontScale, PosChip*> scaleChips_;
  QLabel* scaleLine_ = nullptr;
  // The braces set every pointer in the struct to null until the switches are built.
  SlipSwitches switches_{};
  // Only on the device page, not in sticker mode.
  IdCardReaderSection* idCard_ = nullptr;
};

}  // namespace tamberlo
