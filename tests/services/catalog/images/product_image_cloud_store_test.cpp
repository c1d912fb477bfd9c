/*
 * Follows product photos from one device to the cloud and back to another. An upload stores the
 * full photo in a document of its own, and the pushed patch carries a thumbnail and the photo's
 * cloud id in its place. A pull uses that id to put the full photo back after checking it, and
 * fails as a whole if it cannot. Read and write counts of a device show when memory or local data
 * spared cloud traffic. Work completes as the world's loop is turned, so most results are taken
 * through settle.
 */
#include "services/catalog/images/product_image_cloud_store.hpp"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <random>

#include "core/shell_errors.hpp"
#include "platform/codec/data_url.hpp"
#include "platform/time/format_error.hpp"
#include "services/catalog/images/prepare_product_image_patches.hpp"
#include "services/cloud_sync/cloud_sync_step.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using testing::StoreDevice;
using testing::StoreWorld;

constexpr const char* kCloudImageShop = "0891112222";
// The shop's patch document. Photo documents sit below it as images/ followed by the cloud id, as
// imageDoc builds them.
constexpr const char* kImageDoc = "shopProductPatches/0891112222";

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, 90);
  return out;
}

// The start colour alone tells two pictures of one size apart, which gives the tests photos with
// different URLs and so different cloud ids.
QImage picture(int w, int h, QColor from) {
  QImage image(w, h, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, w, h);
  g.setColorAt(0, from);
  g.setColorAt(1, Qt::yellow);
  p.fillRect(image.rect(), g);
  return image;
}

// Random pixels: a PNG of it is far larger than the cloud takes.
QImage noise(int w, int h) {
  // The fixed seed gives the same pixels on every run, so the encoded size does not vary between
  // runs.
  std::mt19937 random(11);
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) line[x] = 0xFF000000u | (random() & 0xFFFFFFu);
  }
  return image;
}

std::string dataUrl(const char* mediaType, const QByteArray& bytes) {
  return std::string("data:") + mediaType + ";base64," + bytes.toBase64().toStdString();
}

std::string pngUrl(QColor color = Qt::red) { return dataUrl("image/png", encoded(picture(40, 30, color), "PNG")); }

Product imageProduct(std::string id, std::optional<std::string> imageUrl,
                     std::string updatedAt = "2026-03-10T02:00:00Z") {
  Product p;
  p.id = std::move(id);
  p.storeId = kCloudImageShop;
  p.name = "สบู่";
  p.imageUrl = std::move(imageUrl);
  p.updatedAt = DateTime::parse(updatedAt);
  return p;
}

// A device's patch store with its photos over its own preferences and the
// world's cloud.
struct PhotoDevice {
  explicit PhotoDevice(StoreDevice& device)
      : device(device),
        durable(device.preferences, device.fence),
        codec(device.till.loop),
        photos(device.till.services(), codec),
        store(device.till.services(), durable, device.preferences, photos.patchPhotos()) {}
  const EmbeddedUsage& usage() const { return device.client.usage(); }

  // Declaration order is construction order: photos takes codec, and store takes durable and
  // photos.patchPhotos(), so they have to come later. Destruction runs the other way and ends
  // store before what it was built from.
  StoreDevice& device;
  DurableTextStore durable;
  ProductImageCodec codec;
  ProductImageCloudStore photos;
  ShopProductPatchStore store;
};

