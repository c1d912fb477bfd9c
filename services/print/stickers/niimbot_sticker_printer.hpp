#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/models/devices/printer_device_config.hpp"
#include "niimbot_print/niimbot_print.hpp"
#include "platform/async/future.hpp"
#include "services/print/escpos/printer_probe_result.hpp"
#include "services/print/pdf/pdf_page_source.hpp"
#include "services/print/stickers/niimbot_model_profile.hpp"
#include "services/print/stickers/sticker_print_job.hpp"

namespace tamberlo {

// A NIIMBOT printer a scan found.
struct NiimbotPrinterDevice {
  std::string name;
  // The MAC as the plugin reported it, trimmed.
  std::string address;
  bool operator==(const NiimbotPrinterDevice&) const = default;
};

// NIIMBOT label printers, driven through the NIIMBOT print plugin: every PDF
// page becomes one PNG at 203 DPI, printed only after the printer confirmed
// the one before. Only the Android build has the plugin's native side; built
// with isAndroid false, every operation refuses with its Android-only
// answer. One plugin conversation at a time: a plugin call that timed out
// still counts as in flight until it really ends.
class NiimbotStickerPrinter {
 public:
  NiimbotStickerPrinter(Scheduler& scheduler, std::shared_ptr<NiimbotPrint> plugin,
                        std::shared_ptr<const PdfPageSource> pages, bool isAndroid);

  // StateError "รุ่น NIIMBOT นี้ยังไม่รองรับ · เลือก B1, B21, B21S, B3S" for a
  // name with no profile.
  static NiimbotModelProfile modelProfile(std::string_view deviceName);
  // Against the model of the name; a blank name is checked as B21S.
  static void validateSize(double widthMm, double heightMm, std::string_view deviceName);

  bool isAndroid() const { return isAndroid_; }
  bool busy() const { return busy_; }
  int inFlight() const { return *inFlight_; }
  const std::optional<std::string>& connectedAddress() const { return connectedAddress_; }

  // Resolves to the labels the printer confirmed; fails with a StateError.
  Future<int> printPdf(const PrinterDeviceConfig& device, std::vector<std::uint8_t> pdf, double widthMm,
                       double heightMm, std::shared_ptr<StickerPrintJob> job = nullptr);
  Future<std::vector<NiimbotPrinterDevice>> scan();
  // Connects; never fails.
  Future<PrinterProbeResult> check(const PrinterDeviceConfig& device);
  // Never connects and never fails.
  Future<PrinterProbeResult> connectionStatus(const PrinterDeviceConfig& device);
  Future<void> disconnect();

  static constexpr std::chrono::seconds kConnectLimit{45};
  static constexpr std::chrono::seconds kPrintLimit{90};
  static constexpr std::chrono::seconds kConnectedLimit{4};
  static constexpr std::chrono::seconds kPageLimit{45};

 private:
  struct PluginAnswer {
    bool success = false;
    std::string message;
  };

  // Counts the call in flight until it ends, and gives up waiting for it
  // after `limit` with a StateError(message).
  template <class T>
  Future<T> sdkCall(Future<T> call, std::chrono::milliseconds limit, std::string message);
  Future<bool> pluginConnected();
  Future<void> connect(PrinterDeviceConfig device);
  Future<int> run(PrinterDeviceConfig device, std::vector<std::uint8_t> pdf, double widthMm, double heightMm,
                  std::shared_ptr<StickerPrintJob> job);
  Future<PluginAnswer> printLabel(std::vector<std::uint8_t> png, double printWidthMm, double heightMm);
  Future<std::vector<NiimbotPrinterDevice>> runScan();
  Future<void> runDisconnect();
  void requireAndroid() const;
  bool occupied() const { return busy_ || *inFlight_ > 0; }

  Scheduler& scheduler_;
  std::shared_ptr<NiimbotPrint> plugin_;
  std::shared_ptr<const PdfPageSource> pages_;
  bool isAndroid_;
  std::optional<std::string> connectedAddress_;
  bool busy_ = false;
  // Shared with calls that may end after the printer is gone.
  std::shared_ptr<int> inFlight_ = std::make_shared<int>(0);
};

}  // namespace tamberlo
