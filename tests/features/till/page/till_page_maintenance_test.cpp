/*
 * Mounts the till page inside a SystemRuntime whose cloud document says maintenance is on, and
 * checks that the banner leaves scanning usable. The fixture stores the document and sets the wrap
 * hook before it mounts the page, so the runtime starts with maintenance already switched on. The
 * harness's scheduler drives the cloud store, the cloud client and the runtime, so advancing the
 * world moves them together. The test runs once for a phone size and once for a desktop size, and
 * leaves a picture of each.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>

#include "features/auth/system_maintenance_view.hpp"
#include "features/auth/system_runtime.hpp"
#include "tests/features/till/till_page_world.hpp"
#include "tests/support/cloud_documents.hpp"
#include "tests/support/cloud_sync_world.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::TillPageWorld;
using testing::tillProduct;

// The till inside the system runtime, on a cloud of the harness's loop whose
// operator has switched maintenance on.
class TillUnderMaintenanceTest : public ::testing::TestWithParam<QSize> {
 protected:
  TillUnderMaintenanceTest() : world(GetParam()) {
    testing::putCloudDocument(cloudStore, "systemControl/public",
                              {{"maintenance", true}, {"message", "ปิดปรับปรุงระบบคลาวด์ 22:00–23:00 น."}});
    world.stock({tillProduct("p_water", "น้ำดื่ม", 10, {"8850001000011"}), tillProduct("p_rice", "ข้าวหอมมะลิ", 45.5)});
    world.wrap = [this](QWidget* page) {
      runtime = new SystemRuntime({.shared = world.hub,
                                   .sales = [this]() -> MemorySaleQueue& { return world.hub.saleQueueProvider(); },
                                   .preferences = world.prefs,
                                   .documents = cloud.client.documents(),
                                   .scope = cloud.scope,
                                   .scheduler = world.harness.scheduler(),
                                   .cloudInitialized = [] { return true; }},
                                  page);
      return runtime;
    };
    world.mount();
    world.advance(500);
  }
  // The page goes before the cloud it watches.
  ~TillUnderMaintenanceTest() override {
    while (world.harness.navigator().depth() > 0) world.harness.navigator().remove(world.harness.navigator().top());
    // Members are destroyed in reverse order, so without this teardown the cloud would go while
    // the page in the world still existed.
    world.harness.settle();
  }

  // Declaration order matters: the cloud store and client take the world's scheduler, and the
  // client also takes the folder's path, so both must come first.
  TempFolder temp;
  TillPageWorld world;
  FixedClock clock{DateTime::utc(2026, 3, 5, 3, 0, 0)};
  MemoryLogger logger;
  EmbeddedCloudStore cloudStore{world.harness.scheduler()};
  testing::CloudTill cloud{world.harness.scheduler(), cloudStore, clock, logger, temp.path()};
  SystemRuntime* runtime = nullptr;
};

TEST_P(TillUnderMaintenanceTest, TheBannerLeavesTheTillUsable) {
  ASSERT_TRUE(runtime->view().showsBanner());
  EXPECT_FALSE(runtime->view().showsCover());
  EXPECT_TRUE(world.page->isEnabled());
  world.field()->setFocus();
  world.wedge("8850001000011");
  world.key(Qt::Key_Return);
  ASSERT_EQ(world.cart().state().lines.size(), 1u);
  EXPECT_EQ(world.cart().state().lines[0].productId, "p_water");
  // The size is part of the name, so the two runs don't overwrite each other's picture.
  const QString name = QString("maintenance_banner_%1x%2").arg(GetParam().width()).arg(GetParam().height());
  const QString path = world.harness.savePng(name);
  QDir().mkpath("/tmp/shots/57");
  // QFile::copy refuses to replace an existing file, so a picture from an earlier run has to go
  // first.
  QFile::remove("/tmp/shots/57/" + name + ".png");
  QFile::copy(path, "/tmp/shots/57/" + name + ".png");
}

INSTANTIATE_TEST_SUITE_P(Sizes, TillUnderMaintenanceTest, ::testing::Values(QSize(390, 844), QSize(1280, 720)));

}  // namespace
}  // namespace tamberlo
