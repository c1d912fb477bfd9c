#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamberlo {

// One TLV field of an EMVCo QR text, as it stands in the text.
struct MerchantQrField {
  std::string tag;
  std::string value;
  bool operator==(const MerchantQrField&) const = default;
};

// Tag → value; written out in ascending tag order.
using MerchantQrFieldMap = std::map<std::string, std::string>;

// The sub-fields of a template value (tags 29, 30, 62) in the order they
// first appear; a repeated tag replaces the earlier value in place.
class MerchantQrSubFields {
 public:
  MerchantQrSubFields() = default;
  // Throws FormatError for a length that is not two digits or a value that
  // runs past the end.
  static MerchantQrSubFields read(std::string_view templateValue);
  // Every sub-field in text order, repeats kept; throws as read().
  static std::vector<MerchantQrField> readAll(std::string_view templateValue);

  std::optional<std::string> get(std::string_view tag) const;
  // An absent sub-field reads as empty.
  std::string valueOf(std::string_view tag) const { return get(tag).value_or(""); }
  void set(std::string_view tag, std::string value);
  void remove(std::string_view tag);
  bool empty() const { return fields_.empty(); }
  const std::vector<MerchantQrField>& fields() const { return fields_; }
  // Tag, two-digit length and value of each, in order.
  std::string write() const;

 private:
  std::vector<MerchantQrField> fields_;
};

// Reads, checks and writes the EMVCo texts of Thai merchant and
// bill-payment QRs. Lengths count characters, not UTF-8 bytes. Every
// failure is a FormatError with the Thai message a screen shows.
class MerchantQr {
 public:
  // The fields in text order, tag 63 included.
  static std::vector<MerchantQrField> parse(std::string_view text);
  // Without any tag 63 of the map, the CRC appended; the result is parsed
  // back, so the map must make a baht merchant or bill-payment QR.
  static std::string encode(const MerchantQrFieldMap& fields);
  // The same QR made dynamic (01 = "12") for the amount; the amount is
  // checked before the text.
  static std::string withAmount(std::string_view text, double amount);
  static std::string crc(std::string_view text);
};

}  // namespace tamberlo
