/*
 * Shows a centred card on a dark page that sends the user to a web dashboard, with buttons to open
 * its address, copy it or go back to the login. The constructor builds the whole page once and
 * connects the buttons to openDashboard(), copyLink() and the go_ callback. Both link actions use
 * the full url_, while the texts on screen use the short form from hostAndPath(). Their notices
 * appear only if a PosNotice is found for the page.
 */
#include "ui/frames/super_admin_moved_page.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/system/url_launcher.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr QRgb kDarkBackground = 0xFF111827;
constexpr int kMovedCardMaxWidth = 440;

using namespace pos_colors;

// The white card in the centre.
class MovedCard : public QFrame {
 public:
  MovedCard() {
    setProperty("posKind", "card");
    setMaximumWidth(kMovedCardMaxWidth);
  }
};

}  // namespace

// The launcher is kept by reference, so it must outlive the page; the callback and the address are
// moved into the page.
SuperAdminMovedPage::SuperAdminMovedPage(UrlLauncher& launcher, std::function<void(const std::string&)> go,
                                         std::string platformUrl, QWidget* parent)
    : QWidget(parent), launcher_(launcher), go_(std::move(go)), url_(std::move(platformUrl)) {
  setObjectName("super_admin_moved_page");
  auto* card = new MovedCard;
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(28, 28, 28, 24);
  column->setSpacing(14);

  auto* icon = new QLabel;
  icon->setPixmap(materialIconPixmap("admin_panel_settings", color(kBrand), 48));
  icon->setAlignment(Qt::AlignHCenter);
  column->addWidget(icon);

  auto* title = new PosWrappedLabel("แดชบอร์ดแพลตฟอร์มย้ายไปเว็บไซต์แล้ว");
  title->setAlignment(Qt::AlignHCenter);
  PosTheme::textStyle(PosTextRole::headlineSmall).withWeight(800).applyTo(title);
  column->addWidget(title);

  auto* note = new PosWrappedLabel(QString("การดูแลร้านค้าทั้งหมดของแพลตฟอร์มทำได้บนเว็บไซต์\n%1\n"
                                           "(ล็อกอินด้วยอีเมลแอดมินเดียวกับหลังบ้านเว็บ)")
                                       .arg(qs(hostAndPath(url_))));
  note->setObjectName("super_admin_note");
  note->setAlignment(Qt::AlignHCenter);
  PosTheme::thai(color(kSlate), 14).applyTo(note);
  column->addWidget(note);

  QPushButton* open = makePosButton(PosButtonKind::filled, "เปิดแดชบอร์ดบนเว็บ");
  open->setObjectName("super_admin_open");
  open->setIcon(materialIcon("open_in_new", Qt::white, 20));
  open->setFixedHeight(48);
  connect(open, &QPushButton::clicked, this, [this] { openDashboard(); });
  column->addWidget(open);

  QPushButton* copy = makePosButton(PosButtonKind::outlined, "คัดลอกลิงก์");
  copy->setObjectName("super_admin_copy");
  copy->setIcon(materialIcon("content_copy", color(kInk), 18));
  copy->setIconSize(QSize(18, 18));
  connect(copy, &QPushButton::clicked, this, [this] { copyLink(); });
  column->addWidget(copy);

  QPushButton* back = makePosButton(PosButtonKind::text, "กลับหน้าล็อกอินร้าน");
  back->setObjectName("super_admin_login");
  connect(back, &QPushButton::clicked, this, [this] {
    // The callback may be empty, and calling an empty std::function throws.
    if (go_) go_("/login");
  });
  column->addWidget(back);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(24, 24, 24, 24);
  // Equal stretches above and below the card share the spare height and keep it centred.
  page->addStretch(1);
  page->addWidget(card, 0, Qt::AlignHCenter);
  page->addStretch(1);
}

std::string SuperAdminMovedPage::hostAndPath(const std::string& url) {
  std::string out = url;
  if (const size_t scheme = out.find("://"); scheme != std::string::npos) out = out.substr(scheme + 3);
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

void SuperAdminMovedPage::openDashboard() {
  // The page may be destroyed before the launcher answers. The QPointer then reads null, and the
  // callback stops before it uses the page.
  QPointer<SuperAdminMovedPage> self(this);
  // The text is worked out now and captured by value, so the callback does not read url_ from a
  // page that may be gone.
  const std::string shown = hostAndPath(url_);
  // A failure to open is left to the launcher: the page shows nothing then.
  launcher_.openUrl(url_).then([self, shown] {
    if (!self) return;
    if (auto notices = PosNotice::maybeOf(self)) {
      notices->showSnackBar(SnackBar::plain("เปิด " + qs(shown) + " ในเบราว์เซอร์"));
    }
  });
}

void SuperAdminMovedPage::copyLink() {
  // The clipboard gets the full address with its scheme, not the short form shown in the note, so
  // that it can be pasted into a browser.
  QGuiApplication::clipboard()->setText(qs(url_));
  if (auto notices = PosNotice::maybeOf(this)) notices->showSnackBar(SnackBar::plain("คัดลอกลิงก์แล้ว"));
}

void SuperAdminMovedPage::paintEvent(QPaintEvent*) {
  // fromRgba takes the alpha from the top byte, here 0xFF, so the fill is opaque.
  QPainter(this).fillRect(rect(), QColor::fromRgba(kDarkBackground));
}

}  // namespace tamberlo
