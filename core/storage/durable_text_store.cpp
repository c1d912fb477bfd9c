#include "core/storage/durable_text_store.hpp"

#include "core/shell_errors.hpp"

namespace tamberlo {

Future<std::optional<std::string>> DurableTextStore::readDurableText(const std::string& key) {
  return Future<std::optional<std::string>>::value(preferences_.getString(key));
}

Future<std::shared_ptr<const std::string>> DurableTextStore::readLargeDurableText(const std::string& key) {
  return Future<std::shared_ptr<const std::string>>::value(preferences_.getSharedString(key));
}

Future<void> DurableTextStore::writeDurableText(std::string key, std::string value) {
  return deletionGuardedSetString(fence_, preferences_, std::move(key), std::move(value)).then([](bool saved) {
    if (!saved) throw StateError("บันทึกข้อมูลในเครื่องไม่สำเร็จ");
  });
}

Future<void> DurableTextStore::removeDurableText(const std::string& key) {
  if (!preferences_.remove(key)) return Future<void>::failed(StateError("ลบข้อมูลในเครื่องไม่สำเร็จ"));
  return Future<void>::done();
}

Future<std::optional<std::string>> DurableTextStore::peekDurableText(const std::string& key) {
  try {
    preferences_.reload();
  } catch (...) {
    return Future<std::optional<std::string>>::error(std::current_exception());
  }
  return readDurableText(key);
}

}  // namespace tamberlo
