/*
 * Drives the member sign-up page from a link to the saved card. open() resolves the location,
 * builds the page over a scripted REST client and an embedded cloud store, and mounts it. The
 * scheduler's time is virtual, so tests wait by advancing it until the page reaches a state. They
 * then read the visible labels, count the sign-ups in the store and the card requests in the
 * fixture, and look at what the file dialog was given to write.
 */
#include "features/share/member_join_page.hpp"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "app/route_pages.hpp"
#include "core/router/location_resolver.hpp"
#include "core/shell_errors.hpp"
#include "platform/codec/base64.hpp"
#include "tests/support/member_cloud_world.hpp"
#include "tests/support/scripted_file_dialogs.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/system/qt_url_launcher.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using testing::kMemberShop;
using testing::ScriptedFileDialogs;

constexpr const char* kRestPrefix =
    "https://firestore.example/v1/projects/tamberlo-test/databases/(default)/documents/";

// The document database's REST interface as the page reads it: the
// branding projection when the test gives one, a 404 for everything else;
// a held read answers when the test releases it.
class BrandingDocuments : public HttpClient {
 public:
  // The answer is fixed when the request arrives, even if it is held, so changing the document
  // later does not alter a reply already waiting.
  Future<HttpResponse> send(HttpRequest request) override {
    ++reads;
    // The prefix is cut off by length and not compared, so a request must begin with kRestPrefix.
    // A URL shorter than the prefix makes substr throw.
    const std::string rest = request.url.substr(std::string(kRestPrefix).size());
    const bool projection = rest.rfind("shopMemberBranding/", 0) == 0;
    HttpResponse answer{.status = 404, .body = "{}"};
    if (projection && document) answer = {.status = 200, .body = document->dump()};
    if (!hold) return Future<HttpResponse>::value(answer);
    held.emplace_back();
    heldAnswers.push_back(answer);
    return held.back().future();
  }
  // Answers what is waiting but leaves hold as it is, so later reads are held again until the test
  // clears the flag.
  void release() {
    for (size_t i = 0; i < held.size(); ++i) held[i].setValue(heldAnswers[i]);
    held.clear();
    heldAnswers.clear();
  }

  std::optional<Json> document;
  bool hold = false;
  int reads = 0;
  // Runs in step with heldAnswers: send() appends to both and release() clears both, so one index
  // names a promise and its reply.
  std::vector<Promise<HttpResponse>> held;
  std::vector<HttpResponse> heldAnswers;
};

// Each text sits under stringValue, the typed form the REST interface uses. Without a logo the
// field is still there, with an empty text.
Json brandingDocument(const std::string& storeId, const std::string& name, const std::string& logo = "") {
  auto text = [](const std::string& value) { return Json{{"stringValue", value}}; };
  return {{"fields",
           {{"storeId", text(storeId)},
            {"shopName", text(name)},
            {"memberLogoBase64", text(logo)},
            {"updatedAt", text("2026-03-10T09:00:00.000")}}}};
}

// Encodes a real 64x64 PNG in memory, so the page has an image it can decode and show.
std::string logoBase64() {
  QImage logo(64, 64, QImage::Format_ARGB32);
  logo.fill(QColor(30, 110, 200));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  logo.save(&buffer, "PNG");
  return base64Encode(Bytes(png.begin(), png.end()));
}

class MemberJoinRouteTest : public ::testing::Test {
 protected:
  // Takes the pages down while everything they refer to still exists. Members are destroyed only
  // after this body, in reverse order, so the dialogs and the REST client would go before the
  // harness that holds the pages.
  ~MemberJoinRouteTest() override {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    harness.settle();
  }

