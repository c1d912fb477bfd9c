/*
 * Edits the pictures that the customer display shows while idle. The page works on its own list,
 * images_: picking, removing and moving change that list and call rebuild(), which draws the strip
 * and buttons anew from it. Only save() hands the list to the shop settings. Picking and saving
 * are coroutines, so after each wait they test alive_ before touching the page again. In the demo
 * shop both return at once and the editing widgets are hidden.
 */
#include "features/admin/settings/devices/settings_customer_display_page.hpp"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/demo_shop.hpp"
#include "features/admin/parts/pop_or_leave.hpp"
#include "features/admin/parts/settings_form_parts.hpp"
#include "services/media/image_picker.hpp"
#include "services/media/product_image_codec.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_card.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/notices/demo_feature_notice.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// The display's idle red, under every picture.
constexpr QRgb kDisplayIdleRed = 0xFFE53935;
constexpr QSize kThumbSize(168, 112);
// What the picker is asked for, and what the codec makes of it.
constexpr ImagePickRequest kDisplayPictureRequest{.maxWidth = 1920, .maxHeight = 1080, .quality = 78};
// Both limits go to the codec for each picked picture, whatever size the picker delivered.
constexpr int kDisplayPictureSide = 1280;
constexpr int kDisplayPictureTarget = 81920;

QLabel* displayText(const QString& text, int size, int weight, QRgb color = pos_colors::kInk) {
  auto* label = new PosWrappedLabel(text);
  // Keeps a text that contains markup characters, such as a less-than sign, from being read as
  // rich text.
  label->setTextFormat(Qt::PlainText);
  PosTheme::thai(pos_colors::color(color), size, weight).applyTo(label);
  return label;
}

// Decoded at about the tile's size: a full decode of six pictures would
// hold the loop too long.
QImage thumbImage(const ShopSettings::Bytes& bytes, QSize cover) {
  // QByteArray copies the bytes, and it is declared before the buffer and reader that use it, so
  // it outlives them.
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer);
  const QSize full = reader.size();
  // The size is read ahead of the pixels, so the decoder can scale while decoding. A 1280×720
  // picture covering 336×224 is read at 398×224. An unknown size skips the scaling, and
  // undecodable bytes give a null image, which ThumbPicture draws as a broken picture.
  if (full.isValid()) reader.setScaledSize(full.scaled(cover, Qt::KeepAspectRatioByExpanding));
  return reader.read();
}

// Completes when `future` does, whatever its outcome.
template <class T>
Future<void> settledFuture(const Future<T>& future) {
  // The callback ignores the outcome, so waiting on this future does not throw the original's
  // error. Callers can then test alive_ first and look at hasError() on the original afterwards.
  Promise<void> settled;
  future.onComplete([settled](const Future<T>&) { settled.setValue(); });
  return settled.future();
}

// Draws one picture cropped to fill a rounded tile over the display's red, or a short text in
// place of a null image.
class ThumbPicture : public QWidget {
 public:
  explicit ThumbPicture(QImage image) : image_(std::move(image)) { setFixedSize(kThumbSize); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), 12, 12);
    p.setClipPath(clip);
    p.fillRect(rect(), QColor::fromRgba(kDisplayIdleRed));
    if (image_.isNull()) {
      p.setPen(Qt::white);
      p.setFont(PosTheme::thai(QColor(Qt::white), 13, 700).font());
      p.drawText(rect(), Qt::AlignCenter, "รูปเสีย");
      return;
    }
    // Scales until both sides are covered and centres the result: a 398×224 image becomes 199×112
    // in the 168×112 tile and starts at x = -15. The clip path cuts off what hangs over.
    const QSize scaled = image_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                       scaled.height());
    p.drawImage(target, image_);
  }

 private:
  QImage image_;
};

// The button comes without a parent or position; thumbTile() gives it both.
QToolButton* tinyIconButton(MaterialIcon icon, const QString& objectName) {
  auto* button = new QToolButton;
  button->setObjectName(objectName);
  button->setIcon(materialIcon(icon, Qt::white, 18));
  button->setIconSize({18, 18});
  button->setFixedSize(28, 28);
  setPosButtonOnPicture(button);
  return button;
}

}  // namespace

