#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace tamberlo {

// The maintenance notice around a page, drawn from its inputs alone. Off: the
// page alone. On over a signed-in shop: an amber banner above a page that
// stays fully usable. On without a session: the page takes no input and no
// focus under a white cover.
class SystemMaintenanceView : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kDefaultMessage = "กำลังปรับปรุงระบบ กรุณากลับมาอีกครั้ง";
  static constexpr const char* kBannerSuffix = " · ร้านที่เปิดอยู่ยังขายและซิงค์ได้";
  static constexpr const char* kCoverTitle = "ปิดปรับปรุงชั่วคราว";
  static constexpr const char* kCoverFooter = "หน้านี้จะกลับมาเมื่อผู้ดูแลเปิดระบบ";

  explicit SystemMaintenanceView(QWidget* page, QWidget* parent = nullptr);

  void setState(bool maintenance, bool signedIn, const QString& message);

  bool showsBanner() const;
  bool showsCover() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* page_;
  QLabel* banner_;
  QWidget* cover_;
  QLabel* coverText_;
};

}  // namespace tamberlo
