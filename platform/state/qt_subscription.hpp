#pragma once

#include <QObject>
#include <memory>

#include "platform/state/subscription.hpp"

namespace tamberlo {

// Keeps a subscription alive exactly as long as a Qt object (a widget).
inline void bindToLifetime(QObject* owner, Subscription subscription) {
  auto held = std::make_shared<Subscription>(std::move(subscription));
  // A child object dies with its owner and ends the subscription then.
  auto* guard = new QObject(owner);
  QObject::connect(guard, &QObject::destroyed, [held] { held->cancel(); });
}

}  // namespace tamberlo
