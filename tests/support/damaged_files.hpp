#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace tamberlo::testing {

// The file's bytes, to show that a store left it untouched.
inline std::string fileBytes(const std::filesystem::path& file) {
  if (!std::filesystem::is_regular_file(file)) return {};
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The ways a shop's data file is found damaged.
enum class FileDamage { cutInHalf, cutToNothing, middleOverwritten };

// Cuts the file to half its length or to nothing, or writes 4 KB of random
// bytes over its middle (seeded, so that every run damages it alike).
inline void damageFile(const std::filesystem::path& file, FileDamage damage) {
  const auto size = std::filesystem::file_size(file);
  if (damage != FileDamage::middleOverwritten) {
    std::filesystem::resize_file(file, damage == FileDamage::cutInHalf ? size / 2 : 0);
    return;
  }
  std::mt19937 random(90);
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(random() & 0xff);
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(size / 2 - noise.size() / 2));
  out.write(noise.data(), static_cast<std::streamsize>(noise.size()));
}

// A database file whose first page alone was written, as a start that
// stopped right after making it leaves one.
inline void writeFirstPageOnly(const std::filesystem::path& file) {
  std::filesystem::remove(file);
  for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

}  // namespace tamberlo::testing
