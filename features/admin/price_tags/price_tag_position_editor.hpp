#pragma once

#include <QWidget>
#include <map>
#include <optional>

#include "domain/models/price_tags/price_tag_form_config.hpp"
#include "features/admin/price_tags/price_tag_position_edit.hpp"
#include "platform/async/future.hpp"

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace tamberlo {

class PosChip;
class PriceTagCanvas;
class PriceTagGrid;

// The dialog in which the fields' boxes of a free-layout tag are dragged
// into place on a to-scale picture, nudged by 0.1 mm or reset.
class PriceTagPositionEditor : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 960;
  static constexpr int kMaxHeight = 820;

  // The width and height are the tag's before any rotation.
  PriceTagPositionEditor(const PriceTagFormConfig& form, double widthMm, double heightMm, QWidget* parent = nullptr);

  const PriceTagPositionEdit& edit() const { return edit_; }
  void change(PriceTagField field, PriceTagDelta delta, bool resize = false);
  void select(PriceTagField field);
  void nudge(int xSign, int ySign);
  void reset();
  // Closes with the working form; cancel closes with nothing.
  void apply();
  void cancel();

  PriceTagCanvas* canvas() const { return canvas_; }
  PriceTagGrid* grid() const { return grid_; }
  PosChip* chip(PriceTagField field) const;
  QLabel* info() const { return info_; }
  QWidget* tagArea() const { return tagArea_; }

  QSize sizeHint() const override;
  // The dialog's height follows the window, not its wrapped lines.
  bool hasHeightForWidth() const override { return false; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildBody();
  QWidget* buildNudges();
  void placeTag();
  void refresh();
  void close(std::optional<PriceTagFormConfig> result);

  PriceTagPositionEdit edit_;
  double widthMm_;
  double heightMm_;
  QScrollArea* scroll_ = nullptr;
  QWidget* tagArea_ = nullptr;
  PriceTagCanvas* canvas_ = nullptr;
  PriceTagGrid* grid_ = nullptr;
  std::map<PriceTagField, PosChip*> chips_;
  QLabel* info_ = nullptr;
  QWidget* tools_ = nullptr;
};

// Shows the editor as a dialog; the working form when "ใช้ตำแหน่งนี้" is
// pressed, none when it is closed or dismissed.
Future<std::optional<PriceTagFormConfig>> openPriceTagPositionEditor(QWidget* context, const PriceTagFormConfig& form,
                                                                     double widthMm, double heightMm);

}  // namespace tamberlo
