#pragma once

#include <QLayout>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/pos_fonts.hpp"

namespace tamberlo {

// The round "↑"/"↓" mark of a balance change, painted: a style sheet of its
// own on every row would be parsed and matched again for each row whenever
// the page is styled.
class MemberChangeAvatar : public QWidget {
 public:
  static constexpr int kSize = 36;

  explicit MemberChangeAvatar(bool down, QWidget* parent = nullptr) : QWidget(parent), down_(down) {
    setFixedSize(kSize, kSize);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(down_ ? 0xFFFEE2E2 : 0xFFDCFCE7));
    painter.drawEllipse(QRectF(rect()));
    painter.setPen(QColor::fromRgba(down_ ? 0xFFB42318 : 0xFF027A48));
    painter.setFont(posFont(14, 700));
    painter.drawText(rect(), Qt::AlignCenter, down_ ? QStringLiteral("↓") : QStringLiteral("↑"));
  }

 private:
  bool down_;
};

// A balance page's history rows, kept by event id: events never change, so
// a change of the history makes rows only for events not shown yet. No row
// is made before the page is first shown, so that rows are styled once,
// where the page sits.
class MemberHistoryRows {
 public:
  // Makes the row of the i-th id.
  using MakeRow = std::function<QWidget*(size_t)>;

  explicit MemberHistoryRows(QLayout* layout) : layout_(layout) {}

  // Lays out a row per id, in order, once the page has been shown. Rows of
  // ids gone are deleted.
  void show(const std::vector<std::string>& ids, const MakeRow& make) {
    if (!pageShown_) return;
    std::multimap<std::string, QWidget*> previous = std::move(byId_);
    byId_.clear();
    rows_.clear();
    while (QLayoutItem* item = layout_->takeAt(0)) delete item;
    for (size_t i = 0; i < ids.size(); ++i) {
      QWidget* row = nullptr;
      if (auto kept = previous.find(ids[i]); kept != previous.end()) {
        row = kept->second;
        previous.erase(kept);
      } else {
        row = make(i);
      }
      layout_->addWidget(row);
      rows_.push_back(row);
      byId_.emplace(ids[i], row);
    }
    for (auto& [id, row] : previous) {
      row->hide();
      row->deleteLater();
    }
  }

  // Called from the page's show event: answers true the first time, when
  // the page should lay its rows out.
  bool firstShow() {
    if (pageShown_) return false;
    pageShown_ = true;
    return true;
  }

  // The rows laid out, in order.
  const std::vector<QWidget*>& rows() const { return rows_; }

 private:
  QLayout* layout_;
  bool pageShown_ = false;
  std::multimap<std::string, QWidget*> byId_;
  std::vector<QWidget*> rows_;
};

}  // namespace tamberlo
