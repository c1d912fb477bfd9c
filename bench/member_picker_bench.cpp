/*
 * Measures the member picker over 10,000 members: the time from opening to the first frame, and
 * the slowest key while typing a search. PickerWorld publishes the members to the till's hub and
 * shows an empty page, from which each benchmark opens the picker. Frames are painted straight
 * into an image, so no screen is needed and painting is part of the time.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <chrono>
#include <filesystem>

#include "app/till_screen_sources.hpp"
#include "bench/support/bare_application.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till.hpp"
#include "features/till/members/member_picker.hpp"
#include "ui/navigation/pos_navigator.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;
using bench::BenchTill;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kMembers = 10'000;

// Phones have ten digits, and every tenth member's begins with 089. The running number can add a
// match of its own: member 89 has 0811000089.
std::vector<Member> members() {
  std::vector<Member> all;
  all.reserve(kMembers);
  for (int i = 0; i < kMembers; ++i) {
    Member member;
    member.id = "m_" + std::to_string(i);
    member.storeId = bench::kShop;
    member.name = "สมาชิก ทดสอบ " + std::to_string(i);
    // One in ten carries "089" somewhere.
    member.phone = (i % 10 == 0 ? "089" : "081") + std::to_string(1000000 + i);
    member.barcode = member.phone;
    member.points = i % 500;
    all.push_back(std::move(member));
  }
  return all;
}

// The navigator and the image have the same size, so a render fills the frame exactly. The till is
// used by reference and must outlive this object.
struct PickerWorld {
  explicit PickerWorld(BenchTill& till) : navigator(till.loop) {
    navigator.resize(1280, 720);
    page = new QWidget;
    navigator.push(page);
    till.hub.membersProvider.set(members());
  }
  PosNavigator navigator;
  QWidget* page;
  QImage frame{1280, 720, QImage::Format_ARGB32_Premultiplied};
};

// The process id keeps runs at the same time apart; the caller removes the folder.
fs::path benchFolder(const char* name) {
  fs::path folder = fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

// From the picker's opening to its first frame, over 10,000 members.
void BM_MemberPickerOpen(benchmark::State& state) {
  bench::bareApplication();
  const fs::path folder = benchFolder("tamberlo_picker_open_");
  {
    BenchTill till(folder);
    PickerWorld world(till);
    for (auto _ : state) {
      Future<std::optional<Member>> picked = openMemberPicker(world.page, memberPickerSources(till.hub, till.loop));
      // render paints before it returns, so the first frame is complete when the clock is paused.
      world.navigator.render(&world.frame);
      benchmark::DoNotOptimize(world.frame.constBits());
      state.PauseTiming();
      // Closing is not timed. Outside a Qt event loop, objects given to deleteLater stay until
      // their events are sent explicitly; without this, closed widgets could pile up and slow
      // later iterations.
      world.navigator.pop();
      till.loop.runUntilIdle();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      state.ResumeTiming();
    }
    state.SetLabel("10,000 members, 1280 x 720, offscreen");
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_MemberPickerOpen)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_MemberPickerOpen", .label = "member picker open to first frame, 10,000 members",
                      .target = 100, .unit = "ms");

// "089" typed key by key into the search, each key with its repaint; the
// figure is the slowest key.
void BM_MemberPickerTyping089(benchmark::State& state) {
  bench::bareApplication();
  const fs::path folder = benchFolder("tamberlo_picker_typing_");
  {
    BenchTill till(folder);
    PickerWorld world(till);
    Future<std::optional<Member>> picked = openMemberPicker(world.page, memberPickerSources(till.hub, till.loop));
    // Painted once before timing, so the first key does not pay for the opening frame.
    world.navigator.render(&world.frame);
    // Found by object name, which must match the one the picker gives its search field.
    auto* search = world.navigator.findChild<QLineEdit*>("member_picker_search");
    double worst = 0;
    for (auto _ : state) {
      state.PauseTiming();
      // Each iteration starts from an empty field, so the searches are 0, 08 and 089.
      search->clear();
      state.ResumeTiming();
      for (const char key : {'0', '8', '9'}) {
        const auto start = std::chrono::steady_clock::now();
        // Qt's digit keys are consecutive, so '8' gives Key_0 + 8 = Key_8. The line edit inserts
        // the event's text, so that has to be passed as well.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (key - '0'), Qt::NoModifier, QString(QChar(key)));
        QCoreApplication::sendEvent(search, &press);
        world.navigator.render(&world.frame);
        // Kept across all iterations: one slow key sets the figure, where an average would hide
        // it.
        worst = std::max(worst, Ms(std::chrono::steady_clock::now() - start).count());
      }
      benchmark::DoNotOptimize(world.frame.constBits());
    }
    state.counters["worst_key_ms"] = worst;
    state.SetLabel("10,000 members, 1280 x 720, offscreen");
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_MemberPickerTyping089)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_MemberPickerTyping089",
                      .label = "member picker: slowest key of 089 with repaint", .counter = "worst_key_ms",
                      .target = 16, .unit = "ms");

}  // namespace
}  // namespace tamberlo
