#pragma once

#include <string_view>

#include "platform/storage/preferences.hpp"

namespace tamberlo {

// Deletes what the device keeps of demo shops of other shop days: their
// per-shop keys, and their rows inside the shared lists and the sale
// history. Writes go to the preferences directly; a key that cannot be read
// or decoded stays as it is. Does nothing unless `currentDemoId` is a demo
// id; never fails.
void removeExpiredDemoCache(Preferences& preferences, std::string_view currentDemoId);

// A demo id of another shop day than `currentDemoId`.
bool isExpiredDemoId(std::string_view id, std::string_view currentDemoId);

}  // namespace tamberlo