  // Follows a link's own way: resolveLocation() reads it with an empty redirect state, and
  // routePage() calls the factory in the context. It returns when the branding read is over. While
  // reads are held it does not wait for that, as the wait would run to its time limit.
  MemberJoinPage* open(const std::string& location) {
    RoutePageContext context{
        .urlLauncher = launcher_,
        .go = [](const std::string&) {},
        .push = [](const std::string&, QVariant) {},
        .back = [] {},
        .memberJoinPage = [this](std::optional<std::string> storeId, std::optional<std::string> shop) -> QWidget* {
          return new MemberJoinPage(std::move(storeId), std::move(shop),
                                    {.loadBranding =
                                         [this](std::string id) {
                                           return MemberJoinBranding::load(std::move(id),
                                                                           {.restHost = "firestore.example",
                                                                            .projectId = "tamberlo-test",
                                                                            .scheduler = harness.scheduler(),
                                                                            .logger = logger_,
                                                                            .client = &rest_});
                                         },
                                     .joins = till_.joins,
                                     .cardLink =
                                         [this](const Member& member) {
                                           ++cardLinks_;
                                           // Counts the planned failures down: with 1 the first
                                           // request fails and the second goes through. Once the
                                           // counter is at zero or below, requests succeed.
                                           // cardLinks_ has already gone up, so it includes failed
                                           // requests.
                                           if (failCardLinks_-- > 0)
                                             return Future<std::string>::failed(StateError("ออฟไลน์"));
                                           return till_.pointCards.prepare(member);
                                         },
                                     .dialogs = dialogs_,
                                     .scheduler = harness.scheduler()});
        }};
    auto resolved = resolveLocation(location, RedirectState{std::nullopt, {}, false});
    page_ = qobject_cast<MemberJoinPage*>(routePage(resolved, {}, context));
    harness.mount(page_);
    runUntil([this] { return !page_->loadingShop() || rest_.hold; });
    return page_;
  }
  // The 60 s limit is real time, while step_ moves virtual time. The short sleep between turns
  // leaves room for work off this thread. The condition is asked again after settling, so one that
  // has turned false by then counts as not reached.
  bool runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      harness.advance(step_);
      if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    harness.settle();
    return done();
  }
  // The phone is typed key by key so that the field can filter each character as it does for a
  // person. The field is cleared first because typed keys are added to the text already there.
  void fill(const QString& name, const QString& phone) {
    page_->findChild<QLineEdit*>("memberJoinName")->setText(name);
    auto* field = page_->findChild<QLineEdit*>("memberJoinPhone");
    field->clear();
    field->setFocus();
    QTest::keyClicks(field, phone);
  }
  void submitAndWait() {
    harness.click(page_->findChild<QPushButton*>("memberJoinSubmit"));
    // A sign-up that made a member is finished only when its card is drawn or has failed. After a
    // refusal there is no member, so the end of the submit is enough.
    runUntil([this] { return !page_->submitting() && (!page_->member() || page_->cardPng() || page_->cardMessage()); });
  }
  // Counts the documents in the store, so it shows what was written and not what the page claims.
  size_t signUps() { return cloud_.list(CollectionPath(MemberJoinCloud::kCollection)).size(); }
  // Several widgets may share a name, so the first visible one is taken. Null means that there is
  // none or that all of them are hidden.
  template <class W>
  W* visible(const char* name) {
    for (W* w : page_->findChildren<W*>(name)) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  // An absent or hidden label gives an empty text, so a match with a real text also proves that
  // the label is shown.
  QString text(const char* name) {
    auto* label = visible<QLabel>(name);
    return label ? label->text() : QString();
  }
  // Saves a phone and a desktop picture, for example member_join_390x844_card and
  // member_join_1280x720_card, then goes back to the phone size for the steps that follow.
  void shoot(const std::string& state) {
    for (const QSize size : {QSize(390, 844), QSize(1280, 720)}) {
      harness.resize(size);
      harness.settle();
      harness.savePng(QString("member_join_%1x%2_%3").arg(size.width()).arg(size.height()).arg(state.c_str()));
    }
    harness.resize({390, 844});
    harness.settle();
  }

  // Declared first because the store and the till take its scheduler when they are built; it is
  // therefore also destroyed last.
  testing::WidgetHarness harness{QSize(390, 844)};
  EmbeddedCloudStore cloud_{harness.scheduler()};
  TempFolder folder_;
  testing::MemberTill till_{cloud_, harness.scheduler(), folder_.path()};
  BrandingDocuments rest_;
  MemoryLogger logger_;
  ScriptedFileDialogs dialogs_;
  QtUrlLauncher launcher_;
  MemberJoinPage* page_ = nullptr;
  int failCardLinks_ = 0;  // card links that fail before they succeed
  int cardLinks_ = 0;
  // Virtual time per turn; small where a read's 4 s limit must not strike.
  std::chrono::milliseconds step_{50};
};

