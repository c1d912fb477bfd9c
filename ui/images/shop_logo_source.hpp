#pragma once

#include <QByteArray>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/state/state_holder.hpp"

namespace tamberlo {

// What the shop logo reads of the signed-in session and the active shop
// settings, and how it hears of their changes.
struct ShopLogoSource {
  std::function<std::optional<std::string>()> sessionStoreId;  // none without a session
  std::function<std::string()> settingsStoreId;
  std::function<QByteArray()> logoBytes;
  std::function<std::vector<Subscription>(std::function<void()>)> listen;
};

namespace shop_logo_detail {

inline QByteArray toQBytes(const std::vector<std::uint8_t>& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}
inline QByteArray toQBytes(const std::string& b) { return QByteArray(b.data(), static_cast<qsizetype>(b.size())); }
template <class T>
QByteArray toQBytes(const std::optional<T>& b) {
  return b ? toQBytes(*b) : QByteArray();
}

}  // namespace shop_logo_detail

// Reads any session record with `storeId` and any settings record with
// `storeId` and `logoBytes`, from their state holders.
template <class Session, class Settings>
ShopLogoSource shopLogoSource(StateHolder<std::optional<Session>>& session, StateHolder<Settings>& settings) {
  return ShopLogoSource{[&session]() -> std::optional<std::string> {
                          if (!session.value()) return std::nullopt;
                          return session.value()->storeId;
                        },
                        [&settings] { return std::string(settings.value().storeId); },
                        [&settings] { return shop_logo_detail::toQBytes(settings.value().logoBytes); },
                        [&session, &settings](std::function<void()> changed) {
                          std::vector<Subscription> subs;
                          subs.push_back(session.listen([changed](const auto&) { changed(); }));
                          subs.push_back(settings.listen([changed](const auto&) { changed(); }));
                          return subs;
                        }};
}

}  // namespace tamberlo
