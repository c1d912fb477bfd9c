#include "ui/theme/pos_render_warmup.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QThreadPool>
#include <QTimer>
#include <latch>
#include <memory>

#include "core/text/thai_word_breaks.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/theme/pos_fonts.hpp"

namespace tamberlo {
namespace {

// Thai with its marks, Latin, digits, and the symbols the pages write as
// text (icons are the icon font's): those marks are in neither shipped
// face, so each size also loads the fallback faces that draw them.
const QString& sampleText() {
  static const QString text = QStringLiteral(
      "กขคงจฉชซญฎฏฐฑฒณดตถทธนบปผฝพฟภมยรลวศษสหฬอฮ ่้๊๋ ัิีึืุู ำะาเแโใไๆฯ ๐๑๒ "
      "AaBbGgQqWwXxYyZz 0123456789 ฿%.,:;!?()[]/+-=@#&*\"' "
      "·—…–×“”«»−•→±÷≈≡⌫⇧");
  return text;
}

constexpr int kWeights[] = {400, 500, 600, 700, 800, 900};
constexpr int kLargeSizes[] = {40, 44, 48, 56, 64, 72};
// Buttons, tiles and app bars draw their icons from 12 to 56 px.
constexpr int kIconSizes[] = {12, 14, 16, 18, 20, 22, 23, 24, 26, 28, 32, 36, 40, 48, 56};

// Qt's font cache drops, every few seconds, the faces no font holds: the
// warmed fonts stay held for the whole run, so their faces stay loaded.
void keepLoaded(std::shared_ptr<const std::vector<QFont>> fonts) {
  static auto* kept = new std::vector<std::shared_ptr<const std::vector<QFont>>>;
  kept->push_back(std::move(fonts));
}

void warmFrom(std::shared_ptr<const std::vector<QFont>> fonts, size_t next) {
  if (next >= fonts->size()) return keepLoaded(std::move(fonts));
  warmFont((*fonts)[next]);
  QTimer::singleShot(0, [fonts = std::move(fonts), next] { warmFrom(fonts, next + 1); });
}

}  // namespace

std::vector<QFont> posWarmupFonts() {
  std::vector<QFont> fonts;
  // Body and title sizes first: they are the ones the next page needs
  // (9 px for the charts' value labels).
  for (int size = 9; size <= 36; ++size) {
    for (int weight : kWeights) fonts.push_back(posFont(size, weight));
  }
  for (int size : kLargeSizes) {
    for (int weight : kWeights) fonts.push_back(posFont(size, weight));
  }
  // The icon font's first glyph opens its face (a compressed file): some
  // 6 ms inside whichever page draws the first icon.
  for (int size : kIconSizes) fonts.push_back(materialIconsFont(size));
  return fonts;
}

void warmFont(const QFont& font) {
  const QFontMetricsF metrics(font);
  (void)metrics.horizontalAdvance(sampleText());
  QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setFont(font);
  // Drawn past the image's edge glyphs still go through shaping and the
  // glyph cache, without filling a large image.
  painter.drawText(QPointF(0, metrics.ascent()), sampleText());
}

void warmStyleIcons() {
  const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_LineEditClearButton);
  (void)icon.pixmap(QSize(16, 16));
}

void warmThaiLineBreaks() {
  const QFontMetrics metrics(posFont(14, 400));
  (void)metrics.boundingRect(QRect(0, 0, 80, 400), Qt::TextWordWrap, QStringLiteral("สมาชิกสะสมแต้มทุกครั้งที่ซื้อสินค้า"));
}

void warmThaiWordBreaks() { (void)thaiWordBreaks(u"สมาชิกสะสมแต้มทุกครั้งที่ซื้อสินค้า"); }

void keepRasterThreadsStarted() {
  QThreadPool* pool = QThreadPool::globalInstance();
  // Only threads started after this keep running idle.
  pool->setExpiryTimeout(-1);
  const int count = pool->maxThreadCount();
  // Each task holds its thread until all have started, so that many start.
  auto started = std::make_shared<std::latch>(count);
  for (int i = 0; i < count; ++i) {
    pool->start([started] { started->arrive_and_wait(); });
  }
}

void startPosRenderWarmup() {
  keepRasterThreadsStarted();
  QThreadPool::globalInstance()->start(warmThaiWordBreaks);
  QTimer::singleShot(0, [] {
    warmStyleIcons();
    QTimer::singleShot(0, [] { warmThaiLineBreaks(); });
    warmFrom(std::make_shared<const std::vector<QFont>>(posWarmupFonts()), 0);
  });
}

void warmPosRenderingNow() {
  keepRasterThreadsStarted();
  warmStyleIcons();
  warmThaiLineBreaks();
  warmThaiWordBreaks();
  auto fonts = std::make_shared<const std::vector<QFont>>(posWarmupFonts());
  for (const QFont& font : *fonts) warmFont(font);
  keepLoaded(std::move(fonts));
}

}  // namespace tamberlo
