/*
 * Unpacks the gzipped seed, parses it as one JSON array and puts its usable rows into a
 * CentralRows. Each row is read leniently, by short or long key and from a value of any kind,
 * while a broken stream or a row that is not an object ends the reading. Errors do not leave the
 * decoder: they are handed back in the result beside the rows stored so far.
 */
#include "services/catalog/central/fennock_seed.hpp"

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "domain/models/common/record_text.hpp"
#include "platform/codec/gzip.hpp"

namespace tamberlo {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

constexpr const char* kSeedDefaultUnit = "ชิ้น";

// Any JSON value as text: a number by its digits, other values as JSON.
std::string seedValueText(element value) {
  switch (value.type()) {
    case element_type::STRING:
      return std::string(value.get_string().value_unsafe());
    case element_type::INT64:
      return std::to_string(value.get_int64().value_unsafe());
    case element_type::UINT64:
      return std::to_string(value.get_uint64().value_unsafe());
    case element_type::DOUBLE: {
      const double number = value.get_double().value_unsafe();
      // A whole number is written without fraction or exponent, so a code stored as 8.85e12 reads
      // "8850000000000". The bound keeps the cast within int64.
      if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e18) {
        return std::to_string(int64_t(number));
      }
      char text[32];
      const auto end = std::to_chars(text, text + sizeof text, number).ptr;
      return std::string(text, end);
    }
    default:
      return simdjson::minify(value);
  }
}

// The short key, or the long one when the short is absent or null.
std::optional<std::string> seedField(simdjson::dom::object row, std::string_view shortKey, std::string_view longKey) {
  for (std::string_view key : {shortKey, longKey}) {
    element value;
    // An empty short value still wins over the long key; just an absent or null one falls through.
    if (row.at_key(key).get(value) == simdjson::SUCCESS && !value.is_null()) return seedValueText(value);
  }
  return std::nullopt;
}

std::optional<CentralProduct> seedProduct(simdjson::dom::object row, const DateTime& loadedAt) {
  const std::string code = trimWhitespace(seedField(row, "i", "id").value_or(""));
  const std::string name = trimWhitespace(seedField(row, "n", "name").value_or(""));
  // Without a code or a name the row is skipped and not counted, and the reading goes on.
  if (code.empty() || name.empty()) return std::nullopt;
  std::string unit = trimWhitespace(seedField(row, "u", "unit").value_or(""));
  if (unit.empty() || unit == "-") unit = kSeedDefaultUnit;
  std::string image = trimWhitespace(seedField(row, "g", "imageUrl").value_or(""));
  return CentralProduct{.id = code,
                        .name = name,
                        .category = trimWhitespace(seedField(row, "c", "category").value_or("")),
                        .unit = std::move(unit),
                        .barcode = code,
                        .imageUrl = image.empty() ? std::nullopt : std::optional<std::string>(std::move(image)),
                        .updatedAt = loadedAt};
}

}  // namespace

FennockSeedDecode decodeFennockSeed(Bytes gzip, const DateTime& loadedAt) {
  FennockSeedDecode out;
  try {
    Bytes text = gzipDecompress(gzip);
    // The compressed bytes are freed before the parse needs memory of its own.
    gzip = Bytes();
    // simdjson reads a few bytes past the end.
    text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
    simdjson::dom::parser parser;
    simdjson::dom::array rows;
    // The `false` tells simdjson not to copy the text into a padded buffer, which is why the
    // padding is reserved above.
    if (auto error = parser.parse(text.data(), text.size(), false).get_array().get(rows)) {
      throw std::runtime_error(std::string("seed is not a JSON array: ") + simdjson::error_message(error));
    }
    // Set before the rows are read, so a bad row later on still leaves a result that replaces the
    // catalogue with the rows before it.
    out.replaces = true;
    out.rows.products.reserve(rows.size());
    for (element row : rows) {
      simdjson::dom::object fields;
      if (row.get_object().get(fields)) throw std::runtime_error("seed row is not an object");
      if (auto product = seedProduct(fields, loadedAt)) {
        out.rows.put(std::move(*product));
        ++out.stored;
      }
    }
  } catch (...) {
    out.failure = std::current_exception();
  }
  return out;
}

}  // namespace tamberlo
