#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"

namespace tamberlo {

// The wait while a card terminal charges: no tap outside, no back action;
// `cancel` (given for Beam Bolt+ only) adds the request to cancel the charge.
QWidget* showCardWaitDialog(QWidget* context, const std::string& channelName, std::function<void()> cancel,
                            Scheduler& scheduler);
// Pops the wait dialog's route when it is still shown.
void closeCardWaitDialog(const QPointer<QWidget>& dialog);
// Offers the card-terminal settings after a refusal; true for "ตั้งค่าเลย".
Future<bool> askCardSettings(QWidget* context, const std::string& refusal);

}  // namespace tamberlo
