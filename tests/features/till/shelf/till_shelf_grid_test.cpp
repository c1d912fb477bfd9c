#include "features/till/shelf/till_shelf_grid.hpp"

#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QScreen>
#include <QWindow>

#include "features/till/shelf/till_shelf.hpp"
#include "tests/features/till/till_page_world.hpp"

namespace tamberlo {
namespace {

using testing::TillPageWorld;

// A page over the till fading as the pay sheet does after a sale: Qt draws
// a faded widget through a render of the window, and that render delivers
// the hidden till's pending resize.
QWidget* fadingPage() {
  auto* page = new QWidget;
  auto* face = new QWidget(page);
  face->setObjectName("fading_face");
  face->setAutoFillBackground(true);
  auto* fade = new QGraphicsOpacityEffect(face);
  fade->setOpacity(0.9);
  face->setGraphicsEffect(fade);
  return page;
}

// What the window shows on screen (its backing store), not a fresh render.
QImage shownPixels(QWidget& window) { return window.windowHandle()->screen()->grabWindow(window.winId()).toImage(); }

TEST(TillShelfGridPaintTest, CardsMadeWhileTheTillWasHiddenPaintOnceItShows) {
  TillPageWorld world{{1920, 1080}};
  std::vector<Product> products;
  for (int i = 0; i < 24; ++i) {
    products.push_back(testing::tillProduct("p_" + std::to_string(i), "สินค้า " + std::to_string(i), 10 + i));
  }
  world.stock(products);
  world.mount();
  PosNavigator& navigator = world.harness.navigator();
  QWidget* sheet = fadingPage();
  navigator.push(sheet);
  world.harness.settle();
  world.harness.resize({1024, 600});
  sheet->findChild<QWidget*>("fading_face")->setGeometry(sheet->rect());
  world.harness.settle();
  navigator.pop();
  world.harness.settle();

  // No card has a photo, so each one's photo box looks the same on screen.
  QWidget& window = world.harness.window();
  const QImage shown = shownPixels(window);
  TillShelfGrid* grid = world.page->shelf()->grid();
  const QRect area(grid->viewport()->mapTo(&window, QPoint(0, 0)), grid->viewport()->size());
  const auto photoPixel = [&](const TillShelfCard* card) {
    return shown.pixelColor(card->mapTo(&window, QPoint(card->width() / 2, 30)));
  };
  const auto cards = grid->viewport()->findChildren<TillShelfCard*>();
  ASSERT_GE(cards.size(), 8);
  const QColor first = photoPixel(cards.front());
  int checked = 0;
  for (const TillShelfCard* card : cards) {
    if (!area.contains(QRect(card->mapTo(&window, QPoint(0, 0)), QSize(card->width(), 40)))) continue;
    ++checked;
    EXPECT_EQ(photoPixel(card), first) << card->objectName().toStdString() << " is not painted";
  }
  EXPECT_GE(checked, 4);
}

}  // namespace
}  // namespace tamberlo
