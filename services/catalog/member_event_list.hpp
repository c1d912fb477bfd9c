/*
 * Holds a member's events as shared pointers in a deque and presents them as plain constant
 * events. The iterator and the accessors follow the pointers, while shared() exposes them, so that
 * replaceFront can splice them into another list without copying events. The pointers are followed
 * unchecked, so each one put in must be non-null.
 */
#pragma once

#include <cstddef>
#include <deque>
#include <iterator>
#include <memory>
#include <utility>

namespace tamberlo {

// A member history as the till shows it, newest first. Events never change
// once made, so they are shared with the store and between copies: adding
// one in front costs that one event, and two lists holding the same events
// compare by pointer before by value.
template <class Event>
class MemberEventList {
 public:
  using Shared = std::shared_ptr<const Event>;
  using Events = std::deque<Shared>;

  // Wraps the deque's iterator and dereferences twice, once to the pointer and once to the event.
  // Changes to the deque invalidate it like the iterator inside.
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
    const_iterator& operator++() { ++at_; return *this; }
    const_iterator operator++(int) { return const_iterator(at_++); }
    const_iterator& operator--() { --at_; return *this; }
    const_iterator operator--(int) { return const_iterator(at_--); }
    const_iterator& operator+=(difference_type n) { at_ += n; return *this; }
    const_iterator& operator-=(difference_type n) { at_ -= n; return *this; }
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
  // Takes the order as given, so the caller must supply the newest event first.
  explicit MemberEventList(Events events) : events_(std::move(events)) {}

  size_t size() const { return events_.size(); }
  bool empty() const { return events_.empty(); }
  // No bounds check: i must be below size(), and front() likewise needs a list that is not empty.
  const Event& operator[](size_t i) const { return *events_[i]; }
  const Event& front() const { return *events_.front(); }
  const_iterator begin() const { return const_iterator(events_.begin()); }
  const_iterator end() const { return const_iterator(events_.end()); }
  const Events& shared() const { return events_; }

  void pushFront(Event event) { events_.push_front(std::make_shared<const Event>(std::move(event))); }
  // Puts `events` in place of the first `count`.
  void replaceFront(size_t count, const Events& events) {
    // count must not exceed size(). With e3, e2, e1, a count of 1 and the events e5, e4 the list
    // becomes e5, e4, e2, e1. `events` must not be this list's own deque, which the erase would
    // alter before the insert reads it.
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(count));
    events_.insert(events_.begin(), events.begin(), events.end());
  }

  friend bool operator==(const MemberEventList& a, const MemberEventList& b) {
    // Equal sizes let the loop advance `other` without testing for its end.
    if (a.events_.size() != b.events_.size()) return false;
    auto other = b.events_.begin();
    for (const Shared& event : a.events_) {
      // Values are compared only where the pointers differ, so copies of one list compare without
      // looking into any event.
      if (event != *other && !(*event == **other)) return false;
      ++other;
    }
    return true;
  }

 private:
  // Copying the list copies these pointers, not the events behind them.
  Events events_;
};

}  // namespace tamberlo
