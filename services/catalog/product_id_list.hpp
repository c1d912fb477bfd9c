#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "services/catalog/catalog_index.hpp"

namespace tamberlo {

// The catalogue's product ids at one moment, in one block of text: a walk
// that yields to the loop keeps its list while the index changes, and
// copying 100,000 ids as a string each would cost the loop about 12 ms.
class ProductIdList {
 public:
  ProductIdList() = default;
  explicit ProductIdList(const CatalogIndex& index) {
    // One pass: the walk over the index's nodes is the cost.
    ends_.reserve(index.length());
    for (const Product& product : index.products()) {
      text_ += product.id;
      ends_.push_back(text_.size());
    }
  }

  void reserve(size_t count) { ends_.reserve(count); }
  void add(std::string_view id) {
    text_ += id;
    ends_.push_back(text_.size());
  }

  class Iterator {
   public:
    Iterator(const ProductIdList& list, size_t at) : list_(&list), at_(at) {}
    std::string_view operator*() const { return list_->at(at_); }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    const ProductIdList* list_;
    size_t at_;
  };
  Iterator begin() const { return Iterator(*this, 0); }
  Iterator end() const { return Iterator(*this, ends_.size()); }
  size_t size() const { return ends_.size(); }

  std::string_view at(size_t i) const {
    const size_t from = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(from, ends_[i] - from);
  }

 private:
  std::string text_;
  std::vector<size_t> ends_;
};

}  // namespace tamberlo
