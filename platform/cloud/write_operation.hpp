#pragma once

#include "platform/cloud/cloud_path.hpp"
#include "platform/cloud/cloud_value.hpp"

namespace tamberlo {

struct SetOptions {
  // Merge into the stored document: maps merge deeply, arrays and other
  // values are replaced, fields the data does not name stay.
  bool merge = false;
};

// One write of a batch, a transaction or a single call.
struct WriteOperation {
  enum class Kind {
    Set,     // replace the document, or merge into it when `merge`
    Update,  // change the named field paths of an existing document
    Delete,
  };
  Kind kind;
  DocumentPath path;
  CloudMap data{};  // Update: keys are field paths ("totals.cash")
  bool merge = false;

  static WriteOperation set(const DocumentPath& path, CloudMap data, SetOptions options) {
    return {Kind::Set, path, std::move(data), options.merge};
  }
  static WriteOperation update(const DocumentPath& path, CloudMap fields) {
    return {Kind::Update, path, std::move(fields)};
  }
  static WriteOperation remove(const DocumentPath& path) { return {Kind::Delete, path, {}}; }
};

// The most writes that one batch or transaction may commit.
inline constexpr size_t kMaxWritesPerCommit = 500;

}  // namespace tamberlo
