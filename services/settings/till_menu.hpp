#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/storage/preferences.hpp"

namespace tamberlo {

// The rail entries of the till, in declaration (and default) order.
enum class TillMenu {
  sale,
  services,
  history,
  admin,
  priceTags,
  calculator,
  shift,
  cashMoves,
  drawer,
  shortcuts,
  thaiHelp
};

inline constexpr std::array kTillMenuEntries = {
    TillMenu::sale,      TillMenu::services,   TillMenu::history,  TillMenu::admin,
    TillMenu::priceTags, TillMenu::calculator, TillMenu::shift,    TillMenu::cashMoves,
    TillMenu::drawer,    TillMenu::shortcuts,  TillMenu::thaiHelp,
};

std::string toName(TillMenu entry);
std::optional<TillMenu> tillMenuFromName(std::string_view name);
std::string tillMenuLabel(TillMenu entry);
// The glyph name the rail, the editor and the hub's tiles draw.
std::string tillMenuIcon(TillMenu entry);

// Any stored sequence of names repaired into a complete order: unknown names
// and repeats dropped, priceTags right after admin when it was missing, then
// every missing entry in declaration order.
std::vector<TillMenu> normalizeTillMenuOrder(const std::vector<std::string>& names);
std::vector<std::string> tillMenuNames(const std::vector<TillMenu>& order);

// One shop's rail order on this device. Starts with the default order and
// loads the stored one at once; a save started before the load ends wins.
class TillMenuOrderStore {
 public:
  static constexpr const char* kSaveFailed = "บันทึกลำดับเมนูไม่สำเร็จ";

  TillMenuOrderStore(Preferences& preferences, Scheduler& scheduler, std::string storeId);
  ~TillMenuOrderStore() { *alive_ = false; }
  TillMenuOrderStore(const TillMenuOrderStore&) = delete;
  TillMenuOrderStore& operator=(const TillMenuOrderStore&) = delete;

  static std::string keyOf(std::string_view storeId);

  StateHolder<std::vector<TillMenu>> order{normalizeTillMenuOrder({})};

  // Fails with StateError kSaveFailed when the preferences store refuses.
  Future<void> save(std::vector<TillMenu> next);

 private:
  void load();

  Preferences& preferences_;
  std::string key_;
  int loadGeneration_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// tillMenuOrderProvider: one store per shop, made on first use.
class TillMenuOrders {
 public:
  TillMenuOrders(Preferences& preferences, Scheduler& scheduler) : preferences_(preferences), scheduler_(scheduler) {}
  TillMenuOrderStore& of(const std::string& storeId);

 private:
  Preferences& preferences_;
  Scheduler& scheduler_;
  std::map<std::string, std::unique_ptr<TillMenuOrderStore>> stores_;
};

// The till menu's shared state: the order family and the entry that the
// back-office hub asks the till to run once when it is shown next.
struct TillMenuProviders {
  TillMenuProviders(Preferences& preferences, Scheduler& scheduler) : tillMenuOrderProvider(preferences, scheduler) {}
  TillMenuOrders tillMenuOrderProvider;
  StateHolder<std::optional<TillMenu>> pendingTillMenuProvider;
};

}  // namespace tamberlo
