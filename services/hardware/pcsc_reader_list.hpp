#pragma once

#include "platform/async/scheduler.hpp"
#include "services/hardware/smart_card_reader_list.hpp"

namespace tamberlo {

// The PC/SC readers, listed through pcsclite on a worker thread, since the
// card service may take its time to answer.
class PcscReaderList : public SmartCardReaderList {
 public:
  explicit PcscReaderList(Scheduler& scheduler) : scheduler_(scheduler) {}
  Future<std::vector<std::string>> readerNames() override;

 private:
  Scheduler& scheduler_;
};

}  // namespace tamberlo
