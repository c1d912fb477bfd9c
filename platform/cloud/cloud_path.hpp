#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamberlo {

class DocumentPath;

// A collection by its slash-separated path: "shopSales" or
// "shopSales/{storeId}/receipts". A subcollection exists whether or not its
// parent document does.
class CollectionPath {
 public:
  // Throws CloudException invalid-argument unless the path has an odd number
  // of valid segments.
  explicit CollectionPath(std::string_view path);

  // The document `id` of this collection; `id` is one segment, never a path.
  DocumentPath doc(std::string_view id) const;
  const std::string& id() const { return segments_.back(); }
  const std::string& path() const { return path_; }
  const std::vector<std::string>& segments() const { return segments_; }

  bool operator==(const CollectionPath& o) const { return path_ == o.path_; }

 private:
  friend class DocumentPath;
  explicit CollectionPath(std::vector<std::string> segments);

  std::vector<std::string> segments_;
  std::string path_;
};

// A document by its slash-separated path: "shopSales/0812345678".
class DocumentPath {
 public:
  // Throws CloudException invalid-argument unless the path has an even number
  // of valid segments.
  explicit DocumentPath(std::string_view path);

  CollectionPath collection(std::string_view id) const;
  CollectionPath parent() const;
  const std::string& id() const { return segments_.back(); }
  const std::string& path() const { return path_; }
  const std::vector<std::string>& segments() const { return segments_; }

  bool operator==(const DocumentPath& o) const { return path_ == o.path_; }
  bool operator<(const DocumentPath& o) const { return path_ < o.path_; }

 private:
  friend class CollectionPath;
  explicit DocumentPath(std::vector<std::string> segments);

  std::vector<std::string> segments_;
  std::string path_;
};

}  // namespace tamberlo
