#pragma once

#include <stdexcept>
#include <string>

#include "domain/models/common/record_text.hpp"

namespace tamberlo {

// What a read of a Thai national ID card gives.
struct ThaiIdCardData {
  std::string citizenId;  // 13 digits
  std::string titleTh;
  std::string firstNameTh;
  std::string lastNameTh;

  // Title, first and last name, each trimmed, empty parts left out, one blank between.
  std::string fullNameTh() const {
    std::string name;
    for (const std::string* part : {&titleTh, &firstNameTh, &lastNameTh}) {
      const std::string text = trimWhitespace(*part);
      if (text.empty()) continue;
      if (!name.empty()) name += ' ';
      name += text;
    }
    return name;
  }

  bool operator==(const ThaiIdCardData&) const = default;
};

// A failed card operation; its Thai message is shown to the user unchanged.
class ThaiIdCardReadException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tamberlo
