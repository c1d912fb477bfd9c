/*
 * Reads the maintenance switch and its message from a cloud document; a document that does not
 * exist leaves the defaults.
 */
#include "services/system/system_control.hpp"

#include "platform/cloud/cloud_value_json.hpp"

namespace tamberlo {
namespace {

std::string textForm(const CloudValue& value) {
  if (value.isNull()) return "";
  if (value.type() == CloudValue::Type::String) return value.asString();
  return cloudValueToJson(value).dump();
}

}  // namespace

SystemControl SystemControl::of(const DocumentSnapshot& snapshot) {
  SystemControl control;
  if (!snapshot.exists) return control;
  const auto maintenance = snapshot.data.find("maintenance");
  // Only a real boolean true turns maintenance on; the string "true" or a number leaves it off,
  // while the message accepts any type through textForm.
  control.maintenance = maintenance != snapshot.data.end() && maintenance->second.type() == CloudValue::Type::Boolean &&
                        maintenance->second.asBool();
  const auto message = snapshot.data.find("message");
  if (message != snapshot.data.end()) control.message = textForm(message->second);
  return control;
}

}  // namespace tamberlo