TEST_F(MemberJoinRouteTest, ALinkWithoutAShopIdSaysSoAndTheSubmitFindsNoShop) {
  open("/m/abc?shop=ร้านป้าแดง");
  EXPECT_EQ(text("memberJoinMessage"), MemberJoinPage::kBadLink);
  EXPECT_FALSE(visible<QProgressBar>("memberJoinProgress"));
  // The page turns the id down by itself, before any branding request goes out.
  EXPECT_EQ(rest_.reads, 0);
  fill("สมใจ ใจดี", "0812345678");
  submitAndWait();
  EXPECT_EQ(text("memberJoinMessage"), "ไม่พบร้านค้า");
  EXPECT_EQ(signUps(), 0u);
}

TEST_F(MemberJoinRouteTest, TheHeadingTakesARealBrandingNameOnly) {
  struct Case {
    std::string location;
    std::optional<Json> branding;
    QString heading;
    bool logo;
  };
  const std::string shop = kMemberShop;
  // A branding name wins over the name in the link, except when it is the program's own name, here
  // in lower and upper case. Then the link's name is used, and without one the general heading.
  // Names are trimmed: the link's %20 on both sides and the spaces around the branding name are
  // gone.
  const Case cases[] = {
      {"/m/" + shop + "?shop=%20ร้านลิงก์%20", brandingDocument(shop, "tamberlo"), "ร้านลิงก์", false},
      {"/m/" + shop, brandingDocument(shop, "TAMBERLO"), "ร้านค้า", false},
      {"/m/" + shop, std::nullopt, "ร้านค้า", false},
      {"/m/" + shop + "?shop=ร้านลิงก์", brandingDocument(shop, "  ร้านป้าแดง <i>ขายดี</i> ", logoBase64()),
       "ร้านป้าแดง <i>ขายดี</i>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    rest_.document = c.branding;
    open(c.location);
    EXPECT_EQ(text("memberJoinHeading"), c.heading);
    // As plain text the <i> in the last case stays visible as typed; automatic detection could
    // turn it into italics.
    EXPECT_EQ(visible<QLabel>("memberJoinHeading")->textFormat(), Qt::PlainText);
    EXPECT_EQ(visible<QLabel>("memberJoinLogo") != nullptr, c.logo);
    EXPECT_FALSE(visible<QProgressBar>("memberJoinProgress"));
    EXPECT_FALSE(visible<QLabel>("memberJoinMessage"));
  }
  // The page of the last case is still open, so the pictures show the form with a logo.
  shoot("form");
}

TEST_F(MemberJoinRouteTest, RefusalsKeepTheFormAndItsText) {
  struct Case {
    const char* name;
    QString typedName;
    QString phone;
    std::function<void()> setUp;
    std::string location;
    QString message;
  };
  const std::string shop = kMemberShop;
  // Without the hyphen the short phone has 7 digits, and the long one has 16; both get the same
  // message. The demo case types the same valid name and phone as others and differs in its
  // location, so the shop id decides. The refused write is set to fail 20 times, so that repeated
  // attempts are refused too.
  const Case cases[] = {
      {"blank name", "   ", "0812345678", {}, "/m/" + shop, "กรุณาใส่ชื่อ"},
      {"short phone", "สมใจ", "0812-345", {}, "/m/" + shop, "เบอร์โทรไม่ถูกต้อง"},
      {"long phone", "สมใจ", "0812345678901234", {}, "/m/" + shop, "เบอร์โทรไม่ถูกต้อง"},
      {"no cloud", "สมใจ", "0812345678", [this] { till_.cloudReady = false; }, "/m/" + shop, "ระบบคลาวด์ยังไม่พร้อม"},
      {"demo shop",
       "สมใจ",
       "0812345678",
       {},
       "/m/0812345678",
       "โหมดเดโม่เก็บข้อมูลในเครื่อง ฟังก์ชันแชร์ข้อมูลข้ามเครื่องใช้ได้ในร้านจริง"},
      {"write refused", "สมใจ", "0812345678", [this] { till_.client.faults().failNext(20, "permission-denied"); },
       "/m/" + shop, "สมัครไม่สำเร็จ ลองใหม่ภายหลัง"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is shared by all cases, so the missing cloud or the write faults of one case
    // must be undone before the next.
    till_.cloudReady = true;
    till_.client.faults().clear();
    if (c.setUp) c.setUp();
    open(c.location);
    fill(c.typedName, c.phone);
    submitAndWait();
    EXPECT_EQ(text("memberJoinMessage"), c.message);
    EXPECT_FALSE(page_->member());
    EXPECT_TRUE(visible<QPushButton>("memberJoinSubmit")->isEnabled());
    EXPECT_EQ(visible<QLineEdit>("memberJoinPhone")->text(), c.phone) << "the typed text stays";
    EXPECT_EQ(signUps(), 0u);
  }
}

TEST_F(MemberJoinRouteTest, OneSignUpDrawsTheCardOnceAndSavesIt) {
  rest_.document = brandingDocument(kMemberShop, "ร้านป้าแดง");
  open(std::string("/m/") + kMemberShop);
  fill("  สมใจ ใจดี ", "+66 81-234-5678abc");
  // The letters at the end never get into the field, while the plus, the space and the hyphens do.
  EXPECT_EQ(page_->findChild<QLineEdit*>("memberJoinPhone")->text(), "+66 81-234-5678");
  auto* submit = page_->findChild<QPushButton*>("memberJoinSubmit");
  // The presses follow each other with no wait between them. The direct call reaches submit() even
  // if the button is disabled by then, so the page itself has to turn repeats away.
  harness.click(submit);
  harness.click(submit);
  page_->submit();
  // A card message ends the wait too, so a failed card shows up at once and not after the full
  // time limit.
  runUntil([this] { return page_->cardPng().has_value() || page_->cardMessage().has_value(); });
  EXPECT_EQ(signUps(), 1u) << "one request however often it is pressed";
  EXPECT_EQ(cardLinks_, 1) << "the card is drawn once";
  ASSERT_TRUE(page_->member());
  // Only the digits are kept: +66 81-234-5678 becomes 66812345678, with the country code as typed
  // and not changed to a leading 0.
  EXPECT_EQ(page_->member()->phone, "66812345678");
  EXPECT_EQ(text("memberJoinJoined"), "สมัครสำเร็จ · สมใจ ใจดี");
  EXPECT_EQ(text("memberJoinPhoneCode"), "66812345678");
  ASSERT_TRUE(page_->cardPng()) << page_->cardMessage().value_or("");
  EXPECT_TRUE(visible<QLabel>("memberJoinCard"));
  EXPECT_FALSE(visible<QWidget>("memberJoinName")) << "the form is gone";
  shoot("card");

  // The scripted answer covers one save only; the second click below writes the file with no new
  // answer set.
  dialogs_.answerSave(ScriptedFileDialogs::Cancel{});
  harness.click(visible<QPushButton>("memberJoinSave"));
  harness.settle();
  EXPECT_FALSE(visible<QLabel>("memberJoinCardMessage")) << "a cancel shows nothing";
  harness.click(visible<QPushButton>("memberJoinSave"));
  harness.settle();
  ASSERT_EQ(dialogs_.written().size(), 1u);
  EXPECT_EQ(dialogs_.written()[0].suggestedName, "tamberlo-member-66812345678.png");
  EXPECT_EQ(dialogs_.written()[0].bytes, std::string(page_->cardPng()->begin(), page_->cardPng()->end()));
  EXPECT_FALSE(visible<QLabel>("memberJoinCardMessage"));

  dialogs_.answerSave(ScriptedFileDialogs::Failure{"disk full"});
  harness.click(visible<QPushButton>("memberJoinSave"));
  harness.settle();
  // A failed save reports beside the card, unlike a cancel, and neither takes the card away nor
  // touches the sign-up.
  EXPECT_EQ(text("memberJoinCardMessage"), MemberJoinPage::kSaveFailed);
  EXPECT_TRUE(visible<QPushButton>("memberJoinCardRetry"));
  EXPECT_TRUE(visible<QLabel>("memberJoinCard")) << "the card stays";
  EXPECT_EQ(signUps(), 1u);
}

TEST_F(MemberJoinRouteTest, AFailedCardOffersTheRetryAndTheRetryDrawsIt) {
  // Only the card request fails; the sign-up goes through, so the page has a member but no card.
  failCardLinks_ = 1;
  open(std::string("/m/") + kMemberShop);
  fill("สมใจ", "0812345678");
  submitAndWait();
  EXPECT_EQ(text("memberJoinCardMessage"), MemberJoinPage::kCardFailed);
  EXPECT_FALSE(visible<QLabel>("memberJoinCard"));
  EXPECT_FALSE(visible<QPushButton>("memberJoinSave"));
  harness.click(visible<QPushButton>("memberJoinCardRetry"));
  runUntil([this] { return page_->cardPng().has_value(); });
  EXPECT_TRUE(visible<QLabel>("memberJoinCard"));
  EXPECT_FALSE(visible<QLabel>("memberJoinCardMessage"));
  // The failed request and the retry are both counted.
  EXPECT_EQ(cardLinks_, 2);
  EXPECT_EQ(signUps(), 1u) << "the retry draws, it does not sign up again";
}

TEST_F(MemberJoinRouteTest, ABrandingAfterTheSignUpStillRenamesAndAFreshVisitSignsUpAgain) {
  // The held read gives up after 4 s of virtual time. That is 80 turns at 50 ms but 4000 at 1 ms,
  // enough for the sign-up and the card to finish first.
  step_ = std::chrono::milliseconds(1);
  rest_.hold = true;
  rest_.document = brandingDocument(kMemberShop, "ร้านป้าแดง");
  open(std::string("/m/") + kMemberShop + "?shop=ร้านลิงก์");
  EXPECT_TRUE(visible<QProgressBar>("memberJoinProgress"));
  fill("สมใจ", "0812345678");
  submitAndWait();
  ASSERT_TRUE(page_->cardPng());
  // While the branding is still out, the heading shows the name from the link.
  EXPECT_EQ(text("memberJoinHeading"), "ร้านลิงก์");
  // The form has already given way to the card here, and the late answer must still replace the
  // heading.
  rest_.release();
  runUntil([this] { return !page_->loadingShop(); });
  EXPECT_EQ(text("memberJoinHeading"), "ร้านป้าแดง");

  // Cleared before the next open(), which then waits for the branding as usual.
  rest_.hold = false;
  open(std::string("/m/") + kMemberShop);
  fill("สมใจ", "0812345678");
  submitAndWait();
  EXPECT_EQ(signUps(), 2u) << "the page does not look for an existing member";
}

TEST_F(MemberJoinRouteTest, APageClosedDuringTheLoadDropsTheAnswer) {
  rest_.hold = true;
  rest_.document = brandingDocument(kMemberShop, "ร้านป้าแดง");
  open(std::string("/m/") + kMemberShop);
  harness.navigator().remove(harness.navigator().top());
  harness.settle();
  // The answer arrives after the page is gone. There is no value to compare: a callback still tied
  // to the page would show as a crash here or while settling.
  rest_.release();
  harness.settle();
  SUCCEED() << "no answer reaches the closed page";
}

}  // namespace
}  // namespace tamberlo