// Gives each test a fresh world with two devices on one cloud, so what a pushes is what b pulls.
class ProductImageCloudStoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "photo_test";
    static char* argv[] = {name, nullptr};
    // Qt keeps using argc and argv for the life of the application, so they are static. The
    // instance check lets another suite in the same process create it first, and the object is
    // left alive until the process ends.
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
  }

  // Compression and decoding run on workers: wait for them as for the loop.
  template <class T>
  T settle(Future<T> future) {
    // A future that does not finish becomes an exception instead of a get on a pending result. A
    // failed one throws its own error from get.
    if (!testing::advanceUntilDone(world.loop, future)) throw std::logic_error("future still pending");
    return future.get();
  }
  // The message of the failure, through the sync step that labels it.
  template <class T>
  std::string failureOf(Future<T> future) {
    try {
      settle(future);
    } catch (const CloudSyncStepException& e) {
      try {
        // The sync step wraps the real error. Rethrowing it lets the type be told apart, since a
        // FormatError gives its text through message() and others through what().
        std::rethrow_exception(e.error());
      } catch (const FormatError& inner) {
        return inner.message();
      } catch (const std::exception& inner) {
        return inner.what();
      }
    } catch (const FormatError& e) {
      return e.message();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "<none>";
  }
  ProductPatchSet local(PhotoDevice& d) { return settle(d.store.loadAll(kCloudImageShop)); }
  // An upsert answers once stored; its push is waited for on its own.
  void upsertPushed(PhotoDevice& d, const Product& product) {
    settle(d.store.upsert(kCloudImageShop, product));
    settle(d.store.pushToCloud(kCloudImageShop));
  }
  nlohmann::ordered_json cloudPatch(const std::string& id) { return world.document(kImageDoc)["patches"][id]; }
  std::string imageDoc(const std::string& id) { return std::string(kImageDoc) + "/images/" + id; }

  // world stands first because a and b refer to its devices, so it must be built before them and
  // outlive them.
  StoreWorld world;
  PhotoDevice a{world.a};
  PhotoDevice b{world.b};
};

TEST_F(ProductImageCloudStoreTest, PhotoUploadedOnOneDeviceIsRestoredOnTheOther) {
  std::vector<std::pair<const char*, const char*>> formats = {{"image/jpeg", "JPG"}, {"image/png", "PNG"}};
  // WebP writing depends on a Qt plugin. Without it the test is marked failed but goes on with
  // JPEG and PNG.
  if (QImageWriter::supportedImageFormats().contains("webp"))
    formats.emplace_back("image/webp", "WEBP");
  else
    ADD_FAILURE() << "Qt offers no WebP writer here";
  std::map<std::string, std::string> photos;
  for (const auto& [mediaType, format] : formats) {
    const std::string url = dataUrl(mediaType, encoded(picture(300, 200, Qt::blue), format));
    photos[std::string("p_") + format] = url;
    upsertPushed(a, imageProduct(std::string("p_") + format, url));
  }

  for (const auto& [id, url] : photos) {
    const nlohmann::ordered_json sent = cloudPatch(id);
    // The id is derived from the product id and the URL, so the test can work it out without
    // asking the store.
    const std::string imageCloudId = CloudProductImage::idFor(id, url);
    ASSERT_EQ(sent["imageCloudId"], imageCloudId) << id;
    const std::string thumbnail = sent["imageUrl"];
    EXPECT_TRUE(thumbnail.starts_with("data:image/jpeg;base64,")) << id;
    EXPECT_LE(thumbnail.size(), 16000u);
    const QImage small = QImage::fromData(QByteArray::fromStdString(textOf(parseDataUrl(thumbnail).content)));
    EXPECT_EQ(std::max(small.width(), small.height()), 128) << id;

    const nlohmann::ordered_json document = world.document(imageDoc(imageCloudId));
    EXPECT_EQ(document["storeId"], kCloudImageShop);
    EXPECT_EQ(document["productId"], id);
    EXPECT_EQ(document["schema"], "product_image_v1");
    EXPECT_EQ(document["imageUrl"], url);
    EXPECT_EQ(document["thumbnailUrl"], thumbnail);
    // The digests are taken over the data URL text, not over the picture bytes.
    EXPECT_EQ(document["thumbnailHash"], CloudProductImage::hash(thumbnail));
    EXPECT_EQ(document["imageHash"], CloudProductImage::hash(url));
    EXPECT_EQ(document["productUpdatedAt"], imageProduct(id, url).toJson()["updatedAt"]);
  }

  ShopCloudSyncResult pulled = settle(b.store.pullFromCloud(kCloudImageShop));
  ASSERT_TRUE(pulled.ok) << pulled.message;
  for (const auto& [id, url] : photos) {
    EXPECT_EQ(local(b).find(id)->at("imageUrl"), url) << id << ": the full photo, not the thumbnail";
    EXPECT_EQ(local(b).find(id)->at("imageCloudId"), CloudProductImage::idFor(id, url));
  }
  EXPECT_EQ(local(a).find("p_PNG")->at("imageUrl"), photos["p_PNG"]) << "a push never changes the local set";
}

