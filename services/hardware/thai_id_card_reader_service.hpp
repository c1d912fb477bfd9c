#pragma once

#include <functional>
#include <string>

#include "domain/models/thai_id_card_reader_config.hpp"
#include "platform/async/future.hpp"
#include "services/hardware/smart_card_reader_list.hpp"
#include "services/print/printer_probe_result.hpp"

namespace tamberlo {

// The Thai ID-card reader as the till's device status sees it.
class ThaiIdCardReaderService {
 public:
  // `storeId` answers the signed-in shop (empty without one).
  ThaiIdCardReaderService(SmartCardReaderList& readers, std::function<std::string()> storeId)
      : readers_(readers), storeId_(std::move(storeId)) {}

  // Never fails: the demo shop, a disabled reader and a missing reader each
  // answer offline with their own text; else online with the reader's name.
  Future<PrinterProbeResult> probe(const ThaiIdCardReaderConfig& config);

 private:
  SmartCardReaderList& readers_;
  std::function<std::string()> storeId_;
};

}  // namespace tamberlo
