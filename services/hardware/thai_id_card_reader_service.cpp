/*
 * Offers probing, listing and card reading as futures, keeping the blocking smart-card calls off
 * the loop. A demo shop is answered at once, without touching a reader. A card read has two
 * stages: a background job picks the reader, then startRead() runs the read on its own thread,
 * which posts the outcome back for finishRead() to settle on the loop. The shared LoopLine lets
 * those threads outlive the service, which must itself be destroyed on the loop.
 */
#include "services/hardware/thai_id_card_reader_service.hpp"

#include <mutex>
#include <optional>
#include <thread>

#include "core/demo_shop.hpp"
#include "platform/async/background.hpp"
#include "services/hardware/pcsc_card_read.hpp"

namespace tamberlo {
namespace {

constexpr const char* kNoPcscReader = "ไม่พบเครื่องอ่าน PC/SC — เสียบ USB และติดตั้งไดรเวอร์ CCID ก่อน";
constexpr const char* kDemoShopReads = "ร้านเดโม่ไม่อ่านบัตรประชาชนจริง กรุณาใช้ข้อมูลตัวอย่าง";

PrinterProbeResult readerOffline(std::string message) { return {PrinterLinkStatus::offline, std::move(message)}; }

}  // namespace

// How a read's thread reaches the loop: closed when the service goes, so a
// read still waiting on the card finds no one to answer.
struct ThaiIdCardReaderService::LoopLine {
  // Guards scheduler, which read threads test and use; it cannot be cleared in the middle of a
  // post.
  std::mutex mutex;
  Scheduler* scheduler = nullptr;
  ThaiIdCardReaderService* service = nullptr;  // read and written on the loop only
};

// data is set only by a successful read. finishRead() goes by data alone, so a failure with an
// empty error text still counts as one.
struct ThaiIdCardReaderService::ReadOutcome {
  std::optional<ThaiIdCardData> data;
  std::string error;
};

ThaiIdCardReaderService::ThaiIdCardReaderService(Scheduler& scheduler, std::shared_ptr<PcscApi> pcsc,
                                                 std::function<std::string()> storeId)
    : scheduler_(scheduler), pcsc_(std::move(pcsc)), storeId_(std::move(storeId)), line_(std::make_shared<LoopLine>()) {
  line_->scheduler = &scheduler_;
  line_->service = this;
}

// Taking the lock waits for a thread that is just posting. Later threads see no scheduler and give
// up; an outcome already posted finds no service when it runs.
ThaiIdCardReaderService::~ThaiIdCardReaderService() {
  std::lock_guard lock(line_->mutex);
  line_->scheduler = nullptr;
  line_->service = nullptr;
}

bool ThaiIdCardReaderService::isDemo() const { return DemoShop::isDemo(storeId_ ? storeId_() : std::string()); }

Future<PrinterProbeResult> ThaiIdCardReaderService::probe(const ThaiIdCardReaderConfig& config) {
  using Result = Future<PrinterProbeResult>;
  if (isDemo()) return Result::value(readerOffline("ร้านเดโม่ไม่เชื่อมเครื่องอ่านบัตรประชาชนจริง"));
  if (!config.device.enabled) return Result::value(readerOffline("เครื่องอ่านบัตรถูกปิดใช้งาน"));
  // Captures the shared API and a copy of the config, not this, so the job may outlast the
  // service.
  return runInBackground(scheduler_, [pcsc = pcsc_, config] {
    const std::string reader = resolvePcscReader(listPcscReaders(*pcsc), config);
    if (reader.empty()) return readerOffline(kNoPcscReader);
    return PrinterProbeResult{PrinterLinkStatus::online, "พบเครื่องอ่าน Smart Card · " + reader};
  });
}

Future<std::vector<UsbPrinterInfo>> ThaiIdCardReaderService::scanReaders() {
  using Result = Future<std::vector<UsbPrinterInfo>>;
  // Unlike probe(), which reports offline as a normal result, a refusal here fails the future.
  if (isDemo()) return Result::failed(ThaiIdCardReadException(kDemoShopReads));
  return runInBackground(scheduler_, [pcsc = pcsc_] {
    std::vector<UsbPrinterInfo> entries;
    for (const std::string& reader : listPcscReaders(*pcsc)) entries.push_back(UsbPrinterInfo::smartCardReader(reader));
    return entries;
  });
}

Future<ThaiIdCardData> ThaiIdCardReaderService::readCard(const ThaiIdCardReaderConfig& config) {
  using Result = Future<ThaiIdCardData>;
  if (isDemo()) return Result::failed(ThaiIdCardReadException(kDemoShopReads));
  if (!config.device.enabled) return Result::failed(ThaiIdCardReadException("เครื่องอ่านบัตรถูกปิดใช้งาน — เปิดที่ตั้งค่า"));
  // Gives no claim on the service. Once that is gone, lock() yields null, or a line with a null
  // service if a read thread still holds it; both are tested below.
  std::weak_ptr<LoopLine> line = line_;
  return runInBackground(scheduler_,
                         [pcsc = pcsc_, config] { return resolvePcscReader(listPcscReaders(*pcsc), config); })
      .then([line](const std::string& reader) -> Result {
        if (reader.empty()) return Result::failed(ThaiIdCardReadException(kNoPcscReader));
        const auto open = line.lock();
        // The service went while the readers were listed: nobody waits.
        if (!open || !open->service) return Promise<ThaiIdCardData>().future();
        return open->service->startRead(reader);
      });
}

Future<ThaiIdCardData> ThaiIdCardReaderService::startRead(const std::string& reader) {
  // The thread carries only this number, so the promise itself stays in the map on the loop.
  const std::uint64_t id = nextRead_++;
  Promise<ThaiIdCardData> promise;
  // Registered before the thread starts, so that finishRead() can find it however fast the read
  // is.
  pendingReads_.emplace(id, promise);
  // A thread of its own, not a kept worker: a card call may block for as
  // long as the smart-card service takes. Only the name goes in.
  auto read = [line = line_, pcsc = pcsc_, reader, id] {
    ReadOutcome outcome;
    try {
      outcome.data = readPcscCard(*pcsc, reader);
    } catch (const std::exception& e) {
      outcome.error = e.what();
    }
    // Taken only after the card read has ended, so a blocked card never holds up the destructor.
    // It stays held from the check through the post.
    std::lock_guard lock(line->mutex);
    if (!line->scheduler) return;
    line->scheduler->post([line, id, outcome = std::move(outcome)]() mutable {
      // Checked again because the service may go between the post and this run; on the loop no
      // lock is needed.
      if (line->service) line->service->finishRead(id, std::move(outcome));
    });
  };
  try {
    // Nothing joins this thread, so it owns all it uses: the line, the API and the reader name.
    std::thread(std::move(read)).detach();
  } catch (const std::system_error& e) {
    // The thread could not be started, so no outcome will ever come to remove this entry.
    pendingReads_.erase(id);
    return Future<ThaiIdCardData>::failed(ThaiIdCardReadException(e.what()));
  }
  return promise.future();
}

void ThaiIdCardReaderService::finishRead(std::uint64_t id, ReadOutcome outcome) {
  const auto pending = pendingReads_.find(id);
  if (pending == pendingReads_.end()) return;
  // Copied out and erased before settling, so the map is already in order should settling lead to
  // another read.
  const Promise<ThaiIdCardData> promise = pending->second;
  pendingReads_.erase(pending);
  if (outcome.data) {
    promise.setValue(std::move(*outcome.data));
  } else {
    promise.setError(ThaiIdCardReadException(outcome.error));
  }
}

}  // namespace tamberlo
