#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till.hpp"
#include "features/admin/admin_members_page.hpp"
#include "features/admin/member_action_page.hpp"
#include "features/admin/member_credit_page.hpp"
#include "features/admin/member_points_page.hpp"
#include "ui/pos_navigator.hpp"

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
  return app;
}

void seed(TillProviders& hub) {
  std::vector<Member> all;
  all.reserve(kMembers);
  MemberEventList<MemberPointsEvent>::Events points;
  MemberEventList<MemberCreditEvent>::Events credit;
  const DateTime start = DateTime::local(2025, 3, 1, 9, 0, 0);
  for (int i = 0; i < kMembers; ++i) {
    Member member;
    member.id = "m_" + std::to_string(i);
    member.storeId = bench::kShop;
    member.name = "สมาชิก ทดสอบ " + std::to_string(i);
    member.phone = (i % 10 == 0 ? "089" : "081") + std::to_string(1000000 + i);
    member.barcode = member.phone;
    member.points = i % 500;
    all.push_back(std::move(member));
  }
  // Newest first, as the holder keeps them.
  for (int day = 364; day >= 0; --day) {
    const int perDay = kMembers * kPointsPerMember / 365;
    for (int k = 0; k < perDay; ++k) {
      auto event = std::make_shared<MemberPointsEvent>();
      const int who = (day * perDay + k) % kMembers;
      event->id = "pe_" + std::to_string(day) + "_" + std::to_string(k);
      event->memberId = "m_" + std::to_string(who);
      event->storeId = bench::kShop;
      event->before = k % 50;
      event->after = k % 50 + 3;
      event->createdAt = start.add(std::chrono::hours(24 * day));
      event->source = "sale";
      points.push_back(std::move(event));
      if (k % (kPointsPerMember / kCreditPerMember + 1) == 0) {
        auto change = std::make_shared<MemberCreditEvent>();
        change->id = "ce_" + std::to_string(day) + "_" + std::to_string(k);
        change->memberId = "m_" + std::to_string(who);
        change->storeId = bench::kShop;
        change->after = 40;
        change->createdAt = start.add(std::chrono::hours(24 * day));
        credit.push_back(std::move(change));
      }
    }
  }
  hub.membersProvider.set(std::move(all));
  hub.memberPointsHistoryProvider.set(MemberEventList<MemberPointsEvent>(std::move(points)));
  hub.memberCreditHistoryProvider.set(MemberEventList<MemberCreditEvent>(std::move(credit)));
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
    // The store is up before the lists, as after a sign-in: the first save
    // is then a save, not the store's start.
    till.hub.memberStoreProvider();
    till.loop.runUntilIdle();
    seed(till.hub);
    PosNavigator navigator(till.loop);
    navigator.resize(1280, 720);
    navigator.show();
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    double worst = 0;
    double firstRows = 0;
    std::map<std::string, double> worstOf;
    auto step = [&](const std::function<void()>& work, const char* name = "") {
      const auto begin = std::chrono::steady_clock::now();
      work();
      till.loop.runUntilIdle();
      QCoreApplication::processEvents();
      navigator.render(&frame);
      const double ms = Ms(std::chrono::steady_clock::now() - begin).count();
      worst = std::max(worst, ms);
      worstOf[name] = std::max(worstOf[name], ms);
      return ms;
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
      firstRows = std::max(firstRows, step([&] {
        page = new AdminMembersPage(services);
        navigator.push(page);
      }));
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
    state.counters["first_rows_ms"] = firstRows;
    for (const auto& [name, ms] : worstOf) {
      if (*name.c_str()) state.counters[name + "_ms"] = ms;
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
