#pragma once

#include <QColor>
#include <QRectF>

#include "domain/models/payments/payment_channel_icons.hpp"

class QPainter;

namespace tamberlo {

// A channel's icon as simple line art, so the sheet needs no icon font.
void paintChannelIcon(QPainter& painter, PaymentChannelIcon icon, const QRectF& box, const QColor& color);

}  // namespace tamberlo