// Cuts at the last slash of either kind, so both Windows and POSIX paths work: C:\pics\a.png gives
// a.png. A path without a slash is returned whole, and one ending in a slash gives an empty name.
std::string SettingsCustomerDisplayPage::fileName(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The back handler reads s_ only when tapped, long after s_ is set, although the app bar is made
// before it. images_ starts as a copy of the stored pictures, so leaving without saving drops the
// edits.
SettingsCustomerDisplayPage::SettingsCustomerDisplayPage(SettingsCustomerDisplayPageServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("จอลูกค้า (จอ 2)", {.onBack = [this] { popOrLeave(this, s_.leave); }}),
                   new QWidget, parent),
      s_(std::move(services)),
      images_(s_.shared.shopSettingsProvider.value().customerDisplayImages) {
  setObjectName("SettingsCustomerDisplayPage");
  const auto& session = s_.shared.sessionProvider.value();
  demo_ = DemoShop::isDemo(session ? session->storeId : std::string());
  auto* outer = new QVBoxLayout(body());
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  QVBoxLayout* column = settingsScrollColumn(scroll, 760);
  column->setSpacing(10);
  column->addWidget(displayText("รูปบนจอตอนรอซื้อ", 18, 800));
  column->addWidget(displayText("แสดงเต็มพื้นที่แดงตอน「กำลังเลือกซื้อสินค้า」\nมีหลายรูปจะสลับอัตโนมัติประมาณทุก 5 วินาที", 13, 400,
                                pos_colors::kSlate));
  QVBoxLayout* fileHints = nullptr;
  QWidget* fileHintsCard = settingsCard(&fileHints, "display_file_hints_card");
  fileHints->addWidget(displayText("ชนิดไฟล์และขนาดที่แนะนำ", 15, 800));
  for (const char* line : {"ไฟล์: JPG / JPEG / PNG / WebP", "สัดส่วน: แนวนอน 16:9 (แนะนำ 1920×1080)",
                           "ขนาดขั้นต่ำที่ใช้ได้: 1280×720", "ขนาดไฟล์: ไม่เกิน 2 MB ต่อรูป (บีบอัดอัตโนมัติ)", "จำนวน: สูงสุด 6 รูป"}) {
    auto* row = new QHBoxLayout;
    row->addWidget(new MaterialIconView(MaterialIcon("circle"), pos_colors::color(pos_colors::kBrand), 8), 0,
                   Qt::AlignTop);
    row->addWidget(displayText(line, 13, 500), 1);
    fileHints->addLayout(row);
  }
  column->addWidget(fileHintsCard);
  // The order of the two pages matters: rebuild() shows index 0, the empty tile, when there are no
  // pictures, and index 1, the strip, otherwise.
  preview_ = new QStackedWidget;
  preview_->addWidget(emptyPreview());
  auto* stripScroll = new QScrollArea;
  stripScroll->setObjectName("display_strip");
  stripScroll->setFrameShape(QFrame::NoFrame);
  stripScroll->setWidgetResizable(true);
  stripScroll->setFixedHeight(kThumbSize.height() + 14);
  stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* stripBox = new QWidget;
  strip_ = new QHBoxLayout(stripBox);
  strip_->setContentsMargins(0, 0, 0, 0);
  strip_->setSpacing(10);
  stripScroll->setWidget(stripBox);
  preview_->addWidget(stripScroll);
  column->addWidget(preview_);
  addButton_ = makePosButton(PosButtonKind::outlined, "");
  addButton_->setObjectName("display_add");
  addButton_->setMinimumHeight(44);
  connect(addButton_, &QPushButton::clicked, this, [this] { pickMore(); });
  column->addWidget(addButton_, 0, Qt::AlignLeft);
  saveButton_ = makePosButton(PosButtonKind::filled, "บันทึก");
  saveButton_->setObjectName("display_save");
  saveButton_->setMinimumHeight(48);
  connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
  column->addWidget(saveButton_);
  column->addStretch(1);
  if (demo_) {
    // The demo shop's profile keeps no pictures: nothing here would be stored.
    for (QWidget* offer : {fileHintsCard, static_cast<QWidget*>(preview_), static_cast<QWidget*>(saveButton_)}) {
      offer->hide();
    }
    column->insertWidget(2, new DemoFeatureNotice("รูปบนจอตอนรอซื้อ"));
  }
  outer->addWidget(scroll);
  // Comes last because it uses the strip, the stack and both buttons. It also keeps the add button
  // hidden in the demo shop.
  rebuild();
}

QWidget* SettingsCustomerDisplayPage::emptyPreview() {
  auto* tile = new QPushButton;
  tile->setObjectName("display_empty");
  tile->setFixedSize(200, 112);
  tile->setCursor(Qt::PointingHandCursor);
  setPosBoxLook(tile, posPanelLook(pos_colors::kSignalRed, 12));
  auto* layout = new QVBoxLayout(tile);
  layout->setAlignment(Qt::AlignCenter);
  for (const char* line : {"ยังไม่มีรูป", "แตะเพื่อเพิ่ม"}) {
    QLabel* text = displayText(line, 14, 700, pos_colors::kWhite);
    text->setAlignment(Qt::AlignCenter);
    // Without this the labels would take the taps, and the button beneath them would not be
    // clicked.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(text);
  }
  connect(tile, &QPushButton::clicked, this, [this] { pickMore(); });
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(tile);
  row->addStretch(1);
  return holder;
}

// Overlays a badge and buttons on the picture by position, without a layout. The click handlers
// keep the index the tile was built with, so each change to images_ must be followed by rebuild(),
// or a button would act on the wrong picture.
QWidget* SettingsCustomerDisplayPage::thumbTile(int index) {
  const int count = int(images_.size());
  // Decodes at twice the tile's size, 336×224, so the picture keeps detail on a dense screen.
  auto* tile = new ThumbPicture(thumbImage(images_[size_t(index)], kThumbSize * 2));
  tile->setObjectName(QString("display_thumb_%1").arg(index));
  auto* badge = displayText(QString("%1/%2").arg(index + 1).arg(count), 12, 800, pos_colors::kWhite);
  badge->setObjectName(QString("display_badge_%1").arg(index));
  // Wrapping is turned off before adjustSize(), so a badge such as 1/3 is measured as one line.
  badge->setWordWrap(false);
  badge->setParent(tile);
  setPosBoxLook(badge, PosBoxLook{.fill = QColor(0, 0, 0, 140), .radius = 8, .padding = QMargins(8, 2, 8, 2)});
  badge->adjustSize();
  badge->move(6, 6);
  QToolButton* remove = tinyIconButton(MaterialIcon("close"), QString("display_remove_%1").arg(index));
  remove->setParent(tile);
  // 34 is the button's 28 pixels plus a 6-pixel margin, matching the 6 used at the left and top
  // edges.
  remove->move(kThumbSize.width() - 34, 6);
  connect(remove, &QToolButton::clicked, this, [this, index] { removeAt(index); });
  // The first tile gets no left arrow and the last no right arrow, so a single picture has
  // neither.
  if (index > 0) {
    QToolButton* left = tinyIconButton(MaterialIcon("chevron_left"), QString("display_left_%1").arg(index));
    left->setParent(tile);
    left->move(6, kThumbSize.height() - 34);
    connect(left, &QToolButton::clicked, this, [this, index] { move(index, index - 1); });
  }
  if (index < count - 1) {
    QToolButton* right = tinyIconButton(MaterialIcon("chevron_right"), QString("display_right_%1").arg(index));
    right->setParent(tile);
    right->move(kThumbSize.width() - 34, kThumbSize.height() - 34);
    connect(right, &QToolButton::clicked, this, [this, index] { move(index, index + 1); });
  }
  return tile;
}

QWidget* SettingsCustomerDisplayPage::addTile() {
  auto* tile = makePosButton(PosButtonKind::outlined, "+\nเพิ่ม");
  tile->setObjectName("display_add_tile");
  tile->setFixedSize(112, 112);
  connect(tile, &QPushButton::clicked, this, [this] { pickMore(); });
  return tile;
}

// Throws the whole strip away and builds it again, decoding each picture anew, then brings the
// buttons in line with the count, demo_ and busy_. Call it after a change to images_ or busy_.
void SettingsCustomerDisplayPage::rebuild() {
  while (QLayoutItem* item = strip_->takeAt(0)) {
    // This often runs inside a click of a button on one of these tiles, so the widget must live
    // until the event loop is reached. The closing stretch has no widget, and deleting a layout
    // item does not delete the widget it held, hence the separate steps.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  const int count = int(images_.size());
  for (int i = 0; i < count; ++i) strip_->addWidget(thumbTile(i));
  if (count < kMaxPictures) strip_->addWidget(addTile());
  strip_->addStretch(1);
  preview_->setCurrentIndex(count == 0 ? 0 : 1);
  addButton_->setVisible(!demo_ && count > 0);
  addButton_->setText(QString("เพิ่มรูป (%1/%2)").arg(count).arg(kMaxPictures));
  addButton_->setEnabled(count < kMaxPictures);
  saveButton_->setText(busy_ ? "กำลังบันทึก…" : "บันทึก");
  saveButton_->setEnabled(!busy_);
}

void SettingsCustomerDisplayPage::removeAt(int index) {
  if (index < 0 || index >= int(images_.size())) return;
  images_.erase(images_.begin() + index);
  rebuild();
}

void SettingsCustomerDisplayPage::move(int from, int to) {
  const int count = int(images_.size());
  if (from < 0 || from >= count || to < 0 || to >= count) return;
  ShopSettings::Bytes picture = std::move(images_[size_t(from)]);
  images_.erase(images_.begin() + from);
  // The target counts in the list after the removal: moving 0 to 1 in A, B, C leaves B, C and then
  // gives B, A, C. As to is below the old count, the position is at most the end of the shortened
  // list.
  images_.insert(images_.begin() + to, std::move(picture));
  rebuild();
}

// Picks files, compresses them one after another and appends those that worked. Nothing is stored
// until save().
Future<void> SettingsCustomerDisplayPage::pickMore() {
  if (demo_) co_return;
  const int held = int(images_.size());
  if (held >= kMaxPictures) {
    settingsNotice(this, "เพิ่มได้สูงสุด 6 รูป");
    co_return;
  }
  // Fails to lock once the page is gone, so it is tested after each wait and before any member is
  // used. The picker is held here too, which keeps it alive across the waits.
  std::weak_ptr<bool> alive = alive_;
  std::shared_ptr<ImagePicker> picker = s_.makePicker(this);
  const int room = kMaxPictures - held;
  std::vector<PickedImageFile> files;
  // With room for one picture the single picker is used from the start. With more room it is the
  // fallback when the multiple pick fails.
  bool several = room > 1;
  if (several) {
    Future<std::vector<PickedImageFile>> multi = picker->pickMultiImage(kDisplayPictureRequest, room);
    co_await settledFuture(multi);
    if (!alive.lock()) co_return;
    if (multi.hasError()) {
      several = false;
    } else {
      files = multi.get();
    }
  }
  if (!several) {
    Future<std::optional<ImageBytes>> single = picker->pickImage(ImageSource::gallery, kDisplayPictureRequest);
    co_await settledFuture(single);
    if (!alive.lock()) co_return;
    if (!single.hasError() && single.get()) files.push_back({.path = "", .bytes = *single.get()});
  }
  std::vector<ShopSettings::Bytes> added;
  for (PickedImageFile& file : files) {
    // A picker may return more files than asked for. With room for two, a third is not compressed
    // once two have succeeded, but a failed file does not use up a place.
    if (held + int(added.size()) >= kMaxPictures) break;
    std::optional<ShopSettings::Bytes> compressed;
    if (file.bytes) {
      Future<ProductImageResult> result =
          s_.codec.compress(std::move(*file.bytes), kDisplayPictureSide, kDisplayPictureTarget);
      co_await settledFuture(result);
      if (!alive.lock()) co_return;
      if (!result.hasError()) compressed = result.get().bytes;
    }
    // A file without bytes or one that failed to compress leaves this empty; it gets a notice and
    // the loop goes on with the next.
    if (compressed) {
      added.push_back(std::move(*compressed));
    } else {
      settingsNotice(this, "อ่านรูป \"" + qs(fileName(file.path)) + "\" ไม่ได้");
    }
  }
  if (added.empty()) co_return;
  // The list may have changed while the pictures were compressed.
  for (auto& picture : added) {
    // Counts the live list, not held, because the add buttons stay active during the waits and two
    // picks can overlap.
    if (int(images_.size()) >= kMaxPictures) break;
    images_.push_back(std::move(picture));
  }
  rebuild();
}

Future<void> SettingsCustomerDisplayPage::save() {
  if (busy_ || demo_) co_return;
  // Asked before busy_ is set, so a refusal leaves the save button as it was.
  if (!s_.checks.allowStaff(this, StaffPermission::customerDisplay)) co_return;
  std::weak_ptr<bool> alive = alive_;
  busy_ = true;
  rebuild();
  // Starts from the current settings and replaces only the pictures, so other settings changed
  // since the page opened are kept.
  ShopSettings next = s_.shared.shopSettingsProvider.value();
  next.customerDisplayImages = images_;
  // Taken before the wait, since pictures can still be added or removed while saving; the notice
  // then names the number that was handed over.
  const size_t count = images_.size();
  Future<bool> saved = s_.persistShopSettings(std::move(next));
  co_await settledFuture(saved);
  if (!alive.lock()) co_return;
  busy_ = false;
  rebuild();
  // hasError() is tested first, as get() would throw a stored error. A failure and a false result
  // get the same notice, and images_ keeps the edits for another try.
  if (saved.hasError() || !saved.get()) {
    settingsNotice(this, "บันทึกไม่สำเร็จ — ลองลดจำนวนรูปหรือเลือกรูปที่เล็กลง");
  } else if (count > 0) {
    settingsNotice(this, QString("บันทึก %1 รูปแล้ว — จอลูกค้าจะสลับรูปตอนรอซื้อ").arg(count));
  } else {
    settingsNotice(this, "ลบรูปจอ 2 แล้ว — จอลูกค้าจะกลับไปแสดงโลโก้ร้าน");
  }
}

}  // namespace tamberlo
