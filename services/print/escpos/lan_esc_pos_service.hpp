#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "domain/models/devices/printer_device_config.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/print/escpos/printer_probe_result.hpp"
#include "services/print/escpos/printer_socket.hpp"

namespace tamberlo {

// Raw ESC/POS over TCP. Jobs to one printer (host and port) run strictly one
// after another in call order; a check never connects while a job is
// recorded, and concurrent checks of one printer share one attempt. The
// composition owns the one instance.
class LanEscPosService {
 public:
  LanEscPosService(Scheduler& scheduler, PrinterSocketFactory sockets)
      : scheduler_(scheduler), sockets_(std::move(sockets)) {}

  // Completes when the printer has taken the bytes; a StateError with a Thai
  // message otherwise. Empty bytes complete at once without connecting.
  Future<void> printBytes(const std::vector<std::uint8_t>& bytes, const PrinterDeviceConfig& config);
  // Never fails.
  Future<PrinterProbeResult> probe(const PrinterDeviceConfig& config);

  // Above 0 clamped to 1–65535; 0 or below is 9100.
  static int resolvePort(int port);
  static std::string key(const PrinterDeviceConfig& config);
  static std::string friendlySocketError(const std::string& host, int port, const std::string& error);

 private:
  Future<void> runJob(Future<void> previous, std::string printerKey, std::vector<std::uint8_t> bytes,
                      PrinterDeviceConfig config);
  Future<void> send(std::vector<std::uint8_t> bytes, std::string host, int port);
  Future<PrinterProbeResult> check(std::string host, int port);
  template <class T>
  struct Record {
    std::uint64_t id;
    Future<T> future;
  };

  Scheduler& scheduler_;
  PrinterSocketFactory sockets_;
  std::uint64_t nextRecordId_ = 0;
  std::map<std::string, Record<void>> jobs_;
  std::map<std::string, Record<PrinterProbeResult>> probes_;
};

}  // namespace tamberlo
