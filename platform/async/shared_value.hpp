#pragma once

#include <memory>

#include "platform/async/future.hpp"

namespace tamberlo {

// A finished future's value, shared without a copy: the pointer holds the
// future, so the value lives while any of its readers does. The value is
// never changed once set, so a worker may read it while the loop does.
template <class T>
std::shared_ptr<const T> sharedValue(const Future<T>& finished) {
  auto held = std::make_shared<const Future<T>>(finished);
  const T& value = held->get();
  return std::shared_ptr<const T>(std::move(held), &value);
}

// The same once `future` finishes; its error passes through.
template <class T>
Future<std::shared_ptr<const T>> sharedWhenDone(const Future<T>& future) {
  Promise<std::shared_ptr<const T>> out;
  future.onComplete([out](const Future<T>& done) {
    if (done.hasError()) {
      out.setException(done.exception());
    } else {
      out.setValue(sharedValue(done));
    }
  });
  return out.future();
}

}  // namespace tamberlo
