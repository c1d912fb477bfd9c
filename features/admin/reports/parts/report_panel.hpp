#pragma once

#include <QFrame>
#include <QString>
#include <optional>
#include <string>

class QLabel;

namespace tamberlo {

// A framed section of a report: a white rounded card with a thin border,
// a heading row (brand-coloured icon, bold title, small grey subtitle) and
// the content at the card's width.
class ReportPanel : public QFrame {
  Q_OBJECT

 public:
  ReportPanel(const QString& title, std::optional<QString> subtitle, const std::string& icon, QWidget* content,
              QWidget* parent = nullptr);

  QWidget* content() const { return content_; }
  QLabel* subtitleLabel() const { return subtitle_; }

 private:
  QWidget* content_;
  QLabel* subtitle_ = nullptr;
};

}  // namespace tamberlo
