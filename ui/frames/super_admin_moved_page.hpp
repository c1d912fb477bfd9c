#pragma once

#include <QWidget>
#include <functional>
#include <string>

namespace tamberlo {

class UrlLauncher;

// What "/superadmin" shows: the platform dashboard lives in the web back
// office; open or copy its address, or go back to the shop login.
class SuperAdminMovedPage : public QWidget {
  Q_OBJECT

 public:
  // The deployment's platform address: full, with scheme and trailing slash.
  static constexpr const char* kDefaultPlatformUrl = "https://backoffice.tamberlo.app/platform/";

  SuperAdminMovedPage(UrlLauncher& launcher, std::function<void(const std::string& location)> go,
                      std::string platformUrl = kDefaultPlatformUrl, QWidget* parent = nullptr);

  // "backoffice.tamberlo.app/platform": no scheme, no trailing slash.
  static std::string hostAndPath(const std::string& url);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void openDashboard();
  void copyLink();

  UrlLauncher& launcher_;
  std::function<void(const std::string&)> go_;
  std::string url_;
};

}  // namespace tamberlo
