/*
 * Loads the fonts shipped beside the program and builds the first window with two centred labels.
 * The application object must exist before either function is called.
 */
#include "core/startup/skeleton_window.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QVBoxLayout>

namespace tamberlo {

int registerAppFonts() {
  const QDir fonts(QCoreApplication::applicationDirPath() + "/data/assets/fonts");
  int loaded = 0;
  for (const QString& name : fonts.entryList({"*.ttf"}, QDir::Files)) {
    // addApplicationFont returns -1 on failure, so a broken file is skipped and not counted. A
    // missing folder lists no files and gives 0.
    if (QFontDatabase::addApplicationFont(fonts.filePath(name)) >= 0) ++loaded;
  }
  return loaded;
}

std::unique_ptr<QWidget> makeSkeletonWindow() {
  auto window = std::make_unique<QWidget>();
  window->setWindowTitle("tamberlo");
  window->resize(1280, 720);
  window->setStyleSheet("background: #F3F5F9;");
  auto* layout = new QVBoxLayout(window.get());
  // The labels start without a parent; addWidget hands them to the window, which then deletes
  // them.
  auto* brand = new QLabel("tamberlo");
  brand->setStyleSheet("color: #C51436; font-family: 'Noto Sans'; font-size: 56px; font-weight: 700;");
  auto* thai = new QLabel(QString::fromUtf8("ระบบขายหน้าร้าน พร้อมใช้งาน"));
  thai->setStyleSheet("color: #172139; font-family: 'Noto Sans Thai'; font-size: 28px;");
  for (auto* label : {brand, thai}) {
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
  }
  return window;
}

}  // namespace tamberlo
