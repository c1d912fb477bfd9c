#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/shell_errors.hpp"
#include "platform/storage/preference_value.hpp"
#include "platform/storage/preferences.hpp"

namespace tamberlo {

// The registration of a device-only shop refused: the device still holds
// data of the code, or its data cannot be read with certainty.
class LocalRegistrationPreflightException : public StateError {
 public:
  using StateError::StateError;
};

// Every preference entry, in the store's order.
using PreferencesSnapshot = std::vector<std::pair<std::string, PreferenceValue>>;
PreferencesSnapshot snapshotOf(const Preferences& preferences);

// Guards a new device-only shop against inheriting an earlier shop's data
// of the same code. Fails closed: what it cannot read refuses.
class LocalRegistrationPreflight {
 public:
  static constexpr const char* kUnreadable = "ยังตรวจข้อมูลร้านเดิมในเครื่องไม่ได้ กรุณาลองใหม่หรือกู้คืนข้อมูล";
  static constexpr const char* kCollision = "พบข้อมูลร้านเดิมในเครื่องนี้ กรุณากู้คืนร้านเดิมก่อนสมัครใหม่";

  // The four durable text keys of the code; the code must be a new shop's.
  static std::vector<std::string> durableKeysFor(const std::string& code);
  // Returns when the device holds nothing of the code. `durableTexts` maps
  // each durable key to its text or to nothing.
  static void assertEmpty(const std::map<std::string, std::optional<std::string>>& durableTexts,
                          const std::string& code, const PreferencesSnapshot& snapshot);
};

}  // namespace tamberlo