TEST_F(ProductImageCloudStoreTest, SecondUploadOfTheSamePhotoWritesNothing) {
  // Percent-encoded: the cloud gets the Base64 normal form.
  const QByteArray png = encoded(picture(40, 30, Qt::green), "PNG");
  const std::string percent = "data:image/png," + png.toPercentEncoding().toStdString();
  const std::string normal = dataUrl("image/png", png);
  ProductPatch patch = imageProduct("p_1", percent).toJson();

  const CloudProductImage first = settle(a.photos.upload(kCloudImageShop, "p_1", patch));
  EXPECT_EQ(first.imageCloudId(), CloudProductImage::idFor("p_1", normal));
  EXPECT_EQ(first.imageUrl(), normal);
  const EmbeddedUsage before = a.usage();
  const CloudProductImage again = settle(a.photos.upload(kCloudImageShop, "p_1", patch));
  EXPECT_EQ(again.imageCloudId(), first.imageCloudId());
  EXPECT_EQ(a.usage().reads, before.reads) << "answered from memory";
  EXPECT_EQ(a.usage().writes, before.writes);

  // The other device finds the document, accepts it and writes nothing of it.
  const int64_t writes = b.usage().writes;
  // The other device is given the Base64 form while the first had the percent-encoded one. Both
  // lead to the same id because it is computed from the normal form.
  const CloudProductImage found = settle(b.photos.upload(kCloudImageShop, "p_1", imageProduct("p_1", normal).toJson()));
  EXPECT_EQ(found.imageCloudId(), first.imageCloudId());
  EXPECT_EQ(found.thumbnailUrl(), first.thumbnailUrl()) << "the first device's thumbnail stands";
  EXPECT_EQ(b.usage().writes, writes);

  // A push of the patch writes only the patch document.
  settle(a.store.upsert(kCloudImageShop, imageProduct("p_1", percent)));
  // The upsert starts a push by itself, so the test waits for the write count to move. One write
  // means the photo document was left alone.
  ASSERT_TRUE(testing::advanceUntil(world.loop, [&] { return a.usage().writes > before.writes; }));
  EXPECT_EQ(a.usage().writes, before.writes + 1);
  EXPECT_EQ(cloudPatch("p_1")["imageCloudId"], first.imageCloudId());
}

TEST_F(ProductImageCloudStoreTest, ExistingDocumentThatDoesNotMatchIsNeverOverwritten) {
  const std::string url = pngUrl();
  const std::string id = CloudProductImage::idFor("p_1", url);
  // Sits under the id the upload will compute, with the right shop, product and schema but a
  // different picture, so the id alone must not be accepted as proof of a match.
  const nlohmann::ordered_json foreign = {
      {"storeId", kCloudImageShop},    {"productId", "p_1"},  {"schema", "product_image_v1"},
      {"imageUrl", pngUrl(Qt::black)}, {"thumbnailUrl", "t"}, {"thumbnailHash", CloudProductImage::hash("t")}};
  world.putDocument(imageDoc(id), foreign);
  EXPECT_EQ(failureOf(a.photos.upload(kCloudImageShop, "p_1", imageProduct("p_1", url).toJson())),
            "ข้อมูลรูปสินค้าบนคลาวด์ไม่ตรงกัน");
  // Converting to nlohmann::json sorts the keys, so a changed key order does not count as a
  // difference.
  EXPECT_EQ(nlohmann::json(world.document(imageDoc(id))), nlohmann::json(foreign)) << "nothing overwritten";

  upsertPushed(a, imageProduct("p_1", url));
  // The patch document is still absent, which shows that photos go up before the patches that
  // refer to them.
  EXPECT_TRUE(world.document(kImageDoc).is_null()) << "a failed upload fails the push";
}

