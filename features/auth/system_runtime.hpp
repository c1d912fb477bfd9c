#pragma once

#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

#include "core/storage/local_shop_cloud_scope.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/cloud_documents.hpp"
#include "platform/storage/preferences.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {

class SystemMaintenanceView;

// What the system runtime reads and calls of the application.
struct SystemRuntimeSources {
  TillSharedState& shared;
  // This device's sales, read when a report is made.
  std::function<MemorySaleQueue&()> sales;
  Preferences& preferences;
  CloudDocuments& documents;
  LocalShopCloudScope& scope;
  Scheduler& scheduler;
  // Whether the cloud client holds an initialised app.
  std::function<bool()> cloudInitialized;
};

// Wraps every page of the main window. Once shown with an initialised cloud
// (or at a later sign-in) it watches the operator's maintenance switch for
// the whole run and reports this device's health every 120 s, carrying out
// an image-cache command addressed to it. Failures stay silent.
class SystemRuntime : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kReportPeriod{120'000};

  SystemRuntime(SystemRuntimeSources sources, QWidget* child, QWidget* parent = nullptr);
  ~SystemRuntime() override;

  bool started() const;
  SystemMaintenanceView& view() const { return *view_; }

  // Empties the toolkit's pixmap cache, the shared thumbnail bytes and the
  // till's decoded thumbnails.
  static void clearImageCaches();

  struct State;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void redraw();

  std::shared_ptr<State> state_;
  SystemMaintenanceView* view_;
};

}  // namespace tamberlo
