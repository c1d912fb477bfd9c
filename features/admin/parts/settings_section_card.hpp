#pragma once

#include <QFrame>
#include <QString>

#include "ui/icons/material_icons.hpp"

class QLabel;

namespace tamberlo {

// The titled white card that frames one section of the settings pages:
// an icon badge, a bold title over one explaining line, then the content.
class SettingsSectionCard : public QFrame {
  Q_OBJECT

 public:
  SettingsSectionCard(const QString& title, const QString& subtitle, MaterialIcon icon, QWidget* child,
                      QWidget* parent = nullptr);

  QLabel* titleLabel() const { return title_; }
  QLabel* subtitleLabel() const { return subtitle_; }
  QWidget* child() const { return child_; }

 private:
  QLabel* title_;
  QLabel* subtitle_;
  QWidget* child_;
};

}  // namespace tamberlo
