#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "domain/models/sale/cart_state.hpp"
#include "features/hub/till_shared_state.hpp"
#include "features/till/page/till_page_openers.hpp"

class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tamberlo {

class HeldBillsNotifier;
class LocalCustomerDisplayBridge;
class TillController;
class TillPaintedButton;

// What the panel reads and drives: the session, settings, delivery,
// wholesale mode, gift hints and catalogue among the shared holders, the
// cart, its held bills, and the customer display (read at its first push).
struct TillCartPanelSources {
  TillSharedState& shared;
  TillController& cart;
  HeldBillsNotifier& heldBills;
  std::function<LocalCustomerDisplayBridge&()> display;
};

// The actions of the cart the till page hands in.
struct TillCartPanelActions {
  std::function<void()> pay;
  std::function<void()> hold;
  std::function<void()> showHeld;
  // Opens a line's photo large; none leaves the thumbnails still.
  std::function<void(const QString& address)> preview;
};

// The right-hand column of the wide till and the body of the cart page: the
// live cart with steppers, the member, the wholesale switch, the summary and
// the pay button. Rebuilt from the cart and the watched holders; every
// change goes to the till controller or the till's holders.
class TillCartPanel : public QWidget {
  Q_OBJECT

 public:
  TillCartPanel(TillCartPanelSources sources, const TillPageOpeners& openers, TillCartPanelActions actions,
                std::optional<double> headerHeight, QWidget* parent = nullptr);

  // The customer button's text: "ลูกค้า", or the first four user-perceived
  // characters of the name and "…" when it has five or more.
  static QString customerLabel(const std::optional<std::string>& memberName);

  void rebuild();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildLine(const CartLine& line, int priceWidth);
  void rebuildLines(const CartState& cart);
  void rebuildSummary(const CartState& cart);
  void arrange();
  void pickCustomer();
  void showJoinQr();
  void wholesaleChanged(bool on);
  void editDelivery();
  void notice(const QString& text, int ms);

  TillCartPanelSources sources_;
  const TillPageOpeners& openers_;
  TillCartPanelActions actions_;
  std::optional<double> headerHeight_;
  std::optional<bool> arrangedShort_;
  QVBoxLayout* outer_ = nullptr;
  QScrollArea* shortScroll_ = nullptr;
  QWidget* body_ = nullptr;
  QWidget* header_ = nullptr;
  TillPaintedButton* customer_ = nullptr;
  TillPaintedButton* removeMember_ = nullptr;
  QLabel* itemCount_ = nullptr;
  TillPaintedButton* hold_ = nullptr;
  TillPaintedButton* clear_ = nullptr;
  QCheckBox* wholesale_ = nullptr;
  QScrollArea* linesScroll_ = nullptr;
  QWidget* lines_ = nullptr;
  QScrollArea* summaryScroll_ = nullptr;
  QWidget* summary_ = nullptr;
  QWidget* payRow_ = nullptr;
  QLabel* netTotal_ = nullptr;
  TillPaintedButton* pay_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The narrow layouts' bar: cart icon, total and "ดูตะกร้า (n รายการ)"; one
// tap target.
class TillCartBar : public QWidget {
  Q_OBJECT

 public:
  TillCartBar(std::function<void()> onTap, bool compact, QWidget* parent = nullptr);
  void setCart(const CartState& cart);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onTap_;
  QLabel* total_;
  QLabel* count_;
  QWidget* payTile_;
};

}  // namespace tamberlo
