#pragma once

#include <filesystem>

#include "platform/codec/bytes.hpp"

namespace tamberlo {

// Who may read a file that a write creates: everyone (the user's own
// documents) or its owner alone (the shop's data).
enum class FileAccess { shared, ownerOnly };

// Writes the file (created or replaced), flushed to disk before returning.
// Throws FileSystemError.
void writeFileDurably(const std::filesystem::path& file, ByteView bytes, FileAccess access = FileAccess::shared);

// Renames within one file system and flushes the folder so that the new name
// survives a power cut. Throws FileSystemError.
void renameDurably(const std::filesystem::path& from, const std::filesystem::path& to);

// Replaces the file so that a reader sees the old or the new contents, never
// a part: a uniquely named temporary file in the same folder, flushed, then
// renamed over the target. The temporary file never outlives a failure.
void writeFileAtomically(const std::filesystem::path& file, ByteView bytes, FileAccess access = FileAccess::shared);

}  // namespace tamberlo
