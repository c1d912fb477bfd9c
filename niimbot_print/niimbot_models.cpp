/*
 * Turns the plugin's values into the JSON maps its native side reads, and reads a scanned device
 * back from one. Nested values build on each other: a layout extends its size's map, and an image
 * element embeds its frame's map. Keys keep the order of assignment because ordered_json preserves
 * insertion order. Reading is strict about types but treats a missing key like null.
 */
#include "niimbot_print/niimbot_models.hpp"

#include <QByteArray>

#include "core/shell_errors.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// A missing key and a null both give nullopt; an empty text stays a text, and any other type
// throws.
std::optional<std::string> optionalText(const Json& map, const char* key) {
  const auto found = map.find(key);
  if (found == map.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) throw InvalidArgumentError(std::string("BlueDeviceInfoModel: ") + key + " is not a text");
  return found->get<std::string>();
}

// Keeps the key in the map with null instead of leaving it out.
Json optionalJson(const std::optional<std::string>& value) { return value ? Json(*value) : Json(); }

std::string base64Of(const std::vector<std::uint8_t>& bytes) {
  // PNG bytes aren't valid UTF-8, which dump() demands of strings, so they travel as Base64: 3
  // bytes become 4 characters.
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
      .toBase64()
      .toStdString();
}

}  // namespace

Json BlueDeviceInfoModel::toMap() const {
  Json map = Json::object();
  map["deviceName"] = optionalJson(deviceName);
  map["deviceHardwareAddress"] = optionalJson(deviceHardwareAddress);
  // The field can hold any JSON, so a non-number is written as null, a form fromMap() accepts
  // back.
  map["connectionState"] = connectionState.is_number() ? connectionState : Json();
  return map;
}

BlueDeviceInfoModel BlueDeviceInfoModel::fromMap(const Json& map) {
  if (!map.is_object()) throw InvalidArgumentError("BlueDeviceInfoModel: not a map");
  BlueDeviceInfoModel device;
  device.deviceName = optionalText(map, "deviceName");
  device.deviceHardwareAddress = optionalText(map, "deviceHardwareAddress");
  if (const auto state = map.find("connectionState"); state != map.end() && !state->is_null()) {
    if (!state->is_number()) throw InvalidArgumentError("BlueDeviceInfoModel: connectionState is not a number");
    device.connectionState = *state;
  }
  return device;
}

Json NiimbotLabelSize::toMap() const {
  Json map = Json::object();
  map["width"] = width;
  map["height"] = height;
  return map;
}

const char* toName(NiimbotLabelOrientation) { return "portrait"; }
const char* toName(NiimbotLabelAlignment) { return "center"; }
int degreesOf(NiimbotRotation) { return 0; }

const char* toName(NiimbotPrintErrorCode code) {
  switch (code) {
    case NiimbotPrintErrorCode::emptyElements:
      return "emptyElements";
    case NiimbotPrintErrorCode::elementOutOfBounds:
      return "elementOutOfBounds";
    case NiimbotPrintErrorCode::invalidDimensions:
      return "invalidDimensions";
  }
  // Reached only by a value cast from outside the enumerators.
  return "";
}

Json NiimbotLabelLayout::toMap() const {
  // Starts from the size's map, so width and height sit beside orientation and padding, not in a
  // nested object.
  Json map = size.toMap();
  map["orientation"] = toName(orientation);
  map["horizontalAlignment"] = toName(horizontalAlignment);
  map["verticalAlignment"] = toName(verticalAlignment);
  map["padding"] = padding;
  return map;
}

Json NiimbotRect::toMap() const {
  Json map = Json::object();
  map["x"] = x;
  map["y"] = y;
  map["width"] = width;
  map["height"] = height;
  return map;
}

NiimbotImageElement::NiimbotImageElement(std::vector<std::uint8_t> png, NiimbotRect frame, NiimbotRotation rotation,
                                         int processingType, double threshold)
    : png_(std::move(png)),
      frame_(frame),
      rotation_(rotation),
      processingType_(processingType),
      threshold_(threshold) {}

Json NiimbotImageElement::toMap() const {
  Json map = Json::object();
  map["type"] = "image";
  map["frame"] = frame_.toMap();
  map["imageData"] = base64Of(png_);
  map["rotation"] = degreesOf(rotation_);
  map["processingType"] = processingType_;
  map["threshold"] = threshold_;
  return map;
}

NiimbotPrintException::NiimbotPrintException(NiimbotPrintErrorCode code, std::string message,
                                             std::optional<int> elementIndex)
    : code_(code), message_(std::move(message)), elementIndex_(elementIndex) {
  // Built once here so that what(), which is noexcept, only returns a pointer. Index 2 with
  // elementOutOfBounds gives "NiimbotPrintException(elementOutOfBounds, element 2): " and then the
  // message.
  text_ = std::string("NiimbotPrintException(") + toName(code_) +
          (elementIndex_ ? ", element " + std::to_string(*elementIndex_) : std::string()) + "): " + message_;
}

}  // namespace tamberlo
