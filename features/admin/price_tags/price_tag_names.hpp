#pragma once

#include <QString>

#include "domain/models/price_tags/price_tag_form_config.hpp"

namespace tamberlo {

// How the price-tag pages name a tag's fields and layout styles.
QString priceTagFieldName(PriceTagField field);
QString priceTagLayoutName(PriceTagLayoutStyle layout);

}  // namespace tamberlo
