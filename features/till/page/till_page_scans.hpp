#pragma once

#include <QString>
#include <string>

#include "features/till/page/till_page_services.hpp"
#include "features/till/page/till_page_state.hpp"
#include "features/till/scan/till_scan_duplicate_guard.hpp"
#include "platform/async/future.hpp"

namespace tamberlo {

class TillPage;

// The codes the till page takes: a submitted query, a wedge or camera scan,
// a receipt coupon, and quick add for a code the catalogue does not know.
class TillPageScans {
 public:
  TillPageScans(TillPage& page, TillPageState& state, const TillPageServices& services)
      : page_(page), state_(state), services_(services) {}

  void onQuerySubmit(const QString& text);
  Future<void> handleScanCode(std::string code);
  Future<void> onScanChipTap();

 private:
  Future<void> handleCouponScan(std::string code);
  Future<void> openQuickAdd(std::string code);

  TillPage& page_;
  TillPageState& state_;
  const TillPageServices& services_;
  TillScanDuplicateGuard duplicates_;
};

}  // namespace tamberlo
