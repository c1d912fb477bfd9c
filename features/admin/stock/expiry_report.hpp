#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

class CatalogIndex;

// The horizons of the expiry report, in chip order.
enum class ExpiryFilter { all, lt1m, lt3m, lt6m, lt9m, lt12m };
inline constexpr ExpiryFilter kExpiryFilters[] = {ExpiryFilter::all,  ExpiryFilter::lt1m, ExpiryFilter::lt3m,
                                                  ExpiryFilter::lt6m, ExpiryFilter::lt9m, ExpiryFilter::lt12m};

const char* expiryFilterLabel(ExpiryFilter filter);
// Listed when the days left are below it; none for `all`.
std::optional<int> expiryFilterLimit(ExpiryFilter filter);

enum class ExpiryUrgency { urgent, soon, later };

struct ExpiryRow {
  Product product;
  DateTime expiryDate;  // local midnight
  int daysLeft = 0;     // negative once the date has passed
};

// Products with an expiry date, within the filter's horizon, soonest first
// and then by name in character-code order. Past dates pass every filter.
std::vector<ExpiryRow> buildExpiryRows(const CatalogIndex& index, const DateTime& now, ExpiryFilter filter);

// Local midnight of the calendar date the time carries in its own zone.
DateTime expiryLocalMidnight(const DateTime& time);
// Whole days from `today` to `date` (both local midnights), truncated.
int expiryDaysBetween(const DateTime& today, const DateTime& date);

std::string expiryDaysText(int daysLeft);
// Urgent up to 7 days left (and past), soon up to 30.
ExpiryUrgency expiryUrgency(int daysLeft);

}  // namespace tamberlo
