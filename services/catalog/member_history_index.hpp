#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>

#include "services/catalog/member_event_list.hpp"

namespace tamberlo {

// A member history by member, in the list's order (newest first). Lists
// change at their front and share the events they keep, so bringing the
// index to a new list compares pointers from the back and walks only the
// events that changed in front: a page over one member's history no longer
// reads the shop's whole history at each change.
template <class Event>
class MemberHistoryIndex {
 public:
  using List = MemberEventList<Event>;
  using Events = typename List::Events;

  void update(const List& list) {
    const Events& events = list.shared();
    size_t kept = 0;
    while (kept < order_.size() && kept < events.size() &&
           order_[order_.size() - 1 - kept] == events[events.size() - 1 - kept].get()) {
      ++kept;
    }
    dropFront(order_.size() - kept);
    for (size_t i = events.size() - kept; i-- > 0;) {
      byMember_[events[i]->memberId].push_front(events[i]);
      order_.push_front(events[i].get());
    }
  }

  // The member's events, in the list's order.
  const Events& of(const std::string& memberId) const {
    static const Events none;
    const auto found = byMember_.find(memberId);
    return found == byMember_.end() ? none : found->second;
  }

 private:
  // The first `count` events of the previous list are the first of their
  // members' lists too.
  void dropFront(size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const auto mine = byMember_.find(order_[i]->memberId);
      mine->second.pop_front();
      if (mine->second.empty()) byMember_.erase(mine);
    }
    order_.erase(order_.begin(), order_.begin() + static_cast<std::ptrdiff_t>(count));
  }

  std::deque<const Event*> order_;
  std::unordered_map<std::string, Events> byMember_;
};

}  // namespace tamberlo
