#pragma once

#include <cstddef>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tamberlo {

// A member history as the till shows it, newest first. Events never change
// once made, so they are shared with the store and between copies: adding
// one in front costs that one event, and two lists holding the same events
// compare by pointer before by value.
//
// A long list can carry each member's events gathered (`indexed`), so one
// member's history is found without walking a year of the shop's: the
// gathering covers the events the list held then, and those put in front
// since are few and found by a walk of the front.
template <class Event>
class MemberEventList {
 public:
  using Shared = std::shared_ptr<const Event>;
  using Events = std::deque<Shared>;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Event;
    using difference_type = std::ptrdiff_t;
    using pointer = const Event*;
    using reference = const Event&;

    const_iterator() = default;
    explicit const_iterator(typename Events::const_iterator at) : at_(at) {}
    reference operator*() const { return **at_; }
    pointer operator->() const { return at_->get(); }
    reference operator[](difference_type n) const { return *at_[n]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) { return const_iterator(at_++); }
    const_iterator& operator--() {
      --at_;
      return *this;
    }
    const_iterator operator--(int) { return const_iterator(at_--); }
    const_iterator& operator+=(difference_type n) {
      at_ += n;
      return *this;
    }
    const_iterator& operator-=(difference_type n) {
      at_ -= n;
      return *this;
    }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.at_ - b.at_; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.at_ <=> b.at_; }

   private:
    typename Events::const_iterator at_;
  };
  using iterator = const_iterator;
  using value_type = Event;
  using size_type = std::size_t;

  MemberEventList() = default;
  explicit MemberEventList(Events events) : events_(std::move(events)) {}

  // The list with each member's events gathered. It walks every event:
  // a long list is gathered on a worker thread.
  static MemberEventList indexed(Events events) {
    MemberEventList list(std::move(events));
    auto byMember = std::make_shared<ByMember>();
    for (const Shared& event : list.events_) byMember->events[event->memberId].push_back(event);
    byMember->count = list.events_.size();
    list.byMember_ = std::move(byMember);
    return list;
  }
  bool isIndexed() const { return byMember_ != nullptr; }

  // The member's events, in the list's order.
  std::vector<Shared> eventsOf(const std::string& memberId) const {
    std::vector<Shared> mine;
    const size_t front = events_.size() - (byMember_ ? byMember_->count : 0);
    for (size_t i = 0; i < front; ++i) {
      if (events_[i]->memberId == memberId) mine.push_back(events_[i]);
    }
    if (!byMember_) return mine;
    if (auto found = byMember_->events.find(memberId); found != byMember_->events.end()) {
      mine.insert(mine.end(), found->second.begin(), found->second.end());
    }
    return mine;
  }

  size_t size() const { return events_.size(); }
  bool empty() const { return events_.empty(); }
  const Event& operator[](size_t i) const { return *events_[i]; }
  const Event& front() const { return *events_.front(); }
  const_iterator begin() const { return const_iterator(events_.begin()); }
  const_iterator end() const { return const_iterator(events_.end()); }
  const Events& shared() const { return events_; }

  void pushFront(Event event) { events_.push_front(std::make_shared<const Event>(std::move(event))); }
  // Puts `events` in place of the first `count`. Taking away gathered
  // events drops the gathering: the list is then walked whole.
  void replaceFront(size_t count, const Events& events) {
    if (byMember_ && count > events_.size() - byMember_->count) byMember_.reset();
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(count));
    events_.insert(events_.begin(), events.begin(), events.end());
  }

  // The gathering is not part of the value.
  friend bool operator==(const MemberEventList& a, const MemberEventList& b) {
    if (a.events_.size() != b.events_.size()) return false;
    auto other = b.events_.begin();
    for (const Shared& event : a.events_) {
      if (event != *other && !(*event == **other)) return false;
      ++other;
    }
    return true;
  }

 private:
  // Each member's events among the list's last `count`, shared by copies
  // of the list and never changed.
  struct ByMember {
    std::unordered_map<std::string, std::vector<Shared>> events;
    size_t count = 0;
  };

  Events events_;
  std::shared_ptr<const ByMember> byMember_;
};

}  // namespace tamberlo