TEST_F(ProductImageCloudStoreTest, PreparingRefusesWhatTheCloudCannotTake) {
  struct Case {
    std::string productId;
    std::string imageUrl;
    std::string expected;
  };
  const std::string gif = "data:image/gif;base64,R0lGODlhAQABAAAAACw=";
  // The limit counts characters: 199 letters and one Thai letter are 202 bytes but 200 characters,
  // and pass. An empty id gets the same message as a long one. Of the two bad PNG cases, *** is
  // not Base64 at all, while AAAA is valid Base64 that holds no picture.
  const std::vector<Case> cases = {
      {std::string(200, 'x'), pngUrl(), "<none>"},
      {std::string(199, 'x') + "ก", pngUrl(), "<none>"},
      {std::string(201, 'x'), pngUrl(), "รหัสสินค้ายาวเกินกว่าที่คลาวด์รับได้"},
      {"", pngUrl(), "รหัสสินค้ายาวเกินกว่าที่คลาวด์รับได้"},
      {"p_1", gif, "รูปสินค้าใช้รูปแบบที่ไม่รองรับ"},
      {"p_1", "data:image/png;base64,***", "ข้อมูลรูปไม่อยู่ในรูปแบบ data URL ที่อ่านได้"},
      {"p_1", "data:image/png;base64,AAAA", "อ่านไฟล์รูปไม่ได้"},
  };
  for (const Case& c : cases) {
    ProductPatch patch = {{"imageUrl", c.imageUrl}};
    EXPECT_EQ(failureOf(CloudProductImage::prepare(a.codec, kCloudImageShop, c.productId, patch)), c.expected)
        << c.productId.size() << " " << c.imageUrl.substr(0, 30);
  }
}

TEST_F(ProductImageCloudStoreTest, PhotoTooLargeForTheCloudIsRecompressedAndRememberedUnderBothIds) {
  // Random pixels hardly compress: 400 * 400 pixels at 3 bytes are 480,000 bytes, about 640,000
  // characters in Base64 and well above the 350,000 checked below.
  const std::string huge = dataUrl("image/png", encoded(noise(400, 400), "PNG"));
  ASSERT_GT(huge.size(), 350000u);
  const CloudProductImage sent = settle(a.photos.upload(kCloudImageShop, "p_1", imageProduct("p_1", huge).toJson()));
  EXPECT_TRUE(sent.imageUrl().starts_with("data:image/jpeg;base64,"));
  EXPECT_LE(sent.imageUrl().size(), 350000u);
  // The id comes from the recompressed JPEG, so it is not the id the PNG source would give.
  EXPECT_EQ(sent.imageCloudId(), CloudProductImage::idFor("p_1", sent.imageUrl()));

  const EmbeddedUsage before = a.usage();
  // The PNG source is given again, not the JPEG, so an entry under the JPEG's id alone would not
  // answer this call.
  settle(a.photos.upload(kCloudImageShop, "p_1", imageProduct("p_1", huge).toJson()));
  EXPECT_EQ(a.usage().reads, before.reads) << "the source id is remembered as well";
}

