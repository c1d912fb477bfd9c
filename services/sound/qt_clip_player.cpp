/*
 * Drives one QSoundEffect per player and turns its playingChanged signal into the end of a clip.
 * playing_ tells a natural end from a stop: play() sets it, stop() clears it, and only a signal
 * that finds it set reaches clipEnded(), which completes the futures handed out by
 * nextCompletion().
 */
#include "services/sound/qt_clip_player.hpp"

#include <QSoundEffect>
#include <QUrl>

#include <vector>

namespace tamberlo {
namespace {

class QtClipPlayer : public ClipPlayer {
 public:
  explicit QtClipPlayer(std::string assetsFolder) : assetsFolder_(std::move(assetsFolder)) {
    QObject::connect(&effect_, &QSoundEffect::playingChanged, [this] {
      if (!effect_.isPlaying() && playing_) clipEnded();
    });
  }

  Future<void> stop() override {
    // Cleared before effect_.stop(), whose signal would otherwise count as an end and release the
    // waiters.
    playing_ = false;
    effect_.stop();
    return Future<void>::done();
  }

  Future<void> setVolume(double volume) override {
    effect_.setVolume(static_cast<float>(volume));
    return Future<void>::done();
  }

  Future<void> play(const std::string& asset, double volume) override {
    const QUrl source = QUrl::fromLocalFile(QString::fromStdString(assetsFolder_ + "/" + asset));
    if (effect_.source() != source) effect_.setSource(source);
    effect_.setVolume(static_cast<float>(volume));
    playing_ = true;
    effect_.play();
    return Future<void>::done();
  }

  Future<void> nextCompletion() override {
    Promise<void> ended;
    waiting_.push_back(ended);
    return ended.future();
  }

 private:
  void clipEnded() {
    playing_ = false;
    // The list is moved out first, because a completed waiter may call nextCompletion() at once
    // and add to waiting_ during the loop.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (const auto& ended : waiting) ended.setValue();
  }

  std::string assetsFolder_;
  QSoundEffect effect_;
  // Set from play to stop or the clip's end, so that stop() is not an end.
  bool playing_ = false;
  std::vector<Promise<void>> waiting_;
};

}  // namespace

ClipPlayerFactory qtClipPlayerFactory(std::string assetsFolder) {
  return [assetsFolder] { return std::make_shared<QtClipPlayer>(assetsFolder); };
}

}  // namespace tamberlo
