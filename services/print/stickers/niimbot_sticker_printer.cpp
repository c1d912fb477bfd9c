/*
 * Prints PDF pages as PNG labels through the plugin and looks after the Bluetooth connection that
 * needs. Public operations refuse while occupied() holds, which covers both a running operation
 * (busy_) and a plugin call still in flight after its time limit. printPdf() passes to run(),
 * which connects, renders a page, waits for printLabel() to bring the printer's answer and only
 * then goes on to the next page. connectedAddress_ remembers the printer last connected, and the
 * plugin is asked again before that memory is relied on.
 */
#include "services/print/stickers/niimbot_sticker_printer.hpp"

#include <QBuffer>
#include <QImage>
#include <algorithm>

#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/print/pdf/pdf_page_sequence.hpp"
#include "services/print/stickers/bluetooth_mac.hpp"
#include "services/print/time_limit.hpp"

namespace tamberlo {
namespace {

constexpr const char* kNiimbotAndroidOnly = "NIIMBOT เชื่อมผ่านแอป APK บน Android เท่านั้น";
constexpr const char* kNiimbotBusy = "กำลังใช้งานเครื่องพิมพ์ กรุณารอสักครู่";
constexpr const char* kConnectedTimeout = "หมดเวลาตรวจบลูทูธ กรุณารอหรือลองเปิดแอปใหม่";
constexpr const char* kDisconnectTimeout = "หมดเวลาตัดการเชื่อมต่อ NIIMBOT";
constexpr const char* kBlankModel = "B21S";

// The plugin's English answers as advice for the Android settings.
std::string adviceFor(const std::string& text) {
  // The order decides when several words occur: a text naming both a permission and pairing gets
  // the permission advice. A text with none of them is passed on unchanged.
  const std::string lower = asciiLowerCase(text);
  if (lower.find("permission") != std::string::npos) {
    return "กรุณาอนุญาตอุปกรณ์ใกล้เคียง / ตำแหน่งให้ TAMBERLO ในการตั้งค่า Android";
  }
  if (lower.find("not enabled") != std::string::npos || lower.find("disabled") != std::string::npos) {
    return "กรุณาเปิดบลูทูธที่เครื่อง Android แล้วลองใหม่";
  }
  if (lower.find("pair") != std::string::npos) {
    return "จับคู่ไม่สำเร็จ กรุณายืนยันหน้าต่างจับคู่ของ Android แล้วลองใหม่";
  }
  return text;
}

// The message is also empty when the plugin never called back, so silence ends in the fallback
// too.
std::string adviceOr(const std::string& message, const char* fallback) {
  return adviceFor(message.empty() ? std::string(fallback) : message);
}

// A StateError's message, else the failure's own text after `prefix`.
std::string failureMessage(const std::exception_ptr& error, const std::string& prefix) {
  try {
    std::rethrow_exception(error);
  } catch (const StateError& e) {
    return e.what();
  } catch (...) {
    return prefix + errorText(error);
  }
}

std::vector<std::uint8_t> pngOfPage(const QImage& page) {
  QByteArray png;
  QBuffer out(&png);
  out.open(QIODevice::WriteOnly);
  // An empty result marks a page that could not be encoded; run() turns it into an error.
  if (!page.save(&out, "PNG")) return {};
  return {png.begin(), png.end()};
}

}  // namespace

NiimbotStickerPrinter::NiimbotStickerPrinter(Scheduler& scheduler, std::shared_ptr<NiimbotPrint> plugin,
                                             std::shared_ptr<const PdfPageSource> pages, bool isAndroid)
    : scheduler_(scheduler), plugin_(std::move(plugin)), pages_(std::move(pages)), isAndroid_(isAndroid) {}

NiimbotModelProfile NiimbotStickerPrinter::modelProfile(std::string_view deviceName) {
  auto profile = NiimbotModelProfile::forName(deviceName);
  if (!profile) throw StateError("รุ่น NIIMBOT นี้ยังไม่รองรับ · เลือก B1, B21, B21S, B3S");
  return *profile;
}

void NiimbotStickerPrinter::validateSize(double widthMm, double heightMm, std::string_view deviceName) {
  // A blank name passes this size check only; connect() still refuses it, because modelProfile()
  // finds no model for it.
  modelProfile(isBlank(deviceName) ? std::string_view(kBlankModel) : deviceName).validateSize(widthMm, heightMm);
}

void NiimbotStickerPrinter::requireAndroid() const {
  if (!isAndroid_) throw StateError(kNiimbotAndroidOnly);
}

template <class T>
Future<T> NiimbotStickerPrinter::sdkCall(Future<T> call, std::chrono::milliseconds limit, std::string message) {
  // The time limit ends the waiting, not the call. The count drops when the plugin's own future
  // completes, so after a timeout occupied() keeps new operations out until then. The callback
  // holds the counter itself and not this object, which may be gone by that time.
  ++*inFlight_;
  call.onComplete([inFlight = inFlight_](const Future<T>&) { --*inFlight; });
  return withTimeLimit(scheduler_, std::move(call), limit, std::move(message));
}

Future<bool> NiimbotStickerPrinter::pluginConnected() {
  return sdkCall(plugin_->isConnected(), kConnectedLimit, kConnectedTimeout);
}

// Expects the caller to have set busy_, as run() and check() do, and does not test occupied()
// itself. Returns normally only when the plugin confirms a connection; every other ending is an
// exception.
Future<void> NiimbotStickerPrinter::connect(PrinterDeviceConfig device) {
  requireAndroid();
  if (!device.enabled || device.linkType != PrinterLinkType::bluetooth) {
    throw StateError("กรุณาเปิดเครื่องพิมพ์สติกเกอร์และเลือกบลูทูธ");
  }
  // Called for its exception alone: an unsupported model is refused before the plugin is touched.
  modelProfile(device.deviceName);
  const std::string mac = normalizedMac(device.macAddress);
  if (!isMacAddress(mac)) throw StateError("ยังไม่ได้เลือกเครื่องพิมพ์ กรุณาค้นหา NIIMBOT");
  // The remembered address is not proof, as the link may have dropped since, so the plugin has to
  // confirm it before the connection is reused.
  if (connectedAddress_ == mac) {
    const bool stillConnected = co_await pluginConnected();
    if (stillConnected) co_return;
  }
  const bool otherConnected = co_await pluginConnected();
  // Reached for a different printer, or for the same one after the plugin denied the link.
  // Whatever connection is open now is ended before a new one starts.
  if (otherConnected) co_await sdkCall(plugin_->onDisconnect(), kConnectLimit, kDisconnectTimeout);
  // Forgotten before the attempt, so that a failed connection does not leave the former address
  // looking current to connectionStatus().
  connectedAddress_.reset();
  BlueDeviceInfoModel record;
  record.deviceName = device.deviceName;
  record.deviceHardwareAddress = mac;
  // Shared with the callback because the plugin may still call it after the time limit has ended
  // this coroutine. It starts as a failure, so a call that ends without an answer does not count
  // as connected.
  const auto answer = std::make_shared<PluginAnswer>();
  Future<void> connecting = plugin_->onStartConnect(record, [answer](bool success, const std::string& message) {
    *answer = {success, message};
  });
  co_await sdkCall(std::move(connecting), kConnectLimit, "หมดเวลาเชื่อมต่อ NIIMBOT กรุณารอหรือลองเปิดแอปใหม่");
  if (answer->success) {
    // A reported success is not enough; the address is stored once the plugin also says the link
    // is up.
    const bool connected = co_await pluginConnected();
    if (connected) {
      connectedAddress_ = mac;
      co_return;
    }
  }
  throw StateError(adviceOr(answer->message, "เชื่อม NIIMBOT ไม่สำเร็จ กรุณาเปิดเครื่องพิมพ์และปิดการเชื่อมต่อจากแอป NIIMBOT ก่อน"));
}

Future<int> NiimbotStickerPrinter::printPdf(const PrinterDeviceConfig& device, std::vector<std::uint8_t> pdf,
                                            double widthMm, double heightMm, std::shared_ptr<StickerPrintJob> job) {
  if (job && job->stopRequested()) {
    job->stop();
    return Future<int>::value(0);
  }
  try {
    requireAndroid();
    validateSize(widthMm, heightMm, device.deviceName);
    // Nothing is awaited between this test and setting busy_, so no other operation can start in
    // between on the same loop. Unlike DirectStickerPrinter::printPdf(), a refusal for being busy
    // also fails the job.
    if (occupied()) throw StateError(kNiimbotBusy);
  } catch (...) {
    const auto error = std::current_exception();
    if (job) job->fail(error);
    return Future<int>::error(error);
  }
  busy_ = true;
  return run(device, std::move(pdf), widthMm, heightMm, std::move(job));
}

Future<NiimbotStickerPrinter::PluginAnswer> NiimbotStickerPrinter::printLabel(std::vector<std::uint8_t> png,
                                                                              double printWidthMm, double heightMm) {
  // The image starts at the origin and covers the whole layout, whose width is the printable width
  // and not the label's.
  NiimbotPrintElements elements{std::make_shared<NiimbotImageElement>(
      std::move(png), NiimbotRect{0, 0, printWidthMm, heightMm}, NiimbotRotation::degree0, 1, 127.0)};
  NiimbotLabelLayout layout{.size = {printWidthMm, heightMm},
                            .orientation = NiimbotLabelOrientation::portrait,
                            .horizontalAlignment = NiimbotLabelAlignment::center,
                            .verticalAlignment = NiimbotLabelAlignment::center,
                            .padding = 0};
  const auto answer = std::make_shared<PluginAnswer>();
  Future<void> printing =
      plugin_->onStartPrint(std::move(elements), layout, [answer](bool success, const std::string& message) {
        *answer = {success, message};
      });
  // A timeout is thrown from here, while a refusal by the printer is returned for run() to judge.
  co_await sdkCall(std::move(printing), kPrintLimit, "เครื่องพิมพ์ไม่ตอบกลับ กรุณารอหรือลองเปิดแอปใหม่ และตรวจป้ายที่ออกมาก่อนพิมพ์ซ้ำ");
  co_return *answer;
}

Future<int> NiimbotStickerPrinter::run(PrinterDeviceConfig device, std::vector<std::uint8_t> pdf, double widthMm,
                                       double heightMm, std::shared_ptr<StickerPrintJob> job) {
  int printed = 0;
  std::exception_ptr failure;
  // The resolution is the same for every model, so pages can be set up before the device name has
  // been checked by connect().
  PdfPageSequence<std::vector<std::uint8_t>> pages(scheduler_, pages_, std::move(pdf), NiimbotModelProfile::kDpi,
                                                   pngOfPage);
  try {
    if (job) job->connecting();
    co_await connect(device);
    if (job) job->throwIfStopped();
    // The layout cannot be wider than the print head: a 50 mm label on a B21S is laid out 48 mm
    // wide, while a 40 mm one keeps its width.
    const double printWidthMm = std::min(widthMm, modelProfile(device.deviceName).headWidthMm);
    while (true) {
      if (job) job->throwIfStopped();
      std::optional<std::vector<std::uint8_t>> png =
          co_await withTimeLimit(scheduler_, pages.next(), kPageLimit, "สร้างภาพป้ายนานเกินไป กรุณาลองใหม่");
      if (!png) break;
      if (job) job->throwIfStopped();
      // An empty image is a failed page, unlike the missing value above, which means the PDF has
      // no more pages.
      if (png->empty()) throw StateError("สร้างภาพป้ายไม่สำเร็จ");
      if (job) job->beginLabel();
      const PluginAnswer answer = co_await printLabel(std::move(*png), printWidthMm, heightMm);
      if (!answer.success) throw StateError(adviceOr(answer.message, "พิมพ์ป้ายไม่สำเร็จ"));
      // Counts confirmed labels. One whose confirmation timed out may have come out all the same,
      // which is why that message asks for the labels to be checked.
      ++printed;
      if (job) {
        job->endLabel();
        // Gives the event loop a turn between labels, so that the job's progress can be shown and
        // a stop can arrive.
        co_await nextLoopTurn(scheduler_);
      }
    }
    if (job) job->throwIfStopped();
    if (printed == 0) throw StateError("ไม่มีป้ายที่จะพิมพ์");
    if (job) job->finish();
  } catch (...) {
    failure = std::current_exception();
  }
  pages.cancel();
  // Released before the job hears of a stop or failure. The Bluetooth connection is left open, and
  // the next run can reuse it through connectedAddress_.
  busy_ = false;
  if (!failure) co_return printed;
  if (isStickerPrintStop(failure)) {
    if (job) job->stop();
    co_return printed;
  }
  if (job) job->fail(failure);
  // The count goes into the text, since a StateError has no field for it: a refusal on the third
  // label reports 2 printed.
  throw StateError("พิมพ์สำเร็จแล้ว " + std::to_string(printed) + " ป้าย · " + failureMessage(failure, ""));
}

Future<std::vector<NiimbotPrinterDevice>> NiimbotStickerPrinter::scan() {
  try {
    requireAndroid();
    if (occupied()) throw StateError(kNiimbotBusy);
  } catch (...) {
    return Future<std::vector<NiimbotPrinterDevice>>::error(std::current_exception());
  }
  busy_ = true;
  return runScan();
}

Future<std::vector<NiimbotPrinterDevice>> NiimbotStickerPrinter::runScan() {
  std::exception_ptr failure;
  std::vector<NiimbotPrinterDevice> devices;
  try {
    // Optional, so that an error reported with an empty text still differs from no error. Shared
    // for the same reason as the answer in connect().
    const auto reported = std::make_shared<std::optional<std::string>>();
    Future<std::vector<BlueDeviceInfoModel>> scanning =
        plugin_->onStartScan([reported](const std::string& message) { *reported = message; });
    const std::vector<BlueDeviceInfoModel> found =
        co_await sdkCall(std::move(scanning), kConnectLimit, "หมดเวลาค้นหา NIIMBOT กรุณารอหรือลองเปิดแอปใหม่");
    // A reported error outweighs the list: devices returned along with it are dropped.
    if (*reported) throw StateError(adviceFor(**reported));
    for (const BlueDeviceInfoModel& model : found) {
      NiimbotPrinterDevice device{trimWhitespace(model.deviceName.value_or("")),
                                  trimWhitespace(model.deviceHardwareAddress.value_or(""))};
      // Devices without an address cannot be connected, and those without a profile would be
      // refused by connect(), so neither is offered.
      if (device.address.empty() || !NiimbotModelProfile::forName(device.name)) continue;
      // Addresses differing only in letter case are one printer; the first found stays, in the
      // plugin's spelling.
      const std::string key = asciiUpperCase(device.address);
      const bool seen = std::any_of(devices.begin(), devices.end(),
                                    [&key](const NiimbotPrinterDevice& d) { return asciiUpperCase(d.address) == key; });
      if (!seen) devices.push_back(std::move(device));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  busy_ = false;
  if (failure) std::rethrow_exception(failure);
  co_return devices;
}

Future<PrinterProbeResult> NiimbotStickerPrinter::check(const PrinterDeviceConfig& device) {
  // Tested before busy_ is set, so a refused check leaves the running operation's flag alone.
  if (occupied()) co_return PrinterProbeResult{PrinterLinkStatus::offline, kNiimbotBusy};
  busy_ = true;
  std::exception_ptr failure;
  try {
    co_await connect(device);
  } catch (...) {
    // Refusals by connect(), the Android one included, become an offline result with their
    // message, which keeps the returned future from failing.
    failure = std::current_exception();
  }
  busy_ = false;
  if (failure) co_return PrinterProbeResult{PrinterLinkStatus::offline, failureMessage(failure, "เชื่อมต่อไม่สำเร็จ: ")};
  co_return PrinterProbeResult{PrinterLinkStatus::online, "เชื่อมต่อ " + device.deviceName + " แล้ว"};
}

Future<PrinterProbeResult> NiimbotStickerPrinter::connectionStatus(const PrinterDeviceConfig& device) {
  if (!isAndroid_ || !device.enabled || device.linkType != PrinterLinkType::bluetooth ||
      !NiimbotModelProfile::forName(device.deviceName)) {
    co_return PrinterProbeResult{PrinterLinkStatus::offline, "ยังไม่ได้เปิดใช้งานเครื่อง NIIMBOT ที่รองรับบน Android"};
  }
  // Being in use is reported as checking, not offline, because the state of the link cannot be
  // asked for at the moment.
  if (occupied()) co_return PrinterProbeResult{PrinterLinkStatus::checking, "กำลังใช้งานเครื่องพิมพ์"};
  // With no remembered address this differs from any MAC, so a printer not connected through this
  // object is offline without asking the plugin.
  if (connectedAddress_ != normalizedMac(device.macAddress)) {
    co_return PrinterProbeResult{PrinterLinkStatus::offline, "ยังไม่ได้เชื่อมเครื่องที่เลือก · เชื่อมต่อในตั้งค่าเครื่องพิมพ์สติกเกอร์"};
  }
  std::optional<bool> connected;
  std::string failure;
  try {
    // busy_ stays unset, but the query counts as in flight, so a print or scan started before it
    // ends is refused.
    connected = co_await pluginConnected();
  } catch (...) {
    failure = adviceFor(errorText(std::current_exception()));
  }
  // No value means the query itself failed or timed out; false means the plugin answered that the
  // link is down.
  if (!connected) co_return PrinterProbeResult{PrinterLinkStatus::offline, failure};
  if (*connected) co_return PrinterProbeResult{PrinterLinkStatus::online, "เชื่อมต่อ " + device.deviceName + " แล้ว"};
  co_return PrinterProbeResult{PrinterLinkStatus::offline, "การเชื่อมต่อบลูทูธหลุด · กรุณาเชื่อมต่อใหม่"};
}

Future<void> NiimbotStickerPrinter::disconnect() {
  if (occupied()) return Future<void>::failed(StateError("กำลังใช้งาน NIIMBOT กรุณารอ"));
  // With no remembered connection there is nothing to end, so this succeeds without calling the
  // plugin.
  if (!isAndroid_ || !connectedAddress_) return Future<void>::done();
  busy_ = true;
  return runDisconnect();
}

Future<void> NiimbotStickerPrinter::runDisconnect() {
  std::exception_ptr failure;
  try {
    const bool disconnected = co_await sdkCall(plugin_->onDisconnect(), kConnectLimit, kDisconnectTimeout);
    if (!disconnected) throw StateError("ตัดการเชื่อมต่อ NIIMBOT ไม่สำเร็จ");
    // Forgotten only after the plugin confirmed; a failed attempt keeps the address, so
    // disconnect() can be tried again.
    connectedAddress_.reset();
  } catch (...) {
    failure = std::current_exception();
  }
  busy_ = false;
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tamberlo
