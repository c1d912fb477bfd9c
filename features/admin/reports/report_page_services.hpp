#pragma once

#include <functional>
#include <string>

#include "core/io/text_files.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

class ReportDataHolders;
class TillProviders;

// What the report pages read and reach: the till's holders and stores,
// the report holders, files to save exports through, and the router.
struct ReportPageServices {
  TillProviders& hub;
  ReportDataHolders& reports;
  Scheduler& scheduler;
  const Clock& clock;
  TextFiles files;
  std::function<void(const std::string&)> go;    // replaces the location
  std::function<void(const std::string&)> push;  // on top, so back returns
};

}  // namespace tamberlo
