/*
 * Checks the codec that turns pictures into small upright JPEGs, prepares them for cropping and
 * cuts them. The inputs are drawn and encoded in memory with Qt, and the results are decoded again
 * and judged by size, byte count and a few pixels, with tolerances because JPEG is lossy. The
 * codec finishes its work through the ManualScheduler, so a test calls wait before get, while
 * refused input may be answered at once.
 */
#include "services/media/product_image_codec.hpp"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <random>
#include <thread>

#include "core/shell_errors.hpp"
#include "platform/async/manual_scheduler.hpp"

namespace tamberlo {
namespace {

namespace pipeline = product_image_pipeline;

// The buffer writes into out, so the bytes are copied only after save. For PNG the quality changes
// the compression but not the pixels.
ImageBytes encode(const QImage& image, const char* format, int quality = 90) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return ImageBytes(out.begin(), out.end());
}

// Bytes that Qt cannot read give a null image of size 0 × 0, which then fails the size
// comparisons.
QImage decode(const ImageBytes& bytes) { return QImage::fromData(bytes.data(), static_cast<int>(bytes.size())); }

QImage gradient(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, w, h);
  g.setColorAt(0, Qt::red);
  g.setColorAt(1, Qt::blue);
  p.fillRect(image.rect(), g);
  return image;
}

// Random pixels hardly compress, which is what pushes a picture over its byte budget. The fixed
// seed makes every run use the same ones.
QImage noise(int w, int h) {
  std::mt19937 random(7);
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) line[x] = 0xFF000000u | (random() & 0xFFFFFFu);
  }
  return image;
}

