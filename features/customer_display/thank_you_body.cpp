#include "features/customer_display/thank_you_body.hpp"

#include <QGraphicsDropShadowEffect>
#include <QVBoxLayout>

#include "core/format/display_money.hpp"
#include "features/customer_display/display_label.hpp"
#include "features/customer_display/thank_you_badge.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

std::string titleOf(const std::optional<std::string>& message) {
  if (!message) return "ขอบคุณที่อุดหนุน";
  return message->substr(0, message->find('\n'));
}

}  // namespace

ThankYouBody::ThankYouBody(CustomerDisplayServices& services, const CustomerDisplaySnapshot& snapshot, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  badge_ = new ThankYouBadge(services.scheduler, services.reducedMotion);
  column->addWidget(badge_, 0, Qt::AlignHCenter);
  title_ = displayLabel(QString(), PosTheme::thai(Qt::white, 32, 700), "thank_you_title");
  column->addWidget(title_);
  changeBox_ = new QWidget;
  changeBox_->setObjectName("thank_you_change_box");
  changeBox_->setAttribute(Qt::WA_StyledBackground);
  setPosBoxLook(changeBox_, posPanelLook(pos_colors::kWhite, 20));
  auto* shadow = new QGraphicsDropShadowEffect(changeBox_);
  shadow->setBlurRadius(24);
  shadow->setOffset(0, 6);
  shadow->setColor(QColor(0, 0, 0, 60));
  changeBox_->setGraphicsEffect(shadow);
  auto* box = new QVBoxLayout(changeBox_);
  box->setContentsMargins(24, 16, 24, 16);
  box->addWidget(displayLabel(QString("เงินทอน"), PosTheme::thai(Qt::black, 28)));
  change_ = displayLabel(QString(), PosTheme::thai(Qt::black, 72, 900), "thank_you_change");
  box->addWidget(change_);
  column->addWidget(changeBox_);
  setSnapshot(snapshot);
}

void ThankYouBody::setSnapshot(const CustomerDisplaySnapshot& snapshot) {
  title_->setText(QString::fromStdString(titleOf(snapshot.message)));
  const double change = snapshot.changeAmount.value_or(0);
  changeBox_->setVisible(change > 0.000000001);
  change_->setText(QString::fromStdString(formatDisplayMoney(change)));
}

}  // namespace tamberlo
