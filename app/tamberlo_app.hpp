#pragma once

#include <QWidget>
#include <functional>

#include "app/app_runtimes.hpp"
#include "app/route_pages.hpp"
#include "core/router/router_inputs.hpp"
#include "platform/async/scheduler.hpp"

namespace tamberlo {

class AppRouter;
class PosNoticeHost;
class UrlLauncher;

// The main window's application: the router with every page inside, from
// the outside in, the notice host, the demo daily runtime and the system
// runtime.
class TamberloApp : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "tamberlo";

  TamberloApp(Scheduler& scheduler, RouterInputs inputs, UrlLauncher& urlLauncher, const std::string& initialLocation,
              const AppRuntimes& runtimes, std::function<QWidget*()> customerDisplayPage = {},
              QWidget* parent = nullptr, AuthPages authPages = {});

  AppRouter& router() const { return *router_; }
  PosNoticeHost& notices() const { return *notices_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  PosNoticeHost* notices_;
  AppRouter* router_;
};

}  // namespace tamberlo
