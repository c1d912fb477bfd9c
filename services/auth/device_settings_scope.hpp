#pragma once

#include <string>

namespace tamberlo {

// The shop whose device settings are in use, one value for the process.
// The least form the session needs: the device-settings store builds its
// keys from this code when it is written.
class DeviceSettingsScope {
 public:
  void setCurrentShop(std::string storeId) { currentShop_ = std::move(storeId); }
  const std::string& currentShop() const { return currentShop_; }

 private:
  std::string currentShop_;
};

}  // namespace tamberlo
