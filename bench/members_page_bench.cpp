/*
 * Measures how long the window is held up while a walk through the members pages runs on a shop of
 * 10,000 members. Rows go into the till's preferences before the member store is asked for, and
 * the walk starts once the hub's lists reach the seeded sizes. Each step clears the loop's
 * records, runs its action, settles the loop and Qt, and folds the result into StepFigures, which
 * keeps the worst over the walks. FirstPaint separately tells when the list's rows come up. The
 * counters set at the end carry the step names, and the target macros look them up by the same
 * strings.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include "app/hub_page_parts.hpp"
#include "app/staff_access_over.hpp"
#include "app/till_state_access_over.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till.hpp"
#include "bench/support/bench_till_page.hpp"
#include "bench/support/page_turns.hpp"
#include "bench/support/timed_loop.hpp"
#include "features/admin/members/admin_member_list.hpp"
#include "features/admin/members/admin_members_page.hpp"
#include "features/admin/members/member_action_page.hpp"
#include "features/admin/members/member_credit_page.hpp"
#include "features/admin/members/member_points_page.hpp"
#include "services/members/member_row_store.hpp"
#include "ui/navigation/pos_navigator.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kMembers = 10'000;
// A year of history: ten point and three credit changes a member.
constexpr int kPointsPerMember = 10;
constexpr int kCreditPerMember = 3;

// The shop's year as the member store keeps it on the device, one row per
// member and per event, for the store to load as after a sign-in.
struct Seeded {
  // Rows really written, which the walk waits for: the daily share is rounded down, so the
  // constants above would give a slightly larger number.
  size_t points = 0;
  size_t credit = 0;
};

// Writes the rows straight into the preferences under the member store's own keys, so it must run
// before the store loads.
Seeded seed(Preferences& preferences) {
  Seeded seeded;
  auto put = [&](MemberRowKind kind, const std::string& id, const nlohmann::ordered_json& row) {
    preferences.setString(MemberRowStore::keyFor(kind, bench::kShop, id), row.dump());
  };
  const DateTime start = DateTime::local(2025, 3, 1, 9, 0, 0);
  for (int i = 0; i < kMembers; ++i) {
    Member member;
    member.id = "m_" + std::to_string(i);
    member.storeId = bench::kShop;
    member.name = "สมาชิก ทดสอบ " + std::to_string(i);
    // One phone in ten starts with 089, member 0 having 0891000000, so typing "089" narrows the
    // list yet leaves plenty of rows.
    member.phone = (i % 10 == 0 ? "089" : "081") + std::to_string(1000000 + i);
    member.barcode = member.phone;
    member.points = i % 500;
    member.createdAt = start;
    member.updatedAt = start;
    put(MemberRowKind::Member, member.id, member.toJson());
  }
  // Days run backwards, so the newest events are written first.
  for (int day = 364; day >= 0; --day) {
    // Integer division: 100,000 / 365 gives 273 a day, 99,645 point events in all.
    const int perDay = kMembers * kPointsPerMember / 365;
    for (int k = 0; k < perDay; ++k) {
      MemberPointsEvent event;
      // Numbers the events through the year and wraps at the member count, so they spread evenly:
      // day 364 with k = 0 is event 99,372 and falls to member 9,372. Each member gets nine or
      // ten.
      const int who = (day * perDay + k) % kMembers;
      event.id = "pe_" + std::to_string(day) + "_" + std::to_string(k);
      event.memberId = "m_" + std::to_string(who);
      event.storeId = bench::kShop;
      event.before = k % 50;
      event.after = k % 50 + 3;
      event.createdAt = start.add(std::chrono::hours(24 * day));
      event.source = "sale";
      put(MemberRowKind::Points, event.id, event.toJson());
      ++seeded.points;
      // 10 / 3 + 1 is 4, so every fourth point event brings a credit change for the same member: k
      // = 0, 4, up to 272 makes 69 a day, 25,185 in all.
      if (k % (kPointsPerMember / kCreditPerMember + 1) == 0) {
        MemberCreditEvent change;
        change.id = "ce_" + std::to_string(day) + "_" + std::to_string(k);
        change.memberId = event.memberId;
        change.storeId = bench::kShop;
        change.after = 40;
        change.createdAt = event.createdAt;
        put(MemberRowKind::Credit, change.id, change.toJson());
        ++seeded.credit;
      }
    }
  }
  return seeded;
}

// The process id keeps runs that overlap apart; the caller removes the folder.
fs::path benchFolder(const char* name) {
  fs::path folder = fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

// Searches the whole tree under root and skips hidden widgets, so a page covered by another does
// not answer for it. Gives null when nothing visible matches.
template <class W>
W* visibleOf(QWidget& root, const char* name = nullptr) {
  for (W* w : root.findChildren<W*>(name ? QString(name) : QString())) {
    if (w->isVisible()) return w;
  }
  return nullptr;
}

// Notes when a members list first paints its rows, wherever it is made.
class FirstPaint : public QObject {
 public:
  FirstPaint() { QCoreApplication::instance()->installEventFilter(this); }
  ~FirstPaint() override { QCoreApplication::instance()->removeEventFilter(this); }
  // Installed on the application, so it sees events before their receivers do. The paint is
  // recognised by the receiver's parent being the list, and the event is always passed on.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && qobject_cast<AdminMemberList*>(watched->parent())) painted = true;
    return QObject::eventFilter(watched, event);
  }
  bool painted = false;
};

// The figures of each step: its longest loop turn or Qt event pass (wall,
// and CPU of the busiest turn), and the step's whole wall time.
struct StepFigures {
  std::map<std::string, double> longest;
  std::map<std::string, double> longestCpu;
  std::map<std::string, double> wall;
  std::map<std::string, std::string> longestTask;
};

// The figures keep the largest value over these walks, not an average.
constexpr int kWalks = 5;

// The walk a shop owner takes, each step until the loop and Qt are idle
// and the window repainted: open the members page, type "089", open a
// member, its points page, save a change, go back, then its credit page.
// Each loop task and each Qt event pass is a turn of its own.
void BM_MembersPageWalk(benchmark::State& state) {
  // Comes first: the widgets and FirstPaint's event filter need the application object.
  bench::benchApplication();
  const fs::path folder = benchFolder("tamberlo_members_page_");
  {
    bench::BasicBenchTill<bench::TimedLoop> till(folder);
    // The shop's members and histories come from the member store, listed
    // as after a sign-in, before the first page opens.
    const Seeded seeded = seed(till.preferences);
    // Called for its effect alone, after the seeding, so that the rows are there to be loaded.
    till.hub.memberStoreProvider();
    const bool listed = till.loop.runUntil(
        [&] {
          return till.hub.membersProvider.value().size() == kMembers &&
                 till.hub.memberPointsHistoryProvider.value().size() == seeded.points &&
                 till.hub.memberCreditHistoryProvider.value().size() == seeded.credit;
        },
        std::chrono::minutes(10));
    if (!listed) {
      state.SkipWithError("the member store did not list the shop's members and histories");
      fs::remove_all(folder);
      return;
    }
    // Declared after the till, so it is destroyed before the loop it was given.
    PosNavigator navigator(till.loop);
    navigator.resize(1280, 720);
    navigator.show();
    // The program's window is on screen, exposed and painted, long before
    // the members page opens in it: its first exposure is no step's cost.
    bench::settlePage(till.loop);
    navigator.repaint();
    // The same 16 ms that the turn targets at the end use.
    till.loop.keepTurnsOver(16);
    StepFigures figures;
    double firstRows = 0;
    double firstRowsCpu = 0;
    // Called after each Qt pass and the repaint: the first rows' watch.
    std::function<void()> afterPaintingTurn = [] {};
    // Runs what the action left due, loop and Qt in turn, then the frame.
    auto settle = [&] {
      // Two passes, so that loop tasks queued by the first pass's Qt events still run, and are
      // counted, within this step.
      for (int pass = 0; pass < 2; ++pass) {
        till.loop.runUntilIdle();
        till.loop.measure([] {
          QCoreApplication::sendPostedEvents();
          QCoreApplication::processEvents();
        });
        afterPaintingTurn();
      }
      till.loop.measure([&] { navigator.repaint(); });
      afterPaintingTurn();
    };
    auto step = [&](const std::string& name, const std::function<void()>& action) {
      // Taking the records empties them, so work done before this step is not charged to it.
      till.loop.takeLongestTurn();
      till.loop.takeLongestCpuMs();
      const auto begin = std::chrono::steady_clock::now();
      bench::timedPageTurn(till.loop, action);
      afterPaintingTurn();
      settle();
      const double wall = Ms(std::chrono::steady_clock::now() - begin).count();
      const bench::LoopTurn turn = till.loop.takeLongestTurn();
      // A new name starts at 0 in the map. Steps that repeat, such as the three keys, share one
      // entry, and the task name follows the longest turn.
      if (turn.wallMs > figures.longest[name]) {
        figures.longest[name] = turn.wallMs;
        figures.longestTask[name] = turn.task;
      }
      // Kept apart from the wall figure: the turn with the most CPU need not be the one that
      // lasted longest.
      figures.longestCpu[name] = std::max(figures.longestCpu[name], till.loop.takeLongestCpuMs());
      figures.wall[name] = std::max(figures.wall[name], wall);
      bench::printLongTurns(till.loop, name);
    };
    ShopServicesComposition& hub = till.hub;
    const MemberPagesServices services{.shared = hub,
                                       .access = staffAccessOver(hub),
                                       .till = tillStateAccessOf(hub),
                                       .import = memberImportOver(hub, hub.scheduler()),
                                       .log = hub.shopNotificationLogProvider(),
                                       .scheduler = hub.scheduler(),
                                       .clock = hub.clock()};
    for (auto _ : state) {
      for (int walk = 0; walk < kWalks; ++walk) {
        // From the tap to the end of the turn that first paints the rows.
        AdminMembersPage* page = nullptr;
        // Set up before the clocks start, so installing the filter is not part of the figure.
        auto rowsPainted = std::make_unique<FirstPaint>();
        const double cpuBegin = bench::threadCpuMs();
        const auto begin = std::chrono::steady_clock::now();
        bool rowsSeen = false;
        // Asked after a turn rather than during the paint event, so the figure includes the rest
        // of the turn that painted. Only the first sighting counts.
        afterPaintingTurn = [&] {
          if (rowsSeen || !rowsPainted->painted) return;
          rowsSeen = true;
          firstRows = std::max(firstRows, Ms(std::chrono::steady_clock::now() - begin).count());
          firstRowsCpu = std::max(firstRowsCpu, bench::threadCpuMs() - cpuBegin);
        };
        step("open", [&] {
          page = new AdminMembersPage(services);
          navigator.push(page);
        });
        if (!rowsSeen) std::fprintf(stderr, "the members list was not painted\n");
        // The callback refers to this walk's locals, so it is replaced before the watch is
        // destroyed and the later steps run.
        afterPaintingTurn = [] {};
        rowsPainted.reset();

        auto* search = visibleOf<QLineEdit>(navigator, "members_search");
        for (const char key : {'0', '8', '9'}) {
          step("key", [&, key] {
            // Turns the character into its key code: '8' gives Qt::Key_0 + 8, which is Key_8.
            // sendEvent delivers at once, so the handling falls inside the step.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (key - '0'), Qt::NoModifier, QString(QChar(key)));
            QCoreApplication::sendEvent(search, &press);
          });
        }
        // A copy of the first row after the search, so the later steps keep the same member
        // whatever the save does to the list.
        const Member member = page->model().memberAt(0);
        step("action", [&] { page->openMember(member); });
        // Closes the action page with "points" as its result, which leads on to the points page.
        step("points", [&] { navigator.pop(std::string("points")); });
        step("save", [&] { visibleOf<QPushButton>(navigator, "points_save")->click(); });
        step("back", [&] { navigator.pop(); });
        step("credit", [&] { page->openMemberCredit(member); });
        state.PauseTiming();
        // The first pop closes the credit page, the second the members page, so the next walk
        // starts from the same depth.
        navigator.pop();
        navigator.pop();
        bench::settlePage(till.loop);
        // Qt holds back deleteLater deletions until they are asked for by type or the event loop
        // takes over; doing them here keeps them out of the next walk's "open".
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Drops the long turns of this cleanup, or the next step would print them as its own.
        till.loop.takeLongTurns();
        state.ResumeTiming();
      }
    }
    double worst = 0;
    // The map is sorted by name, so the steps print alphabetically, not in walk order.
    for (const auto& [name, ms] : figures.longest) {
      state.counters["longest_turn_ms " + name] = ms;
      state.counters["longest_cpu_ms " + name] = figures.longestCpu[name];
      state.counters["wall_ms " + name] = figures.wall[name];
      std::printf("  %-8s longest turn %6.1f ms (CPU %5.1f), step %6.1f ms: %s\n", name.c_str(), ms,
                  figures.longestCpu[name], figures.wall[name], figures.longestTask[name].c_str());
      worst = std::max(worst, ms);
    }
    state.counters["longest_turn_ms"] = worst;
    state.counters["first_rows_ms"] = firstRows;
    state.counters["first_rows_cpu_ms"] = firstRowsCpu;
    state.SetLabel("10,000 members, 100,000 point and 30,000 credit changes, 1280 x 720, offscreen");
  }
  fs::remove_all(folder);
}
// The fixed iteration count adds "/iterations:1" to the benchmark's name, which the targets below
// must repeat.
BENCHMARK(BM_MembersPageWalk)->Unit(benchmark::kMillisecond)->Iterations(1);
// The step must be a string literal: it is joined to the prefix at compile time, "longest_turn_ms
// " and "open" making "longest_turn_ms open", exactly the counter set above.
#define TAMBERLO_MEMBERS_TURN(step)                                                                                   \
  TAMBERLO_BENCH_TARGET(.benchmark = "BM_MembersPageWalk/iterations:1", .label = "members walk: longest turn, " step, \
                        .counter = "longest_turn_ms " step, .target = 16, .unit = "ms")
#define TAMBERLO_MEMBERS_CPU(step)                                                                           \
  TAMBERLO_BENCH_TARGET(.benchmark = "BM_MembersPageWalk/iterations:1",                                      \
                        .label = "members walk: longest turn CPU, " step, .counter = "longest_cpu_ms " step, \
                        .target = 16, .unit = "ms")
// Has no target: the wall time spans all of a step's turns, so the 16 ms for one turn does not
// apply.
#define TAMBERLO_MEMBERS_WALL(step)                                                                           \
  TAMBERLO_BENCH_TARGET(.benchmark = "BM_MembersPageWalk/iterations:1", .label = "members walk: wall, " step, \
                        .counter = "wall_ms " step, .unit = "ms")
TAMBERLO_MEMBERS_TURN("open");
TAMBERLO_MEMBERS_TURN("key");
TAMBERLO_MEMBERS_TURN("action");
TAMBERLO_MEMBERS_TURN("points");
TAMBERLO_MEMBERS_TURN("save");
TAMBERLO_MEMBERS_TURN("back");
TAMBERLO_MEMBERS_TURN("credit");
TAMBERLO_MEMBERS_CPU("open");
TAMBERLO_MEMBERS_CPU("key");
TAMBERLO_MEMBERS_CPU("action");
TAMBERLO_MEMBERS_CPU("points");
TAMBERLO_MEMBERS_CPU("save");
TAMBERLO_MEMBERS_CPU("back");
TAMBERLO_MEMBERS_CPU("credit");
TAMBERLO_MEMBERS_WALL("open");
TAMBERLO_MEMBERS_WALL("points");
TAMBERLO_MEMBERS_WALL("back");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_MembersPageWalk/iterations:1",
                      .label = "members page: open to its first rows painted (several turns)",
                      .counter = "first_rows_ms", .unit = "ms");

}  // namespace
}  // namespace tamberlo
