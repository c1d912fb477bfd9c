#pragma once

#include <QString>
#include <chrono>
#include <exception>
#include <string>

#include "ui/icons/material_icons.hpp"

class QCheckBox;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace tamberlo {

// Small pieces the payment and fee settings pages share.

// A plain notice through the page's notice host; nothing without one.
void settingsNotice(const QWidget* context, const QString& text,
                    std::chrono::milliseconds duration = std::chrono::seconds(4));
// A failure as it renders itself: its kind, then its message
// ("StateError: ติดต่อ Beam ไม่สำเร็จ").
QString failureRendering(const std::exception_ptr& error);
// The trimmed text as a finite number, else none.
bool readSettingsNumber(const QString& text, double& value);
// A titled switch in the theme's type with an optional subtitle under it.
QCheckBox* settingsSwitch(const QString& title, QVBoxLayout* into, QLabel** subtitle = nullptr);
// Makes `scroll` a plain scrolling body with a content column (16 of
// padding, at most `maxWidth` wide when given); the column's layout.
QVBoxLayout* settingsScrollColumn(QScrollArea* scroll, int maxWidth = 0);
// A 44 × 44 button showing a glyph of the icon font in grey.
QToolButton* settingsIconButton(MaterialIcon icon, const QString& tooltip);
// A white rounded card with a layout of its own.
QWidget* settingsCard(QVBoxLayout** layout, const char* objectName);

}  // namespace tamberlo
