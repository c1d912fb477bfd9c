#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// What the NIIMBOT print plugin exchanges with its native side, each with
// its map form (keys in their order; doubles always written with a
// fraction).
namespace tamberlo {

// A printer as the native scan reports it.
struct BlueDeviceInfoModel {
  std::optional<std::string> deviceName;
  std::optional<std::string> deviceHardwareAddress;
  // A number, or null when not available.
  nlohmann::ordered_json connectionState;

  nlohmann::ordered_json toMap() const;
  // InvalidArgumentError when a key holds a value of the wrong type.
  static BlueDeviceInfoModel fromMap(const nlohmann::ordered_json& map);
};

struct NiimbotLabelSize {
  double width = 0;
  double height = 0;
  nlohmann::ordered_json toMap() const;
};

enum class NiimbotLabelOrientation { portrait };
enum class NiimbotLabelAlignment { center };
enum class NiimbotRotation { degree0 };
enum class NiimbotPrintErrorCode { emptyElements, elementOutOfBounds, invalidDimensions };

const char* toName(NiimbotLabelOrientation orientation);
const char* toName(NiimbotLabelAlignment alignment);
const char* toName(NiimbotPrintErrorCode code);
int degreesOf(NiimbotRotation rotation);

// The label the elements are laid out on, in millimetres.
struct NiimbotLabelLayout {
  NiimbotLabelSize size;
  NiimbotLabelOrientation orientation = NiimbotLabelOrientation::portrait;
  NiimbotLabelAlignment horizontalAlignment = NiimbotLabelAlignment::center;
  NiimbotLabelAlignment verticalAlignment = NiimbotLabelAlignment::center;
  double padding = 0;
  nlohmann::ordered_json toMap() const;
};

// Millimetres from the label's top-left corner.
struct NiimbotRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  nlohmann::ordered_json toMap() const;
};

// Something printable on a label.
class NiimbotPrintElement {
 public:
  virtual ~NiimbotPrintElement() = default;
  virtual const NiimbotRect& frame() const = 0;
  virtual nlohmann::ordered_json toMap() const = 0;
};

// A PNG placed in a frame; the only kind of element.
class NiimbotImageElement : public NiimbotPrintElement {
 public:
  NiimbotImageElement(std::vector<std::uint8_t> png, NiimbotRect frame, NiimbotRotation rotation, int processingType,
                      double threshold);
  const NiimbotRect& frame() const override { return frame_; }
  const std::vector<std::uint8_t>& imageData() const { return png_; }
  nlohmann::ordered_json toMap() const override;

 private:
  std::vector<std::uint8_t> png_;
  NiimbotRect frame_;
  NiimbotRotation rotation_;
  int processingType_;
  double threshold_;
};

using NiimbotPrintElements = std::vector<std::shared_ptr<const NiimbotPrintElement>>;

// A print refused before it reached the native side.
class NiimbotPrintException : public std::exception {
 public:
  NiimbotPrintException(NiimbotPrintErrorCode code, std::string message,
                        std::optional<int> elementIndex = std::nullopt);
  NiimbotPrintErrorCode code() const { return code_; }
  const std::string& message() const { return message_; }
  const std::optional<int>& elementIndex() const { return elementIndex_; }
  // "NiimbotPrintException(code): message", or with the index
  // "NiimbotPrintException(code, element i): message".
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  NiimbotPrintErrorCode code_;
  std::string message_;
  std::optional<int> elementIndex_;
  std::string text_;
};

}  // namespace tamberlo
