#pragma once

#include <string>

namespace tamberlo {

// One entry of a device picker: a USB printer by its numbers, or a
// smart-card reader, whose name is its identifier too.
struct UsbPrinterInfo {
  std::string name;
  int vendorId = 0;
  int productId = 0;
  std::string identifier;
  bool supported = false;
  bool permitted = false;

  // A PC/SC reader as the picker lists it.
  static UsbPrinterInfo smartCardReader(const std::string& readerName) {
    return {readerName, 0, 0, readerName, true, true};
  }

  bool operator==(const UsbPrinterInfo&) const = default;
};

}  // namespace tamberlo
