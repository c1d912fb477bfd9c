/*
 * Answers whether the Bluetooth adapter is on and writes the plugin's debug lines. In the adapter
 * check an on state, the end of the states, an error and a timer race to complete one promise; the
 * first wins. Both error overloads only word the message for print().
 */
#include "niimbot_print/niimbot_helpers.hpp"

#include "core/error_text.hpp"

namespace tamberlo {

Future<bool> AdapterBluetoothHelper::isBluetoothEnabled() {
  Promise<bool> answer;
  if (!states_) {
    answer.setValue(false);
    return answer.future();
  }
  // Shared because the callbacks need the subscription before listen() has returned it.
  auto watch = std::make_shared<Subscription>();
  auto finish = [answer, watch](bool on) {
    if (answer.setValue(on)) watch->cancel();
  };
  TimerHandle limit = scheduler_.after(kLimit, [finish] { finish(false); });
  *watch = states_->listen(
      [finish](bool on) {
        // An off state is no answer yet: off at 0 s and on at 1 s gives true, while off alone
        // gives false at 3 s.
        if (on) finish(true);
      },
      [finish] { finish(false); },
      [answer, watch](std::exception_ptr error) {
        if (answer.setException(error)) watch->cancel();
      });
  // An answer given while listening began leaves nothing to listen for.
  if (answer.isDone()) watch->cancel();
  answer.future().onComplete([limit](const Future<bool>&) mutable { limit.cancel(); });
  return answer.future();
}

void LogHelper::error(const std::exception_ptr& error, const std::string& method, std::source_location caller) {
  print("An error occurred when trying to " + method, errorText(error), caller);
}

void LogHelper::error(const std::string& error, const std::string& method, std::source_location caller) {
  print("An error occurred when trying to " + method, error, caller);
}

void LogHelper::print(const std::string& message, const std::string& error, std::source_location caller) {
  logger_.debug("[" + scheduler_.wallNow().toIso8601String() + "] " + caller.function_name() + ": " + message +
                " Error: " + error);
}

}  // namespace tamberlo
