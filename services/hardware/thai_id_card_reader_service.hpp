#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "domain/models/devices/thai_id_card_reader_config.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/hardware/pcsc_api.hpp"
#include "services/hardware/thai_id_card_data.hpp"
#include "services/print/escpos/printer_probe_result.hpp"
#include "services/print/escpos/usb_printer_info.hpp"

namespace tamberlo {

// Reads the citizen id and the Thai name from a Thai ID card in a PC/SC
// reader; the demo shop never touches one.
class ThaiIdCardReaderService {
 public:
  // `storeId` answers the signed-in shop (empty without one). `pcsc` must
  // serve several threads at once.
  ThaiIdCardReaderService(Scheduler& scheduler, std::shared_ptr<PcscApi> pcsc, std::function<std::string()> storeId);
  ~ThaiIdCardReaderService();
  ThaiIdCardReaderService(const ThaiIdCardReaderService&) = delete;
  ThaiIdCardReaderService& operator=(const ThaiIdCardReaderService&) = delete;

  // Never fails: the demo shop, a disabled reader and a missing reader each
  // answer offline with their own text; else online with the reader's name.
  Future<PrinterProbeResult> probe(const ThaiIdCardReaderConfig& config);
  // The readers for the settings picker; fails in the demo shop.
  Future<std::vector<UsbPrinterInfo>> scanReaders();
  // Every failure is a ThaiIdCardReadException with its Thai message. Sets
  // no time limit: a card call waits for the smart-card service.
  Future<ThaiIdCardData> readCard(const ThaiIdCardReaderConfig& config);

 private:
  struct LoopLine;
  struct ReadOutcome;

  bool isDemo() const;
  Future<ThaiIdCardData> startRead(const std::string& reader);
  void finishRead(std::uint64_t id, ReadOutcome outcome);

  Scheduler& scheduler_;
  std::shared_ptr<PcscApi> pcsc_;
  std::function<std::string()> storeId_;
  std::shared_ptr<LoopLine> line_;
  std::unordered_map<std::uint64_t, Promise<ThaiIdCardData>> pendingReads_;
  std::uint64_t nextRead_ = 0;
};

}  // namespace tamberlo
