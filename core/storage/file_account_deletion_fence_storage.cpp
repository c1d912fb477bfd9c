/*
 * Keeps each marker as a small file named after its shop code, in one folder for the marker kind.
 * Keys are checked and turned into paths by fileOf, and the public calls wrap the synchronous work
 * in futures; with a loop, writing moves to a worker. A new marker is written to a temporary file,
 * renamed into place and read back, so a half-written one does not appear under the final name.
 */
#include "core/storage/file_account_deletion_fence_storage.hpp"

#include "core/shop_code.hpp"
#include "platform/async/background.hpp"
#include "platform/codec/hex.hpp"
#include "platform/files/durable_write.hpp"
#include "platform/files/file_entries.hpp"
#include "platform/files/file_system_error.hpp"
#include "platform/files/owner_only_folder.hpp"
#include "platform/files/text_file.hpp"
#include "platform/time/format_error.hpp"

namespace tamberlo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kExtension = ".marker";
constexpr size_t kShopCodeLength = 10;
constexpr size_t kTemporaryRandomBytes = 16;

// The synchronous work as a finished future: file access is quick and local.
template <class F>
auto settled(F work) -> Future<decltype(work())> {
  using T = decltype(work());
  // Whatever the work throws ends up in the future, so callers meet failures in one place, when
  // they await it.
  try {
    if constexpr (std::is_void_v<T>) {
      work();
      return Future<void>::done();
    } else {
      return Future<T>::value(work());
    }
  } catch (...) {
    return Future<T>::error(std::current_exception());
  }
}

// A missing path or a regular file; a folder, a link or anything else is
// never read through or written over.
void requireNoLink(const fs::path& file) {
  const EntryType type = entryTypeOf(file);
  if (type != EntryType::Missing && type != EntryType::File) {
    throw FileSystemError("Unsupported fence entry", file.string());
  }
}

// Clean-up after a failed write; the write's own failure is what the caller
// hears.
void removeTemporary(const fs::path& temporary) {
  try {
    removeFileIfExists(temporary);
  } catch (const FileSystemError&) {
  }
}

// A name has 17 characters, 10 of code and 7 of extension. Temporary files left by an interrupted
// write end in .tmp and so are not listed as markers.
bool isMarkerName(std::string_view name) {
  return name.size() == kShopCodeLength + kExtension.size() && name.ends_with(kExtension) &&
         isShopCode(name.substr(0, kShopCodeLength));
}

}  // namespace

FileAccountDeletionFenceStorage::FileAccountDeletionFenceStorage(AppSupportDirectory appSupport, MarkerKind kind,
                                                                 RandomBytes random)
    : appSupport_(std::move(appSupport)), kind_(kind), random_(std::move(random)) {}

FileAccountDeletionFenceStorage::FileAccountDeletionFenceStorage(AppSupportDirectory appSupport, MarkerKind kind,
                                                                 RandomBytes random, Scheduler& loop)
    : appSupport_(std::move(appSupport)), kind_(kind), random_(std::move(random)), loop_(&loop) {}

Future<std::optional<std::string>> FileAccountDeletionFenceStorage::read(const std::string& key) {
  return settled([&] { return readNow(key); });
}

Future<void> FileAccountDeletionFenceStorage::write(const std::string& key, const std::string& value) {
  if (loop_ == nullptr) return settled([&] { writeNow(key, value); });
  // The worker writes through a copy of its own, so it never outlives what it uses.
  FileAccountDeletionFenceStorage inPlace(appSupport_, kind_, random_);
  // The copy is built without a loop and is moved into the task, so the write does not depend on
  // this object still being there.
  return runInBackground(*loop_, [inPlace = std::move(inPlace), key, value] { inPlace.writeNow(key, value); });
}

Future<std::set<std::string>> FileAccountDeletionFenceStorage::keys() {
  return settled([&] { return keysNow(); });
}

fs::path FileAccountDeletionFenceStorage::folder() const { return appSupport_.folder(kind_.folderName); }

// The rest of the key becomes a file name only after it has passed as a shop code; any other key
// fails before the disk is touched.
fs::path FileAccountDeletionFenceStorage::fileOf(const std::string& key) const {
  const std::string_view view(key);
  if (!view.starts_with(kind_.prefix) || !isShopCode(view.substr(kind_.prefix.size()))) {
    throw FormatError("Invalid fence key");
  }
  return folder() / (std::string(view.substr(kind_.prefix.size())) + std::string(kExtension));
}

std::optional<std::string> FileAccountDeletionFenceStorage::readNow(const std::string& key) const {
  const fs::path file = fileOf(key);
  requireNoLink(file);
  try {
    return readUtf8File(file);
  } catch (const FileSystemError&) {
    // A marker that vanished while being read is no marker.
    if (entryTypeOf(file) == EntryType::Missing) return std::nullopt;
    // A marker that exists but cannot be read stays a failure: answering none would make a fenced
    // shop look unfenced.
    throw;
  }
}

void FileAccountDeletionFenceStorage::writeNow(const std::string& key, const std::string& value) const {
  if (value != kind_.marker) throw FormatError("Invalid fence marker");
  const fs::path file = fileOf(key);
  makeOwnerOnlyFolder(file.parent_path());
  requireNoLink(file);
  const std::optional<std::string> current = readNow(key);
  // Writing the same marker again succeeds without touching the file. Different content is refused
  // below and not replaced, so an unexpected file stays as it was found.
  if (current == value) return;
  if (current) throw FormatError("Existing fence is unreadable");

  fs::path temporary = file;
  // The 16 random bytes give 32 hex characters, which keeps writers of the same marker off each
  // other's temporary file. It lies in the marker's own folder, so the rename does not cross file
  // systems.
  temporary += "." + hexEncode(random_(kTemporaryRandomBytes)) + ".tmp";
  try {
    writeFileDurably(temporary, value, FileAccess::ownerOnly);
    commit(key, file, temporary);
  } catch (...) {
    removeTemporary(temporary);
    throw;
  }
  // After a successful rename there is normally nothing left to remove. The file is still there
  // when the rename failed but another writer's marker was accepted.
  removeTemporary(temporary);
}

// Renames the temporary file into place and confirms the marker reads back.
void FileAccountDeletionFenceStorage::commit(const std::string& key, const fs::path& file,
                                             const fs::path& temporary) const {
  try {
    renameDurably(temporary, file);
  } catch (const FileSystemError&) {
    // Another writer may have put the same marker in place first.
    if (readNow(key) != kind_.marker) throw;
  }
  // Checked after a rename that reported success too, so a write counts as done only once the
  // marker can be read under its final name.
  if (readNow(key) != kind_.marker) throw FileSystemError("Fence commit not confirmed", file.string());
}

std::set<std::string> FileAccountDeletionFenceStorage::keysNow() const {
  std::set<std::string> keys;
  for (const DirectoryEntry& entry : listDirectory(folder())) {
    if (!isMarkerName(entry.name)) continue;
    // A folder or link bearing a marker's name fails the whole listing, because skipping it could
    // hide a fenced shop. Entries with other names are passed over.
    if (entry.type != EntryType::File) {
      throw FileSystemError("Unsupported fence entry", (folder() / entry.name).string());
    }
    // The prefix goes back on, so each answer is a key that read accepts.
    keys.insert(std::string(kind_.prefix) + entry.name.substr(0, kShopCodeLength));
  }
  return keys;
}

}  // namespace tamberlo
