#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/state/subscription.hpp"

namespace tamberlo {

// One value, replaced whole. Listeners hear of a change after it happened,
// never of an equal value. A listener may unsubscribe or set again while it
// is being told.
template <class T>
class StateHolder {
 public:
  using Listener = std::function<void(const T&)>;

  StateHolder() : StateHolder(T{}) {}
  explicit StateHolder(T initial) : value_(std::move(initial)), listeners_(std::make_shared<Listeners>()) {}
  StateHolder(const StateHolder&) = delete;
  StateHolder& operator=(const StateHolder&) = delete;

  const T& value() const { return value_; }

  void set(T next) {
    if (next == value_) return;
    value_ = std::move(next);
    ++version_;
    notify();
  }

  // As set, answering the value replaced (`next` itself when equal), so a
  // caller may let a large one go elsewhere.
  T replace(T next) {
    if (next == value_) return next;
    std::swap(value_, next);
    ++version_;
    notify();
    return next;
  }

  // Replaces the value by f(current).
  template <class F>
  void update(F f) {
    set(f(value_));
  }

  // Changes the value in place: `f` changes it and answers whether it did,
  // so a part of a large value changes without a copy of the whole.
  template <class F>
  void modify(F f) {
    if (!f(value_)) return;
    ++version_;
    notify();
  }

  Subscription listen(Listener listener) {
    auto id = ++listeners_->nextId;
    listeners_->entries.emplace(id, std::make_shared<Listener>(std::move(listener)));
    std::weak_ptr<Listeners> weak = listeners_;
    return Subscription([weak, id] {
      if (auto l = weak.lock()) l->entries.erase(id);
    });
  }

  size_t listenerCount() const { return listeners_->entries.size(); }

 private:
  struct Listeners {
    uint64_t nextId = 0;
    std::map<uint64_t, std::shared_ptr<Listener>> entries;
  };

  void notify() {
    auto keep = listeners_;
    std::vector<std::pair<uint64_t, std::shared_ptr<Listener>>> snapshot(keep->entries.begin(), keep->entries.end());
    // Listeners get the value held, not a copy: copying a large one would
    // cost the loop on every change. One that sets again ends this round.
    const T& current = value_;
    const uint64_t version = version_;
    for (auto& [id, listener] : snapshot) {
      // A listener set a newer value: that round has told everyone of it,
      // so the rest must not hear this older one afterwards.
      if (version_ != version) return;
      if (keep->entries.count(id)) (*listener)(current);
    }
  }

  T value_;
  uint64_t version_ = 0;
  std::shared_ptr<Listeners> listeners_;
};

}  // namespace tamberlo
