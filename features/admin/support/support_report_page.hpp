/*
 * Declares the form page for filing one support case through a store it only borrows, so that
 * store must outlive the page.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/async/future.hpp"
#include "services/support/system_support_store.hpp"
#include "ui/frames/pos_workspace.hpp"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tamberlo {

// "แจ้งปัญหาการใช้งาน": the form of a new case; closes once the store took it.
class SupportReportPage : public PosWorkspace {
  Q_OBJECT

 public:
  SupportReportPage(SystemSupportStore& store, std::string storeName, QWidget* parent = nullptr);
  ~SupportReportPage() override;

  Future<void> send();

 private:
  void setSending(bool sending);

  SystemSupportStore& store_;
  std::string storeName_;
  QComboBox* category_;
  QLineEdit* title_;
  QPlainTextEdit* detail_;
  QLineEdit* contact_;
  QLabel* error_;
  QPushButton* send_;
  // Held through a shared pointer so that a weak copy in a late callback can tell that the page is
  // gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