TEST_F(ProductImageCloudStoreTest, MismatchingPhotoFailsThePullAndSavesNothing) {
  const std::string url = pngUrl();
  upsertPushed(a, imageProduct("p_1", url));
  const std::string path = imageDoc(CloudProductImage::idFor("p_1", url));
  const nlohmann::ordered_json good = world.document(path);
  // Gives b a stored patch set of its own, so there is text to compare with after each failed
  // pull.
  upsertPushed(b, imageProduct("p_2", std::nullopt));
  const std::string before = *world.b.preferences.getString(ShopProductPatchStore::keyOf(kCloudImageShop));

  struct Case {
    const char* what;
    std::function<void(nlohmann::ordered_json&)> change;
  };
  // Each change leaves the other fields as they were. A new picture with the old digest and a new
  // digest with the old picture must both be caught.
  const std::vector<Case> cases = {
      {"another picture", [](auto& d) { d["imageUrl"] = pngUrl(Qt::black); }},
      {"its digest", [](auto& d) { d["imageHash"] = CloudProductImage::hash("x"); }},
      {"another thumbnail", [](auto& d) { d["thumbnailUrl"] = "data:image/jpeg;base64,AAAA"; }},
      {"another product", [](auto& d) { d["productId"] = "p_9"; }},
      {"another schema", [](auto& d) { d["schema"] = "product_image_v0"; }},
  };
  for (const Case& c : cases) {
    // Starts from the good document each time, so that changes do not add up.
    nlohmann::ordered_json changed = good;
    c.change(changed);
    world.putDocument(path, changed);
    ShopCloudSyncResult pulled = settle(b.store.pullFromCloud(kCloudImageShop));
    EXPECT_FALSE(pulled.ok) << c.what;
    EXPECT_NE(pulled.message.find("รูปสินค้ายังไม่ครบ กรุณาซิงค์ใหม่"), std::string::npos) << pulled.message;
    EXPECT_EQ(world.b.preferences.getString(ShopProductPatchStore::keyOf(kCloudImageShop)), before) << c.what;
  }

  world.cloud.commit({WriteOperation::remove(DocumentPath(path))});
  EXPECT_FALSE(settle(b.store.pullFromCloud(kCloudImageShop)).ok) << "a missing photo";
  world.putDocument(path, good);
  // The same pull succeeds once the good document is back, so earlier failures leave nothing that
  // blocks it.
  EXPECT_TRUE(settle(b.store.pullFromCloud(kCloudImageShop)).ok);
  EXPECT_EQ(local(b).find("p_1")->at("imageUrl"), url);
}

TEST_F(ProductImageCloudStoreTest, RestoreReadsOnlyWhatTheDeviceAndTheMemoryLack) {
  const std::string url = pngUrl();
  upsertPushed(a, imageProduct("p_1", url));
  ProductPatchSet cloud;
  cloud.assign("p_1", cloudPatch("p_1"));

  // The uploading device has the photo in memory, the other has it on disk.
  int64_t reads = a.usage().reads;
  // The empty last set means the device holds no patches, so memory is the one source left besides
  // the cloud.
  EXPECT_EQ(settle(a.photos.restore(kCloudImageShop, cloud, ProductPatchSet())).find("p_1")->at("imageUrl"), url);
  EXPECT_EQ(a.usage().reads, reads);
  ProductPatchSet own;
  own.assign("p_1", imageProduct("p_1", url).toJson());
  reads = b.usage().reads;
  // Here b's memory has not seen the photo, but its own patch holds the full URL.
  settle(b.photos.restore(kCloudImageShop, cloud, own));
  EXPECT_EQ(b.usage().reads, reads) << "the device already holds it";

  // Two restores at once share one read.
  auto first = b.photos.restore(kCloudImageShop, cloud, ProductPatchSet());
  // Started before the loop runs again, so the first restore's read is still open and can be
  // joined.
  auto second = b.photos.restore(kCloudImageShop, cloud, ProductPatchSet());
  EXPECT_EQ(settle(first).find("p_1")->at("imageUrl"), url);
  EXPECT_EQ(settle(second).find("p_1")->at("imageUrl"), url);
  EXPECT_EQ(b.usage().reads, reads + 1);
}

