#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/storage/account_deletion_fence_storage.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/codec/bytes.hpp"
#include "platform/files/app_support_directory.hpp"

namespace tamberlo {

// What one kind of marker is called and where it lives.
struct MarkerKind {
  std::string_view prefix;      // key = prefix + shop code
  std::string_view marker;      // the only text a marker file may hold
  std::string_view folderName;  // inside the application-support folder
};

// One marker file per shop code, "<code>.marker", holding exactly the marker
// text (UTF-8, no line end). A marker is written through a temporary file
// and a rename, read back, and never removed; no path is followed through
// a link.
class FileAccountDeletionFenceStorage : public AccountDeletionFenceStorage {
 public:
  using RandomBytes = std::function<Bytes(size_t)>;

  // Without a loop (tools, tests) a marker is written in place.
  FileAccountDeletionFenceStorage(AppSupportDirectory appSupport, MarkerKind kind, RandomBytes random);
  // Writes a marker on a worker, its answer coming back through `loop`: a
  // durable write waits for the disk twice, too long for a turn of the loop.
  FileAccountDeletionFenceStorage(AppSupportDirectory appSupport, MarkerKind kind, RandomBytes random, Scheduler& loop);

  Future<std::optional<std::string>> read(const std::string& key) override;
  Future<void> write(const std::string& key, const std::string& value) override;
  Future<std::set<std::string>> keys() override;

 private:
  std::filesystem::path folder() const;
  std::filesystem::path fileOf(const std::string& key) const;
  std::optional<std::string> readNow(const std::string& key) const;
  void writeNow(const std::string& key, const std::string& value) const;
  void commit(const std::string& key, const std::filesystem::path& file, const std::filesystem::path& temporary) const;
  std::set<std::string> keysNow() const;

  AppSupportDirectory appSupport_;
  MarkerKind kind_;
  RandomBytes random_;
  Scheduler* loop_ = nullptr;
};

}  // namespace tamberlo
