#include "services/catalog/trigram_index.hpp"

#include <algorithm>
#include <bit>
#include <iterator>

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

void TrigramIndex::list(uint32_t gram, uint32_t slot) {
  Postings& postings = postings_[gram];
  // A slot listed again while marked stale holds the run once more.
  if (!postings.stale.empty()) {
    if (auto at = std::find(postings.stale.begin(), postings.stale.end(), slot); at != postings.stale.end()) {
      *at = postings.stale.back();
      postings.stale.pop_back();
    }
  }
  auto& list = postings.listed;
  // Slots mostly arrive in rising order; a re-listed slot is put in place.
  if (list.empty() || list.back() < slot) {
    list.push_back(slot);
    return;
  }
  auto at = std::lower_bound(list.begin(), list.end(), slot);
  if (at == list.end() || *at != slot) list.insert(at, slot);
}

// The slot is only marked: the caller checks every candidate against its
// texts, so a stale slot costs a check until the sweep. A slot is unlisted
// only under a run its texts held, so it is never marked twice.
void TrigramIndex::unlist(uint32_t gram, uint32_t slot) {
  auto found = postings_.find(gram);
  if (found == postings_.end()) return;
  Postings& postings = found->second;
  if (!std::binary_search(postings.listed.begin(), postings.listed.end(), slot)) return;
  postings.stale.push_back(slot);
  // Swept once an eighth is stale: each sweep walks the list once, so a
  // mark costs a few steps however long the list is.
  if (postings.stale.size() * 8 < postings.listed.size()) return;
  sweepStale(postings);
  if (postings.listed.empty()) postings_.erase(found);
}

void TrigramIndex::sweepStale(Postings& postings) {
  if (postings.stale.empty()) return;
  std::sort(postings.stale.begin(), postings.stale.end());
  auto stale = postings.stale.begin();
  std::erase_if(postings.listed, [&](uint32_t slot) {
    while (stale != postings.stale.end() && *stale < slot) ++stale;
    return stale != postings.stale.end() && *stale == slot;
  });
  postings.stale.clear();
}

void TrigramIndex::add(uint32_t slot, std::span<const std::string_view> texts) {
  for (uint32_t gram : gramsOf(texts)) list(gram, slot);
}

void TrigramIndex::replace(uint32_t slot, std::span<const std::string_view> before,
                           std::span<const std::string_view> after) {
  const auto gone = gramsOf(before);
  const auto now = gramsOf(after);
  std::vector<uint32_t> changed;
  std::set_difference(gone.begin(), gone.end(), now.begin(), now.end(), std::back_inserter(changed));
  for (uint32_t gram : changed) unlist(gram, slot);
  changed.clear();
  std::set_difference(now.begin(), now.end(), gone.begin(), gone.end(), std::back_inserter(changed));
  for (uint32_t gram : changed) list(gram, slot);
}

void TrigramIndex::leaveRoom() {
  for (auto& [gram, postings] : postings_) postings.listed.reserve(2 * postings.listed.size());
}

// A rank is read from a bitmap and a count per word of it, both small
// enough to stay in the first cache level however long the lists are: a
// renumber walks every listed slot, over a million in a large catalogue.
void TrigramIndex::renumber(const std::vector<bool>& live) {
  const size_t words = (live.size() + 63) / 64;
  std::vector<uint64_t> bits(words, 0);
  for (size_t slot = 0; slot < live.size(); ++slot) {
    if (live[slot]) bits[slot >> 6] |= uint64_t(1) << (slot & 63);
  }
  std::vector<uint32_t> before(words, 0);
  uint32_t count = 0;
  for (size_t word = 0; word < words; ++word) {
    before[word] = count;
    count += uint32_t(std::popcount(bits[word]));
  }
  for (auto it = postings_.begin(); it != postings_.end();) {
    sweepStale(it->second);
    auto& list = it->second.listed;
    size_t kept = 0;
    for (uint32_t slot : list) {
      if (slot >= live.size()) continue;
      const uint64_t word = bits[slot >> 6];
      const uint64_t mask = uint64_t(1) << (slot & 63);
      if (word & mask) list[kept++] = before[slot >> 6] + uint32_t(std::popcount(word & (mask - 1)));
    }
    list.resize(kept);
    it = list.empty() ? postings_.erase(it) : std::next(it);
  }
}

bool TrigramIndex::listsOf(std::string_view needle, std::vector<const std::vector<uint32_t>*>& lists) const {
  std::string_view texts[] = {needle};
  for (uint32_t gram : gramsOf(texts)) {
    auto found = postings_.find(gram);
    if (found == postings_.end()) return false;
    lists.push_back(&found->second.listed);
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
