#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till.hpp"
#include "bench/support/timed_loop.hpp"
#include "features/admin/admin_members_page.hpp"
#include "features/admin/member_action_page.hpp"
#include "features/admin/member_credit_page.hpp"
#include "features/admin/member_points_page.hpp"
#include "services/catalog/member_row_store.hpp"
#include "ui/pos_fonts.hpp"
#include "ui/pos_navigator.hpp"
#include "ui/pos_render_warmup.hpp"
#include "ui/pos_theme.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;
using bench::BenchTill;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kMembers = 10'000;
// A year of history: ten point and three credit changes a member.
constexpr int kPointsPerMember = 10;
constexpr int kCreditPerMember = 3;

QApplication& application() {
  static int argc = 1;
  static char name[] = "members_page_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  // The program's faces and theme: its style sheet styles every widget made.
  static const bool themed = [] {
    registerPosFonts(QStringLiteral(TAMBERLO_BENCH_ASSETS));
    PosTheme::apply(app);
    // Where the program is once its idle start is over.
    warmPosRenderingNow();
    return true;
  }();
  (void)themed;
  return app;
}

// The shop's year as the member store keeps it on the device, one row per
// member and per event, for the store to load as after a sign-in.
struct Seeded {
  size_t points = 0;
  size_t credit = 0;
};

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
    member.phone = (i % 10 == 0 ? "089" : "081") + std::to_string(1000000 + i);
    member.barcode = member.phone;
    member.points = i % 500;
    member.createdAt = start;
    member.updatedAt = start;
    put(MemberRowKind::Member, member.id, member.toJson());
  }
  for (int day = 364; day >= 0; --day) {
    const int perDay = kMembers * kPointsPerMember / 365;
    for (int k = 0; k < perDay; ++k) {
      MemberPointsEvent event;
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

fs::path benchFolder(const char* name) {
  const fs::path folder = fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

template <class W>
W* visibleOf(QWidget& root, const char* name = nullptr) {
  for (W* w : root.findChildren<W*>(name ? QString(name) : QString())) {
    if (w->isVisible()) return w;
  }
  return nullptr;
}

// The walk a shop owner takes, each step with its repaint: open the members
// page, type "089", open a member, its points page, save a change, then its
// credit page. The figures are the first rows' time and the slowest step.
void BM_MembersPageWalk(benchmark::State& state) {
  application();
  const fs::path folder = benchFolder("tamberlo_members_page_");
  {
    BenchTill till(folder);
    // The shop's members and histories come from the member store, listed
    // as after a sign-in, before the first page opens.
    const Seeded seeded = seed(till.preferences);
    till.hub.memberStoreProvider();
    till.loop.runUntil([&] {
      return till.hub.membersProvider.value().size() == kMembers &&
             till.hub.memberPointsHistoryProvider.value().size() == seeded.points &&
             till.hub.memberCreditHistoryProvider.value().size() == seeded.credit;
    });
    PosNavigator navigator(till.loop);
    navigator.resize(1280, 720);
    navigator.show();
    // The program's window is on screen, exposed and painted, long before
    // the members page opens in it: its first exposure is no step's cost,
    // nor is the first use of the frame the steps' repaints go to.
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    till.loop.runUntilIdle();
    QCoreApplication::processEvents();
    navigator.render(&frame);
    double worst = 0;
    double worstCpu = 0;
    double firstRows = 0;
    double firstRowsCpu = 0;
    std::map<std::string, double> worstOf;
    // Each step's wall time, and its thread's CPU time, which shows whether
    // a long step did the work or waited for the machine.
    auto step = [&](const std::function<void()>& work, const char* name) {
      const double cpuBegin = bench::threadCpuMs();
      const auto begin = std::chrono::steady_clock::now();
      work();
      till.loop.runUntilIdle();
      QCoreApplication::processEvents();
      navigator.render(&frame);
      const double ms = Ms(std::chrono::steady_clock::now() - begin).count();
      const double cpu = bench::threadCpuMs() - cpuBegin;
      worst = std::max(worst, ms);
      worstCpu = std::max(worstCpu, cpu);
      worstOf[std::string(name) + "_ms"] = std::max(worstOf[std::string(name) + "_ms"], ms);
      worstOf[std::string(name) + "_cpu_ms"] = std::max(worstOf[std::string(name) + "_cpu_ms"], cpu);
      return std::pair{ms, cpu};
    };
    const MemberPagesServices services{.hub = till.hub,
                                       .printPointsSlip = {},
                                       .printCardSlip = {},
                                       .previewCardPdf = {},
                                       .joinUrl = {},
                                       .files = {},
                                       .push = {},
                                       .back = {}};
    for (auto _ : state) {
      AdminMembersPage* page = nullptr;
      const auto [rows, rowsCpu] = step([&] {
        page = new AdminMembersPage(services);
        navigator.push(page);
      }, "open");
      firstRows = std::max(firstRows, rows);
      firstRowsCpu = std::max(firstRowsCpu, rowsCpu);
      auto* search = visibleOf<QLineEdit>(navigator, "members_search");
      for (const char key : {'0', '8', '9'}) {
        step([&, key] {
          QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (key - '0'), Qt::NoModifier, QString(QChar(key)));
          QCoreApplication::sendEvent(search, &press);
        }, "key");
      }
      const Member member = page->model().memberAt(0);
      step([&] { page->openMember(member); }, "action");
      step([&] { navigator.pop(std::string("points")); }, "points");
      step([&] { visibleOf<QPushButton>(navigator, "points_save")->click(); }, "save");
      step([&] { navigator.pop(); }, "back");
      step([&] { page->openMemberCredit(member); }, "credit");
      state.PauseTiming();
      navigator.pop();
      navigator.pop();
      till.loop.runUntilIdle();
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(frame.constBits());
    state.counters["worst_step_ms"] = worst;
    state.counters["worst_step_cpu_ms"] = worstCpu;
    state.counters["first_rows_ms"] = firstRows;
    state.counters["first_rows_cpu_ms"] = firstRowsCpu;
    for (const auto& [name, ms] : worstOf) {
      state.counters[name] = ms;
      std::printf("  worst %-16s %6.1f ms\n", name.c_str(), ms);
    }
    state.SetLabel("10,000 members, 100,000 point and 30,000 credit changes, 1280 x 720, offscreen");
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_MembersPageWalk)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_MembersPageWalk", .label = "members page walk: slowest step with repaint",
                      .counter = "worst_step_ms", .target = 16, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_MembersPageWalk", .label = "members page: open to its first rows",
                      .counter = "first_rows_ms", .target = 16, .unit = "ms");

}  // namespace
}  // namespace tamberlo
