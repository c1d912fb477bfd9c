#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/state/subscription.hpp"

namespace tamberlo {

// Events told to every listener, synchronously and in the order listened,
// equal ones included (unlike StateHolder). After close() nothing more is
// told. A listener may unsubscribe while it is being told.
template <class... Args>
class EventStream {
 public:
  using Listener = std::function<void(const Args&...)>;

  EventStream() : listeners_(std::make_shared<Listeners>()) {}
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  Subscription listen(Listener listener) {
    if (closed_) return {};
    const auto id = ++listeners_->nextId;
    listeners_->entries.emplace(id, std::make_shared<Listener>(std::move(listener)));
    std::weak_ptr<Listeners> weak = listeners_;
    return Subscription([weak, id] {
      if (auto l = weak.lock()) l->entries.erase(id);
    });
  }

  void add(const Args&... args) {
    if (closed_) return;
    auto keep = listeners_;
    const std::vector<std::pair<uint64_t, std::shared_ptr<Listener>>> snapshot(keep->entries.begin(),
                                                                               keep->entries.end());
    for (const auto& [id, listener] : snapshot) {
      if (keep->entries.count(id)) (*listener)(args...);
    }
  }

  void close() {
    closed_ = true;
    listeners_->entries.clear();
  }
  size_t listenerCount() const { return listeners_->entries.size(); }

 private:
  struct Listeners {
    uint64_t nextId = 0;
    std::map<uint64_t, std::shared_ptr<Listener>> entries;
  };

  bool closed_ = false;
  std::shared_ptr<Listeners> listeners_;
};

}  // namespace tamberlo
