#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/async/future.hpp"

class QBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace tamberlo {

class HttpClient;

// The bytes of a photo for showing or cropping: the picked bytes, else the
// Base64 after the last "," of a data URL, else the picture at the web
// address. Fails when there is none or it cannot be fetched.
Future<QByteArray> productPhotoBytes(HttpClient* http, const std::optional<QByteArray>& bytes,
                                     const std::optional<std::string>& photo);

// The product editor's photo: the preview (cover), pick from the gallery,
// take a picture, crop and remove. Wide: the preview takes the free height,
// the buttons one below the other; narrow: a 128 px preview over a row.
class ProductPhotoCard : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> camera, gallery, crop, remove;
  };
  ProductPhotoCard(HttpClient* http, Actions actions, QWidget* parent = nullptr);
  ~ProductPhotoCard() override;

  void setPhoto(const std::optional<std::string>& photo, const std::optional<QByteArray>& bytes);
  void setBusy(bool busy);
  void setWide(bool wide);
  bool showsPicture() const { return !picture_.isNull(); }
  bool failed() const { return failed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class Preview;
  void arrange();
  void refreshButtons();
  QPushButton* button(const QString& text, const char* name, std::function<void()> action);

  HttpClient* http_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Preview* preview_;
  QPushButton* gallery_;
  QPushButton* camera_;
  QPushButton* crop_;
  QPushButton* remove_;
  QToolButton* removeIcon_;
  QBoxLayout* layout_;
  QWidget* row_;
  QPixmap picture_;
  bool hasPhoto_ = false;
  bool failed_ = false;
  bool busy_ = false;
  bool wide_ = false;
  uint64_t load_ = 0;
};

// Markup and margin under the cost and price fields, coloured by the case.
class ProductProfitHintView : public QWidget {
  Q_OBJECT

 public:
  explicit ProductProfitHintView(QWidget* parent = nullptr);
  void follow(const std::string& costText, const std::string& priceText);
  QString headline() const;
  QString detail() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* trend_;
  QLabel* headline_;
  QLabel* detail_;
  QColor fill_, border_;
  bool loss_ = false;
};

}  // namespace tamberlo
