#pragma once

#include <QImage>
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

namespace tamberlo {

class AssetBundle;

// The code of a Thai bank by its exact Thai name (no trimming, no case
// folding), or none for any other name.
std::optional<std::string> bankLogoAsset(std::string_view bankName);
// "assets/icons/banks/<code>.png".
QString bankLogoPath(const std::string& code);

// A bank's picture in a 32 px square; a grey generic bank icon for a name
// outside the table or a picture that cannot be drawn.
class BankLogo : public QWidget {
  Q_OBJECT

 public:
  BankLogo(const AssetBundle& assets, const std::string& bankName, QWidget* parent = nullptr);

  bool showsGenericIcon() const { return picture_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

}  // namespace tamberlo
