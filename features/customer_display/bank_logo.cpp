/*
 * Maps a bank's Thai name to a short code, the code to an image path, and paints that image in a
 * small square. The image is looked up once at construction, and painting falls back to a generic
 * icon when it is null.
 */
#include "features/customer_display/bank_logo.hpp"

#include <QPainter>
#include <array>
#include <utility>

#include "ui/icons/material_icon_view.hpp"
#include "ui/images/asset_bundle.hpp"

namespace tamberlo {
namespace {

constexpr int kSide = 32;

// The second text is also the image's file name: "ธนาคารกสิกรไทย" gives KBANK and so
// "assets/icons/banks/KBANK.png".
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kBanks{{
    {"ธนาคารกรุงไทย", "KTB"},
    {"ธนาคารกสิกรไทย", "KBANK"},
    {"ธนาคารไทยพาณิชย์", "SCB"},
    {"ธนาคารกรุงเทพ", "BBL"},
    {"ธนาคารกรุงศรีอยุธยา", "BAY"},
    {"ธนาคารทหารไทยธนชาต", "TTB"},
    {"ธนาคารออมสิน", "GSB"},
    {"ธนาคารเพื่อการเกษตรและสหกรณ์การเกษตร", "BAAC"},
    {"ธนาคารซีไอเอ็มบีไทย", "CIMB"},
    {"ธนาคารยูโอบี", "UOB"},
    {"ธนาคารแลนด์ แอนด์ เฮ้าส์", "LHB"},
    {"พร้อมเพย์", "PromptPay"},
}};

}  // namespace

std::optional<std::string> bankLogoAsset(std::string_view bankName) {
  for (const auto& [name, code] : kBanks) {
    if (name == bankName) return std::string(code);
  }
  return std::nullopt;
}

QString bankLogoPath(const std::string& code) { return QString::fromStdString("assets/icons/banks/" + code + ".png"); }

BankLogo::BankLogo(const AssetBundle& assets, const std::string& bankName, QWidget* parent) : QWidget(parent) {
  setFixedSize(kSide, kSide);
  // An unknown name leaves picture_ null, which is what selects the generic icon.
  if (const auto code = bankLogoAsset(bankName)) picture_ = assets.image(bankLogoPath(*code));
}

void BankLogo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  if (picture_.isNull()) {
    paintMaterialIcon(p, "account_balance", QRectF(0, 0, kSide, kSide), QColor::fromRgba(0xFF9E9E9E));
    return;
  }
  // The whole picture is fitted and centred: 100×50 becomes 32×16, drawn 8 px from the top.
  // Dividing by 2.0 keeps half pixels for odd sizes.
  const QSize fitted = picture_.size().scaled(kSide, kSide, Qt::KeepAspectRatio);
  p.drawImage(QRectF((kSide - fitted.width()) / 2.0, (kSide - fitted.height()) / 2.0, fitted.width(), fitted.height()),
              picture_);
}

}  // namespace tamberlo