TEST_F(ProductImageCloudStoreTest, LegacyInlineThumbnailIsMatchedOnTheServer) {
  const std::string url = pngUrl();
  const CloudProductImage sent = settle(a.photos.upload(kCloudImageShop, "p_1", imageProduct("p_1", url).toJson()));
  // The thumbnail stands as imageUrl and no imageCloudId is set, so the photo has to be found by
  // its thumbnail.
  ProductPatch legacy = imageProduct("p_1", sent.thumbnailUrl()).toJson();
  ProductPatchSet cloud;
  cloud.assign("p_1", legacy);
  // find points into a temporary set, so the patch is copied within the same statement.
  const ProductPatch restored = *settle(b.photos.restore(kCloudImageShop, cloud, ProductPatchSet())).find("p_1");
  EXPECT_EQ(restored["imageUrl"], url);
  EXPECT_EQ(restored["imageCloudId"], sent.imageCloudId());

  // Of several matching photos the latest product version wins; one that
  // does not check out is passed over.
  auto photoDoc = [&](const std::string& imageUrl, const char* updatedAt) {
    const std::string id = CloudProductImage::idFor("p_2", imageUrl);
    nlohmann::ordered_json doc = {{"storeId", kCloudImageShop},
                                  {"productId", "p_2"},
                                  {"schema", "product_image_v1"},
                                  {"imageUrl", imageUrl},
                                  {"thumbnailUrl", sent.thumbnailUrl()},
                                  {"thumbnailHash", CloudProductImage::hash(sent.thumbnailUrl())},
                                  {"imageHash", CloudProductImage::hash(imageUrl)},
                                  {"productUpdatedAt", updatedAt}};
    world.putDocument(imageDoc(id), doc);
    return std::pair{id, doc};
  };
  // The three photos share one thumbnail, so the date decides. 9 March is the latest but its
  // digest is wrong, which leaves 5 March ahead of 1 March.
  photoDoc(pngUrl(Qt::green), "2026-03-01T00:00:00Z");
  const std::string newest = photoDoc(pngUrl(Qt::cyan), "2026-03-05T00:00:00Z").first;
  auto [brokenId, broken] = photoDoc(pngUrl(Qt::gray), "2026-03-09T00:00:00Z");
  broken["imageHash"] = CloudProductImage::hash("x");
  world.putDocument(imageDoc(brokenId), broken);
  cloud.assign("p_2", imageProduct("p_2", sent.thumbnailUrl()).toJson());
  EXPECT_EQ(settle(b.photos.restore(kCloudImageShop, cloud, ProductPatchSet())).find("p_2")->at("imageCloudId"),
            newest);

  // Only a thumbnail that fits a patch is looked for.
  for (size_t size : {16000u, 16001u}) {
    std::string inline_ = "data:image/jpeg;base64,";
    // Pads the URL to the exact length. At 16000 characters the cloud is asked and finds nothing,
    // at 16001 it is not asked, and both times the photo URL comes back unchanged.
    inline_.resize(size, 'A');
    ProductPatchSet unmatched;
    unmatched.assign("p_1", imageProduct("p_1", inline_).toJson());
    const int64_t reads = b.usage().reads;
    const ProductPatch kept = *settle(b.photos.restore(kCloudImageShop, unmatched, ProductPatchSet())).find("p_1");
    EXPECT_EQ(kept["imageUrl"], inline_);
    EXPECT_FALSE(kept.contains("imageCloudId"));
    EXPECT_EQ(b.usage().reads > reads, size == 16000u) << size;
  }
}

TEST_F(ProductImageCloudStoreTest, CloudFormStripsArchivedAndStalePhotoFields) {
  ProductPatch stale = imageProduct("p_web", "https://example.com/a.jpg").toJson();
  // A web address is not uploaded, so a cloud id left on the patch does not belong to it and has
  // to go.
  stale["imageCloudId"] = CloudProductImage::idFor("p_web", "x");
  ProductPatch archived = imageProduct("p_gone", pngUrl()).toJson();
  archived["deleted"] = true;
  archived["imageCloudId"] = CloudProductImage::idFor("p_gone", "x");
  ProductPatchSet set;
  set.assign("p_web", stale);
  set.assign("p_gone", archived);
  const ProductPatchSet out =
      settle(prepareProductImagePatches(world.loop, set, [](std::string, ProductPatch) -> Future<CloudProductImage> {
        // Neither patch may reach the upload, so a call here ends the test with an error.
        throw std::logic_error("nothing to upload");
      }));
  EXPECT_EQ(out.find("p_web")->at("imageUrl"), "https://example.com/a.jpg");
  EXPECT_FALSE(out.find("p_web")->contains("imageCloudId"));
  EXPECT_FALSE(out.find("p_gone")->contains("imageUrl"));
  EXPECT_FALSE(out.find("p_gone")->contains("imageCloudId"));
  EXPECT_TRUE(set.find("p_gone")->contains("imageUrl")) << "the given set stays as it was";
}

