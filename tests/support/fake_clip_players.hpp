#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/sound/clip_player.hpp"

namespace tamberlo::testing {

// Clip players that record what they are told. A clip ends after
// `clipLength` on the scheduler, or never when it is none.
class FakeClipPlayers {
 public:
  struct Call {
    int player;        // in the order the players were made
    std::string what;  // "stop", "volume" or "play"
    std::string asset;
    double volume = 0;
  };

  explicit FakeClipPlayers(Scheduler& scheduler) : scheduler_(scheduler) {}

  std::optional<std::chrono::milliseconds> clipLength;
  std::vector<Call> calls;
  int made = 0;

  ClipPlayerFactory factory() {
    return [this] { return std::make_shared<Player>(*this, made++); };
  }

  // The plays, in order.
  std::vector<Call> plays() const {
    std::vector<Call> out;
    for (const auto& call : calls) {
      if (call.what == "play") out.push_back(call);
    }
    return out;
  }

 private:
  class Player : public ClipPlayer {
   public:
    Player(FakeClipPlayers& owner, int index) : owner_(owner), index_(index) {}
    Future<void> stop() override {
      ++clip_;
      owner_.calls.push_back({index_, "stop", "", 0});
      return Future<void>::done();
    }
    Future<void> setVolume(double volume) override {
      owner_.calls.push_back({index_, "volume", "", volume});
      return Future<void>::done();
    }
    Future<void> play(const std::string& asset, double volume) override {
      owner_.calls.push_back({index_, "play", asset, volume});
      const int clip = ++clip_;
      if (owner_.clipLength) {
        owner_.scheduler_.after(*owner_.clipLength, [this, clip] {
          if (clip_ == clip) ended();
        });
      }
      return Future<void>::done();
    }
    Future<void> nextCompletion() override {
      Promise<void> ended;
      owner_.waiting_[index_].push_back(ended);
      return ended.future();
    }

   private:
    void ended() {
      auto waiting = std::move(owner_.waiting_[index_]);
      owner_.waiting_.erase(index_);
      for (const auto& p : waiting) p.setValue();
    }
    FakeClipPlayers& owner_;
    int index_;
    int clip_ = 0;  // a stop or a new clip cancels the end of the last one
  };

  Scheduler& scheduler_;
  // Each player's callers waiting for a clip's end. Held here, not by the
  // player that a waiting caller owns, so that they go with the fixture.
  std::map<int, std::vector<Promise<void>>> waiting_;
};

}  // namespace tamberlo::testing
