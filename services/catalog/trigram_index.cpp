#include "services/catalog/trigram_index.hpp"

#include <algorithm>

namespace tamberlo {

namespace {

uint32_t gramAt(std::string_view text, size_t at) {
  return uint32_t(uint8_t(text[at])) << 16 | uint32_t(uint8_t(text[at + 1])) << 8 | uint8_t(text[at + 2]);
}

}  // namespace

std::vector<uint32_t> TrigramIndex::gramsOf(std::span<const std::string_view> texts) {
  std::vector<uint32_t> grams;
  for (std::string_view text : texts) {
    for (size_t at = 0; at + kGram <= text.size(); ++at) grams.push_back(gramAt(text, at));
  }
  std::sort(grams.begin(), grams.end());
  grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
  return grams;
}

void TrigramIndex::add(uint32_t slot, std::span<const std::string_view> texts) {
  for (uint32_t gram : gramsOf(texts)) {
    auto& list = postings_[gram];
    // Slots mostly arrive in rising order; a re-added slot is put in place.
    if (list.empty() || list.back() < slot) {
      list.push_back(slot);
      continue;
    }
    auto at = std::lower_bound(list.begin(), list.end(), slot);
    if (at == list.end() || *at != slot) list.insert(at, slot);
  }
}

void TrigramIndex::remove(uint32_t slot, std::span<const std::string_view> texts) {
  for (uint32_t gram : gramsOf(texts)) {
    auto found = postings_.find(gram);
    if (found == postings_.end()) continue;
    auto& list = found->second;
    auto at = std::lower_bound(list.begin(), list.end(), slot);
    if (at != list.end() && *at == slot) list.erase(at);
    if (list.empty()) postings_.erase(found);
  }
}

bool TrigramIndex::listsOf(std::string_view needle, std::vector<const std::vector<uint32_t>*>& lists) const {
  std::string_view texts[] = {needle};
  for (uint32_t gram : gramsOf(texts)) {
    auto found = postings_.find(gram);
    if (found == postings_.end()) return false;
    lists.push_back(&found->second);
  }
  std::sort(lists.begin(), lists.end(), [](const auto* a, const auto* b) { return a->size() < b->size(); });
  return !lists.empty();
}

bool TrigramIndex::holdsAll(uint32_t slot, const std::vector<const std::vector<uint32_t>*>& lists,
                            std::vector<size_t>& cursors) {
  for (size_t i = 1; i < lists.size(); ++i) {
    const auto& list = *lists[i];
    // Slots only rise, so each list's cursor only moves forward.
    size_t& cursor = cursors[i];
    size_t step = 1;
    while (cursor + step < list.size() && list[cursor + step] < slot) step *= 2;
    auto from = list.begin() + cursor;
    auto to = list.begin() + std::min(cursor + step + 1, list.size());
    cursor = size_t(std::lower_bound(from, to, slot) - list.begin());
    if (cursor == list.size() || list[cursor] != slot) return false;
  }
  return true;
}

}  // namespace tamberlo
