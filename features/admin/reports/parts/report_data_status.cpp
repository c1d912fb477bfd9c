/*
 * Turns the state of a report's data sources into a short stack of labels. The constructor decides
 * from the report kind which sources matter, subscribes to the sales state, and starts the sales
 * load by asking for its source. Each change, and the end of a supplement load, leads to
 * rebuild(), which throws the labels away and makes them again from the current state.
 */
#include "features/admin/reports/parts/report_data_status.hpp"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "features/admin/reports/report_data_holders.hpp"
#include "services/reports/report_collections.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr QRgb kStatusWarning = 0xFFB45309;

}  // namespace

// Without a kind the sales are watched and the supplement is not. A watched supplement therefore
// implies that kind_ holds a value, which the later uses of *kind_ rely on.
ReportDataStatus::ReportDataStatus(ReportDataHolders& reports, bool wholeHistory, std::optional<ShopReportKind> kind,
                                   QWidget* parent)
    : QWidget(parent),
      reports_(reports),
      wholeHistory_(wholeHistory),
      kind_(kind),
      watchesSales_(!kind || reportNeedsSales(*kind)),
      watchesSupplement_(kind && !reportCollections(*kind).empty()) {
  setObjectName("report_data_status");
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(4);
  if (watchesSales_) {
    StateHolder<ReportSalesState>& state =
        wholeHistory_ ? reports_.reportSalesState() : reports_.periodReportSalesState();
    // Subscribed before the source is asked for below, so changes made as the load starts are
    // heard. column_ must exist by now, as rebuild() works on it.
    salesWatch_ = state.listen([this](const ReportSalesState&) { rebuild(); });
    // Reading the source makes it, and its first load starts.
    if (wholeHistory_) {
      reports_.reportSalesSource();
    } else {
      reports_.periodReportSalesSource();
    }
  }
  watchSupplement();
}

ReportDataStatus::~ReportDataStatus() { *alive_ = false; }

void ReportDataStatus::watchSupplement() {
  if (watchesSupplement_) {
    Future<ReportSupplement> supplement = reports_.reportSupplementForKind(*kind_);
    if (!supplement.isDone()) {
      // The future may finish after this widget is gone. alive_ goes with the widget, so lock()
      // then gives null and `this` is not touched.
      std::weak_ptr<bool> alive = alive_;
      supplement.onComplete([this, alive](const Future<ReportSupplement>&) {
        // rebuild() asks for the supplement afresh, so a discarded load that ends late just
        // redraws the present state.
        if (alive.lock()) rebuild();
      });
    }
  }
  rebuild();
}

void ReportDataStatus::addLine(const QString& text, QRgb color, const char* key) {
  auto* label = new PosWrappedLabel(text);
  label->setObjectName(key);
  // Plain text shows a message holding markup characters as it is written.
  label->setTextFormat(Qt::PlainText);
  PosTheme::thai(pos_colors::color(color), 12, 500).applyTo(label);
  column_->addWidget(label);
  lines_.push_back(text);
}

bool ReportDataStatus::showsProgress() const { return findChild<QProgressBar*>("report_status_progress") != nullptr; }

void ReportDataStatus::rebuild() {
  while (QLayoutItem* item = column_->takeAt(0)) {
    // Deleted at once, not later, so showsProgress() cannot find a bar from the previous state.
    delete item->widget();
    delete item;
  }
  lines_.clear();
  if (watchesSupplement_) {
    Future<ReportSupplement> supplement = reports_.reportSupplementForKind(*kind_);
    if (!supplement.isDone()) {
      addLine("กำลังโหลดสมาชิก ค่าใช้จ่าย กะ และการเบิกสินค้าจากคลาวด์", pos_colors::kSlate, "report_status_supplement_loading");
    } else if (supplement.hasError()) {
      addLine("ข้อมูลประกอบจากคลาวด์ยังไม่ครบ แสดงรายการที่มีในเครื่อง", kStatusWarning, "report_status_supplement_error");
    }
  }
  if (watchesSales_) {
    const ReportSalesState& state =
        (wholeHistory_ ? reports_.reportSalesState() : reports_.periodReportSalesState()).value();
    // One sales state wins: loading hides an earlier message, and a message hides the loaded
    // count. With none of the three, no sales line is shown.
    if (state.loading) {
      auto* bar = new QProgressBar;
      bar->setObjectName("report_status_progress");
      // An equal minimum and maximum make the bar show activity without a percentage.
      bar->setRange(0, 0);
      bar->setTextVisible(false);
      bar->setFixedHeight(4);
      column_->addWidget(bar);
      addLine("กำลังโหลดใบเสร็จย้อนหลังจากคลาวด์ · ยอดยังอาจไม่ครบ", pos_colors::kInk, "report_status_loading");
    } else if (state.message) {
      addLine(qs(*state.message), kStatusWarning, "report_status_message");
    } else if (state.loadedAt) {
      addLine(QString("โหลดประวัติคลาวด์ครบแล้ว %1 บิล · รวมรายการในเครื่องที่ยังรอซิงค์").arg(reportSalesOf(state).size()),
              pos_colors::kSlate, "report_status_loaded");
    }
  }
}

}  // namespace tamberlo
