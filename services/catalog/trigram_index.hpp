#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tamberlo {

// Substring search over many short texts: every slot (a number the caller
// gives each entry, rising in the caller's order) is listed under each
// three-byte run of its texts. Thai has no spaces between words and takes
// three bytes a letter in UTF-8, so byte runs serve any script alike. The
// lists give candidates only: the caller checks each against its texts, and
// skips slots it has dropped. A dropped slot stays listed until renumber():
// taking it out of every long list at once would cost a long turn. A run a
// slot's texts no longer hold is marked stale in its list the same way, and
// the list is swept of its stale slots in one pass once they are many: an
// erase from the middle of a list of every product moves the whole tail.
class TrigramIndex {
 public:
  static constexpr size_t kGram = 3;

  void add(uint32_t slot, std::span<const std::string_view> texts);
  // Lists the slot under the runs that are new and takes it out of those
  // that are gone; a run both texts hold is not touched.
  void replace(uint32_t slot, std::span<const std::string_view> before, std::span<const std::string_view> after);
  // Drops the slots not marked live and numbers the others by their rank
  // among the live ones, which keeps their order.
  void renumber(const std::vector<bool>& live);
  void clear() { postings_.clear(); }
  void reserve(size_t grams) { postings_.reserve(grams); }
  // Gives every list room to double: a list built on a worker and grown
  // past its room on the loop frees the worker's block there, which can
  // take a long turn.
  void leaveRoom();

  // False for a needle too short to have a run: the caller scans instead.
  static bool covers(std::string_view needle) { return needle.size() >= kGram; }

  // Calls visit(slot) in rising slot order for every slot that holds all
  // runs of the needle, until visit returns false.
  template <class Visit>
  void forEachCandidate(std::string_view needle, Visit visit) const {
    std::vector<const std::vector<uint32_t>*> lists;
    if (!listsOf(needle, lists)) return;
    std::vector<size_t> cursors(lists.size(), 0);
    for (uint32_t slot : *lists.front()) {
      if (holdsAll(slot, lists, cursors) && !visit(slot)) return;
    }
  }

 private:
  // The slots listed under one run, rising; `stale` those of them whose
  // texts no longer hold it, in the order they were marked.
  struct Postings {
    std::vector<uint32_t> listed;
    std::vector<uint32_t> stale;
  };

  static std::vector<uint32_t> gramsOf(std::span<const std::string_view> texts);
  static void sweepStale(Postings& postings);
  void list(uint32_t gram, uint32_t slot);
  void unlist(uint32_t gram, uint32_t slot);
  // The needle's lists, shortest first; false when some run is nowhere.
  bool listsOf(std::string_view needle, std::vector<const std::vector<uint32_t>*>& lists) const;
  static bool holdsAll(uint32_t slot, const std::vector<const std::vector<uint32_t>*>& lists,
                       std::vector<size_t>& cursors);

  std::unordered_map<uint32_t, Postings> postings_;
};

}  // namespace tamberlo