// A JPEG with an EXIF block whose orientation says "rotate 90° clockwise".
ImageBytes withExifOrientation6(const ImageBytes& jpeg) {
  // 'M', 'M' announces big-endian numbers, so the high byte comes first in every field below.
  const unsigned char tiff[] = {'M',  'M',  0, 42, 0, 0, 0, 8,              // header, first IFD at 8
                                0,    1,                                    // one entry
                                0x01, 0x12, 0, 3,  0, 0, 0, 1, 0, 6, 0, 0,  // Orientation = 6
                                0,    0,    0, 0};                          // no next IFD
  std::vector<unsigned char> payload = {'E', 'x', 'i', 'f', 0, 0};
  payload.insert(payload.end(), std::begin(tiff), std::end(tiff));
  // The segment length counts its own two bytes but not the marker FF E1: 6 bytes of Exif header
  // and 26 of TIFF make 32, so 34 is written.
  const size_t length = payload.size() + 2;
  // The block goes directly behind the two-byte start marker, and the rest of the JPEG follows
  // unchanged.
  ImageBytes out = {jpeg[0], jpeg[1], 0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  out.insert(out.end(), payload.begin(), payload.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

bool containsExif(const ImageBytes& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  // The length 6 is given because the text ends in two zero bytes; without it the search would be
  // for "Exif" alone.
  return text.find(std::string("Exif\0\0", 6)) != std::string::npos;
}

class ProductImageCodecTest : public ::testing::Test {
 protected:
  // QGuiApplication keeps references to argc and argv for as long as it lives, so they are static.
  // A process may have only one application, hence the check.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "codec_test";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
  }

  // Runs the scheduler until the future is done, for at most 60 seconds of real time. The ASSERT
  // leaves only this helper, so after a timeout the calling test still goes on.
  template <class T>
  void wait(const Future<T>& f) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!f.isDone() && std::chrono::steady_clock::now() < deadline) {
      scheduler.runUntilIdle();
      std::this_thread::yield();
    }
    ASSERT_TRUE(f.isDone());
  }

  template <class T>
  std::string errorOf(const Future<T>& f) {
    wait(f);
    try {
      f.get();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  }

  // Declared before codec, which is built on it and must be destroyed first.
  ManualScheduler scheduler;
  ProductImageCodec codec{scheduler};
};

// The longer side is bound to 720 and the other follows: 3000 × 720 / 4000 = 540. A 500 × 300
// picture is not enlarged.
TEST_F(ProductImageCodecTest, BoundsTheLongerSideAndKeepsSmallPictures) {
  struct Case {
    QSize in;
    QSize out;
  };
  for (const Case& c : {Case{{4000, 3000}, {720, 540}}, Case{{3000, 4000}, {540, 720}}, Case{{500, 300}, {500, 300}}}) {
    const auto f = codec.compress(encode(gradient(c.in.width(), c.in.height()), "JPG"));
    wait(f);
    const ProductImageResult result = f.get();
    EXPECT_EQ(decode(result.bytes).size(), c.out) << c.in.width() << "x" << c.in.height();
    // 112640 is 110 × 1024 bytes.
    EXPECT_LE(result.byteCount(), 112640u);
    EXPECT_EQ(result.dataUrl, "data:image/jpeg;base64," + QByteArray(reinterpret_cast<const char*>(result.bytes.data()),
                                                                     static_cast<qsizetype>(result.bytes.size()))
                                                              .toBase64()
                                                              .toStdString());
  }
}

TEST_F(ProductImageCodecTest, SidewaysPhotoComesOutUprightWithoutExif) {
  // Stored 40 × 20: red on the left half, blue on the right.
  QImage stored(40, 20, QImage::Format_RGB32);
  stored.fill(Qt::blue);
  // The temporary painter ends with this statement, so the picture is finished before it is
  // encoded.
  QPainter(&stored).fillRect(0, 0, 20, 20, Qt::red);
  const auto f = codec.compress(withExifOrientation6(encode(stored, "JPG", 95)));
  wait(f);
  const ImageBytes out = f.get().bytes;
  const QImage upright = decode(out);
  // Turning clockwise swaps the sides. The test stops here on a wrong size, as the pixels below
  // would then lie elsewhere. Both are taken well away from the colour border at y = 20, where
  // JPEG blurs.
  ASSERT_EQ(upright.size(), QSize(20, 40));
  EXPECT_GT(qRed(upright.pixel(10, 5)), 200);  // the left half went to the top
  EXPECT_GT(qBlue(upright.pixel(10, 35)), 200);
  EXPECT_FALSE(containsExif(out));
}

// Qt's transparent colour is black with zero alpha, so merely dropping the alpha would give a
// black picture.
TEST_F(ProductImageCodecTest, TransparencyBecomesWhite) {
  QImage logo(30, 30, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);
  const auto f = codec.compress(encode(logo, "PNG"));
  wait(f);
  const QImage out = decode(f.get().bytes);
  EXPECT_FALSE(out.hasAlphaChannel());
  EXPECT_GT(qGray(out.pixel(15, 15)), 250);
}

// The 720 bound alone would give 720 × 480, so a smaller width shows that the byte budget forced
// more shrinking. The tolerance on the ratio leaves room for rounding to whole pixels.
TEST_F(ProductImageCodecTest, BusyPhotoShrinksUntilItFitsTheBudget) {
  const auto f = codec.compress(encode(noise(900, 600), "PNG"), 720, 40000);
  wait(f);
  const ProductImageResult result = f.get();
  const QImage out = decode(result.bytes);
  EXPECT_LE(result.byteCount(), 40000u);
  EXPECT_LT(out.width(), 720);
  EXPECT_NEAR(double(out.width()) / out.height(), 1.5, 0.05);
}

TEST_F(ProductImageCodecTest, PictureStillTooLargeAfterShrinkingFailsWithItsSize) {
  // A side below 65 pixels cannot shrink further.
  const ImageBytes tall = encode(noise(60, 12000), "JPG", 100);
  // The bound of 30000 leaves the picture unscaled, and 1000 bytes are far out of reach for this
  // noise.
  const std::string message = errorOf(codec.compress(tall, 30000, 1000));
  // Only the text around the number is compared, because the size depends on the encoder.
  EXPECT_EQ(message.rfind("รูปยังใหญ่เกินไปหลังย่อ (", 0), 0u) << message;
  EXPECT_NE(message.find(" KB) — ลองถ่ายใหม่หรือครอป"), std::string::npos);
}

TEST_F(ProductImageCodecTest, MessagesOfBadInput) {
  EXPECT_EQ(errorOf(codec.compress({})), "ไม่มีข้อมูลรูป");
  EXPECT_EQ(errorOf(codec.compress({1, 2, 3, 4})), "อ่านไฟล์รูปไม่ได้");
  EXPECT_EQ(errorOf(codec.prepareCrop({1, 2, 3, 4})), "อ่านไฟล์รูปไม่ได้");
  const ImageBytes png = encode(gradient(10, 10), "PNG");
  // The fractions are left, top, right and bottom. The four cases are an empty width, a bottom
  // beyond 1, a negative left and a NaN, which makes ordinary comparisons false and so has to be
  // refused as well.
  for (const CropRect& bad :
       {CropRect{0.3, 0, 0.3, 1}, CropRect{0, 0, 1, 1.01}, CropRect{-0.1, 0, 1, 1}, CropRect{0, 0, std::nan(""), 1}}) {
    const auto f = codec.crop(png, bad);
    EXPECT_TRUE(f.isDone()) << "refused before any work";
    EXPECT_EQ(errorOf(f), "กรอบครอบรูปไม่ถูกต้อง");
  }
}

// 2000 × 1280 / 3000 is 853.3, which becomes 853. The reported size must agree with the PNG
// itself.
TEST_F(ProductImageCodecTest, PrepareCropBoundsTo1280AsPng) {
  const auto f = codec.prepareCrop(encode(gradient(3000, 2000), "JPG"));
  wait(f);
  const PreparedCropImage prepared = f.get();
  EXPECT_EQ(prepared.width, 1280);
  EXPECT_EQ(prepared.height, 853);
  const std::string head(prepared.png.begin(), prepared.png.begin() + 4);
  EXPECT_EQ(head, "\x89PNG");
  EXPECT_EQ(decode(prepared.png).size(), QSize(1280, 853));
}

// From 0.25 to 0.75 of 100 is 50 pixels, and from 0.5 to 1 of 80 is 40. The last case spans
// 0.00001 of a pixel and is raised to 1.
TEST_F(ProductImageCodecTest, CropCutsTheFractionsAndNeverLessThanAPixel) {
  const ImageBytes png = encode(gradient(100, 80), "PNG");
  struct Case {
    CropRect rect;
    QSize size;
  };
  for (const Case& c :
       {Case{{0, 0, 1, 1}, {100, 80}}, Case{{0.25, 0.5, 0.75, 1}, {50, 40}}, Case{{0.5, 0, 0.5000001, 1}, {1, 80}}}) {
    const auto f = codec.crop(png, c.rect);
    wait(f);
    EXPECT_EQ(decode(f.get().bytes).size(), c.size);
  }
}

// Answers at once with whatever answer holds. Left empty, it stands for a user who cancelled.
class FakePicker : public ImagePicker {
 public:
  Future<std::optional<ImageBytes>> pickImage(ImageSource, const ImagePickRequest& r) override {
    request = r;
    return Future<std::optional<ImageBytes>>::value(answer);
  }
  std::optional<ImageBytes> answer;
  // Starts at zero, so the 1280 and 85 seen later can only come from the codec.
  ImagePickRequest request{0, 0, 0};
};

// A cancelled pick is an empty result and not an error. The second pick comes back at 720 × 720,
// so the picked bytes went through the same bound as in compress.
TEST_F(ProductImageCodecTest, PickCompressesThePickedPictureOrGivesNone) {
  FakePicker picker;
  const auto cancelled = codec.pick(picker, ImageSource::gallery);
  wait(cancelled);
  EXPECT_FALSE(cancelled.get().has_value());
  EXPECT_EQ(picker.request.maxWidth, 1280);
  EXPECT_EQ(picker.request.quality, 85);
  picker.answer = encode(gradient(1000, 1000), "PNG");
  const auto picked = codec.pick(picker, ImageSource::camera);
  wait(picked);
  ASSERT_TRUE(picked.get().has_value());
  EXPECT_EQ(decode(picked.get()->bytes).size(), QSize(720, 720));
}

}  // namespace
}  // namespace tamberlo
