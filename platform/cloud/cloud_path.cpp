/*
 * Turns slash-separated text into checked collection and document paths. Text is split into
 * segments, each one is checked, and the constructors then test the segment count: odd names a
 * collection, even a document. Stepping down with doc() or collection() appends one checked id,
 * and parent() drops the last segment, so each step flips between the two kinds. Refusals are
 * CloudExceptions with invalid-argument.
 */
#include "platform/cloud/cloud_path.hpp"

#include "platform/cloud/cloud_error.hpp"

namespace tamberlo {
namespace {

[[noreturn]] void refuse(std::string_view what, std::string_view text) {
  throw CloudException(cloud_code::kInvalidArgument, "invalid " + std::string(what) + " \"" + std::string(text) + "\"");
}

// One segment of a path: ids come from shop data, so a slash or a dot name
// must never reach another document.
void checkSegment(std::string_view segment, std::string_view whole) {
  // The slash test matters for ids handed to appended(); segments from split() can no longer
  // contain one.
  if (segment.empty() || segment == "." || segment == ".." || segment.find('/') != std::string_view::npos) {
    refuse("path segment", whole);
  }
}

std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> segments;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    const auto segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // An empty path, a leading or trailing slash and a double slash all yield an empty segment, so
    // "a//b" is refused here.
    checkSegment(segment, path);
    segments.emplace_back(segment);
    if (slash == std::string_view::npos) return segments;
    start = slash + 1;
  }
}

std::string join(const std::vector<std::string>& segments) {
  std::string out;
  for (const auto& s : segments) {
    if (!out.empty()) out += '/';
    out += s;
  }
  return out;
}

std::vector<std::string> appended(std::vector<std::string> segments, std::string_view id) {
  checkSegment(id, id);
  segments.emplace_back(id);
  return segments;
}

}  // namespace

CollectionPath::CollectionPath(std::string_view path) : CollectionPath(split(path)) {}

CollectionPath::CollectionPath(std::vector<std::string> segments)
    : segments_(std::move(segments)), path_(join(segments_)) {
  if (segments_.size() % 2 != 1) refuse("collection path", path_);
}

DocumentPath CollectionPath::doc(std::string_view id) const { return DocumentPath(appended(segments_, id)); }

DocumentPath::DocumentPath(std::string_view path) : DocumentPath(split(path)) {}

DocumentPath::DocumentPath(std::vector<std::string> segments) : segments_(std::move(segments)), path_(join(segments_)) {
  // Zero is even, so an empty list needs its own test.
  if (segments_.empty() || segments_.size() % 2 != 0) refuse("document path", path_);
}

CollectionPath DocumentPath::collection(std::string_view id) const { return CollectionPath(appended(segments_, id)); }

// A document has at least two segments, so what remains is odd and never empty: "a/b/c/d" gives
// "a/b/c".
CollectionPath DocumentPath::parent() const {
  return CollectionPath(std::vector<std::string>(segments_.begin(), segments_.end() - 1));
}

}  // namespace tamberlo
