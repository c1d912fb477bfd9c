/*
 * Declares the top-up page's state and the calls that drive it. The action methods change the
 * private fields and the page is built again from them, while the getters let a caller read those
 * fields without touching widgets.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include "features/customer_display/customer_display_services.hpp"

class QVBoxLayout;

namespace tamberlo {

// The customer orders a mobile top-up in three steps (network, phone,
// amount) and sends it to the till once.
class TopupEntryPanel : public QWidget {
  Q_OBJECT

 public:
  // The values index the step labels, so their order matters.
  enum class Step { network, phone, amount };
  static constexpr int kMaxPhone = 10;
  static constexpr int kMaxAmountTyped = 6;

  explicit TopupEntryPanel(CustomerDisplayServices& services, QWidget* parent = nullptr);

  Step step() const { return step_; }
  const QString& network() const { return network_; }
  const QString& phone() const { return phone_; }
  const QString& amount() const { return amount_; }
  bool sent() const { return sent_; }

  void chooseNetwork(const QString& network);
  void pressPhoneKey(const QString& key);
  void pressAmountKey(const QString& key);
  void choosePreset(int baht);
  void goTo(Step step);
  bool canSend() const;
  void submit();

 private:
  void rebuild();
  QWidget* buildNetwork();
  QWidget* buildPhone();
  QWidget* buildAmount();
  QWidget* buildSent();
  double amountValue() const;
  int phoneDigits() const;

  // Held by reference: the services must outlive the panel.
  CustomerDisplayServices& services_;
  Step step_ = Step::network;
  QString network_ = "AIS";
  QString phone_;
  QString amount_;
  bool sent_ = false;
  QVBoxLayout* layout_;
  // Becomes null by itself once the page is destroyed.
  QPointer<QWidget> content_;
};

}  // namespace tamberlo
