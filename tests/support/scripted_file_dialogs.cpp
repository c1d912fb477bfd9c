/*
 * Each dialog call takes the oldest scripted answer from its queue and returns a future that is
 * already settled. With an empty queue a pick is cancelled and a save succeeds.
 */
#include "tests/support/scripted_file_dialogs.hpp"

#include "core/shell_errors.hpp"

namespace tamberlo::testing {

Future<std::optional<PickedFile>> ScriptedFileDialogs::pickFile(FilePickRequest request) {
  // Recorded before the answer is known, so cancelled and failed picks count too, and the byte
  // check below reads this same request.
  pickRequests_.push_back(std::move(request));
  PickAnswer answer = Cancel{};
  if (!picks_.empty()) {
    answer = std::move(picks_.front());
    picks_.pop_front();
  }
  if (auto* failure = std::get_if<Failure>(&answer)) {
    return Future<std::optional<PickedFile>>::failed(StateError(failure->message));
  }
  if (auto* file = std::get_if<PickedFile>(&answer)) {
    try {
      checkPickedBytes(pickRequests_.back(), *file->bytes);
    } catch (const StateError& refused) {
      // A refusal reaches the caller through the future, not as an exception.
      return Future<std::optional<PickedFile>>::failed(refused);
    }
    return Future<std::optional<PickedFile>>::value(std::move(*file));
  }
  return Future<std::optional<PickedFile>>::value(std::nullopt);
}

Future<std::optional<std::string>> ScriptedFileDialogs::saveFile(FileSaveRequest request) {
  ++saveRequests_;
  // Copies the name now, because the request is moved away below.
  SaveAnswer answer = request.suggestedName;
  if (!saves_.empty()) {
    answer = std::move(saves_.front());
    saves_.pop_front();
  }
  if (auto* failure = std::get_if<Failure>(&answer)) {
    return Future<std::optional<std::string>>::failed(StateError(failure->message));
  }
  if (std::holds_alternative<Cancel>(answer)) return Future<std::optional<std::string>>::value(std::nullopt);
  written_.push_back(std::move(request));
  return Future<std::optional<std::string>>::value(std::get<std::string>(std::move(answer)));
}

}  // namespace tamberlo::testing