TEST_F(ProductImageCloudStoreTest, UploadsRunFourAtATimeAndTheFirstFailureFailsThePreparation) {
  ProductPatchSet set;
  for (int i = 0; i < 6; ++i)
    set.assign("p_" + std::to_string(i), imageProduct("p_" + std::to_string(i), pngUrl()).toJson());
  std::vector<std::pair<std::string, Promise<CloudProductImage>>> calls;
  // Records each call and hands out a future the test completes itself, which lets it see how many
  // uploads are open at once.
  auto upload = [&calls](std::string id, ProductPatch) {
    calls.emplace_back(id, Promise<CloudProductImage>());
    return calls.back().second.future();
  };
  auto prepared = prepareProductImagePatches(world.loop, set, upload);
  testing::advanceUntil(world.loop, [&] { return !calls.empty(); });
  ASSERT_EQ(calls.size(), 4u);
  const CloudProductImage image("id", {{"thumbnailUrl", "thumb"}});
  for (int i = 0; i < 3; ++i) calls[i].second.setValue(image);
  world.loop.runUntilIdle();
  EXPECT_EQ(calls.size(), 4u) << "the next group waits for the whole group";
  calls[3].second.setError(StateError("ส่งไม่ได้"));
  world.loop.runUntilIdle();
  // After the failure p_4 and p_5 are not started.
  EXPECT_EQ(calls.size(), 4u);
  EXPECT_THROW(prepared.get(), StateError);

  calls.clear();
  auto all = prepareProductImagePatches(world.loop, set, upload);
  testing::advanceUntil(world.loop, [&] { return !calls.empty(); });
  for (int i = 0; i < 4; ++i) calls[i].second.setValue(image);
  world.loop.runUntilIdle();
  // Six products make one group of four and one of two.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[4].first, "p_4");
  for (int i = 4; i < 6; ++i) calls[i].second.setValue(image);
  const ProductPatchSet out = settle(all);
  EXPECT_EQ(out.find("p_5")->at("imageUrl"), "thumb");
  EXPECT_EQ(out.find("p_5")->at("imageCloudId"), "id");
}

TEST(ProductImageMemoryTest, KeepsTheNewest64AndRefusesAFencedShop) {
  testing::AccountDeletionFenceWorld fenceWorld;
  ProductImageMemory memory(fenceWorld.fence);
  auto image = [](int i) { return CloudProductImage("id_" + std::to_string(i), {{"imageUrl", i}}); };
  for (int i = 0; i < 64; ++i) memory.remember(kCloudImageShop, image(i));
  memory.remember(kCloudImageShop, image(0));  // the oldest becomes the newest
  // This is the 65th id. Remembering id_0 again made it the newest, so id_1 is now the oldest and
  // makes room.
  memory.remember(kCloudImageShop, image(64));
  EXPECT_EQ(memory.size(), 64u);
  EXPECT_TRUE(memory.find(kCloudImageShop, "id_0"));
  EXPECT_FALSE(memory.find(kCloudImageShop, "id_1")) << "remembered longest ago";
  EXPECT_FALSE(memory.find("0899999999", "id_0")) << "keyed by shop";

  ManualScheduler loop;
  auto installed = fenceWorld.fence.install({kCloudImageShop});
  // The bound of 100 rounds makes a stalled installation fail at the next check instead of
  // hanging.
  for (int i = 0; i < 100 && !installed.isDone(); ++i) loop.runUntilIdle();
  ASSERT_TRUE(fenceWorld.fence.isKnownFenced(kCloudImageShop));
  // The refusal covers a shop whose earlier photos were accepted before the fence was installed.
  EXPECT_THROW(memory.remember(kCloudImageShop, image(65)), StateError);
}

}  // namespace
}  // namespace tamberlo
