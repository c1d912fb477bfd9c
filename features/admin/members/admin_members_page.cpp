/*
 * Runs the shop's member list: fillContent() builds the widgets, the members' provider feeds
 * model_, and rebuild() refilters it by the search text and refreshes the count and the points
 * button. A tapped row leads through MemberActionPage, whose popped word picks points, credit or
 * card. Import is a chain of pick, parse, confirm and apply, each step started by the end of the
 * one before. The onComplete callbacks hold a QPointer to the page and stop if it has been deleted
 * meanwhile.
 */
#include "features/admin/members/admin_members_page.hpp"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/admin/members/member_action_page.hpp"
#include "features/admin/members/member_credit_page.hpp"
#include "features/admin/members/member_page_texts.hpp"
#include "features/admin/members/member_points_page.hpp"
#include "platform/async/background.hpp"
#include "platform/state/qt_subscription.hpp"
#include "platform/uuid/uuid.hpp"
#include "services/members/member_import.hpp"
#include "services/payments/promptpay_qr.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_record_tile.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/fill_after_push.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// The picture is asked for at 512 and shown at 220, so it is scaled down and not stretched.
constexpr int kJoinQrPng = 512;
constexpr int kJoinQrShown = 220;

// The id is "m_" and the first 8 characters of a fresh UUID, such as "m_3f9a01bc". An empty name
// leaves Member::name unset. The phone goes in as given, so addMember() rules out empty and taken
// numbers first.
Member newShopMember(const std::string& storeId, const std::string& phone, const std::string& name, int64_t points,
                     const DateTime& now) {
  Member member;
  member.id = "m_" + newUuidV4().substr(0, 8);
  member.storeId = storeId;
  member.phone = phone;
  if (!name.empty()) member.name = name;
  member.points = points;
  member.createdAt = now;
  return member;
}

// Uses local time to the minute: 5 March 2031, 09:07 gives "tamberlo-members-20310305-0907.csv".
// That is 34 characters, well inside the buffer of 64. Two exports within one minute get the same
// name.
std::string exportFileName(const DateTime& now) {
  const DateTime::Fields f = now.toLocal().fields();
  char name[64];
  std::snprintf(name, sizeof name, "tamberlo-members-%04d%02d%02d-%02d%02d.csv", f.year, f.month, f.day, f.hour,
                f.minute);
  return name;
}

// The resizable area makes the content follow its width, at least 300, so wrapped labels break
// their lines to it and a long text scrolls. The area takes ownership of content.
QWidget* scrollingDialogText(QWidget* content) {
  auto* scroll = new QScrollArea;
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setMinimumWidth(300);
  return scroll;
}

}  // namespace

// The order of initialisation matters: the base class reads services.back before services is moved
// into services_, and till_ is built from services_ because the parameter has been moved from by
// then.
AdminMembersPage::AdminMembersPage(MemberPagesServices services, QWidget* parent)
    : PosWorkspace(
          new PosChromeAppBar(
              "สมาชิก · แต้ม · เงินเซนต์",
              {.onBack = services.back,
               .actions = {makePosIconButton(materialIcon(MaterialIcon("qr_code"), pos_colors::color(pos_colors::kInk)),
                                             "QR สมัครสมาชิก")}}),
          new QWidget, parent),
      services_(std::move(services)),
      till_(services_.till) {
  setObjectName("admin_members_page");
  setBackground(QColor::fromRgba(pos_colors::kPage));
  if (auto* qr = findChild<QToolButton*>()) {
    qr->setObjectName("members_join_qr_icon");
    connect(qr, &QToolButton::clicked, this, [this] { showJoinQr(); });
  }
  auto* addButton = makePosButton(PosButtonKind::filled, "+  เพิ่มสมาชิก");
  addButton->setObjectName("members_add");
  addButton->setMinimumHeight(52);
  connect(addButton, &QPushButton::clicked, this, [this] { add(); });
  setFloatingActionButton(addButton);

  auto* holder = new QVBoxLayout(body());
  holder->setContentsMargins(0, 0, 0, 0);
  content_ = new QWidget;
  holder->addWidget(content_);
  // Until fillContent() has run, search_, count_ and the other widget pointers are null, so
  // nothing may call rebuild() before then.
  fillAfterPush(content_, services_.scheduler, [this] { fillContent(); });
}

// model_ gets its members before anything filters it, and the provider listeners are bound after
// the last widget exists, because their callbacks reach rebuild(), which uses search_, count_,
// pointRules_ and listOrEmpty_. The closing rebuild() gives these their first state.
void AdminMembersPage::fillContent() {
  auto* layout = new QVBoxLayout(content_);
  layout->setContentsMargins(16, 12, 16, 0);
  layout->setSpacing(10);
  search_ = new QLineEdit;
  search_->setObjectName("members_search");
  search_->setPlaceholderText("ค้นหาชื่อ / เบอร์โทร / รหัสบัตร");
  search_->setClearButtonEnabled(true);
  search_->setMinimumHeight(44);
  connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
  model_.setMembers(services_.shared.membersProvider.value());
  layout->addWidget(search_);
  pointRules_ = makePosButton(PosButtonKind::outlined, "");
  pointRules_->setObjectName("member_point_rules");
  connect(pointRules_, &QPushButton::clicked, this, [this] {
    if (services_.push) services_.push("/admin/settings/points");
  });
  layout->addWidget(pointRules_, 0, Qt::AlignRight);

  auto* actions = new QWidget;
  // Below 760 the row keeps its width and scrolls sideways; on a wider page the buttons share the
  // extra room through their stretch of 1.
  actions->setMinimumWidth(kActionRowMinWidth);
  auto* row = new QHBoxLayout(actions);
  // Room under the buttons for the sideways scroll bar of a narrow page.
  row->setContentsMargins(1, 1, 1, 18);
  row->setSpacing(8);
  row->addWidget(memberAction("QR สมัครสมาชิก", "members_join_qr", true), 1);
  row->addWidget(memberAction("นำเข้าสมาชิก", "members_import", true), 1);
  row->addWidget(memberAction("ส่งออกสมาชิก", "members_export", false), 1);
  row->addWidget(memberAction("ไฟล์ตัวอย่าง", "members_sample", false), 1);
  auto* actionScroll = new QScrollArea;
  actionScroll->setObjectName("members_action_row");
  actionScroll->setWidget(actions);
  actionScroll->setWidgetResizable(true);
  actionScroll->setFrameShape(QFrame::NoFrame);
  actionScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  actionScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The buttons are 44 high; with margins of 1 above and 18 below the row needs 63, so 64 holds
  // it.
  actionScroll->setFixedHeight(64);
  setPosScrollTransparent(actionScroll);
  layout->addWidget(actionScroll);

  count_ = posWrappedLabel("", 12, pos_colors::kSlate, 700);
  count_->setObjectName("members_count");
  layout->addWidget(count_);
  listOrEmpty_ = new QStackedWidget;
  list_ = new AdminMemberList(&model_);
  auto* empty = posWrappedLabel("ยังไม่มีสมาชิก — กดเพิ่มได้เลย", 15, pos_colors::kSlate);
  empty->setObjectName("members_empty");
  empty->setAlignment(Qt::AlignCenter);
  // The order of these two fixes their indexes: rebuild() picks 0 for the list and 1 for the empty
  // text.
  listOrEmpty_->addWidget(list_);
  listOrEmpty_->addWidget(empty);
  layout->addWidget(listOrEmpty_, 1);
  connect(list_, &AdminMemberList::opened, this, [this](int row) { openMember(model_.memberAt(row)); });
  connect(list_, &AdminMemberList::cardAsked, this, [this](int row) { printMemberCard(model_.memberAt(row)); });

  bindToLifetime(this, services_.shared.membersProvider.listen(
                           [this](const std::vector<Member>& members) { membersChanged(members); }));
  // The permission decides whether the points button is seen, ownership what it says, so a change
  // of either must run rebuild() while the page is open.
  bindToLifetime(this, services_.access.permissions.listen([this](const auto&) { rebuild(); }));
  bindToLifetime(this, services_.access.isShopOwner.listen([this](const auto&) { rebuild(); }));
  rebuild();
}

// name is both the object name and the key that picks the action, so a new button needs its own
// line in this chain; an unknown name does nothing on a click. The key is kept as a std::string so
// that == compares the text and not two pointers.
QPushButton* AdminMembersPage::memberAction(const QString& label, const char* name, bool primary) {
  auto* button = makePosButton(primary ? PosButtonKind::filled : PosButtonKind::outlined, label);
  button->setObjectName(name);
  button->setFixedHeight(44);
  button->setToolTip(label);
  connect(button, &QPushButton::clicked, this, [this, which = std::string(name)] {
    if (which == "members_join_qr") showJoinQr();
    if (which == "members_import") importMembers();
    if (which == "members_export") exportMembers();
    if (which == "members_sample") downloadSample();
  });
  return button;
}

// A hidden page only sets the flag, so five changes under a pushed page cost one setMembers() when
// it shows again, not five.
void AdminMembersPage::membersChanged(const std::vector<Member>& members) {
  if (!isVisible()) {
    stale_ = true;
    return;
  }
  model_.setMembers(members);
  rebuild();
}

// Takes the provider's current value, so the newest list appears however many changes were
// skipped. stale_ is set only by the listener bound in fillContent(), so a show before the widgets
// exist returns early.
void AdminMembersPage::showEvent(QShowEvent* event) {
  PosWorkspace::showEvent(event);
  if (!stale_) return;
  stale_ = false;
  model_.setMembers(services_.shared.membersProvider.value());
  rebuild();
}

// Does not fetch members: a caller with a new list must pass it to model_.setMembers() first, or
// the old rows are filtered again.
void AdminMembersPage::rebuild() {
  const size_t matching = model_.filter(search_->text().toStdString());
  count_->setText(QString::number(matching) + " รายการ");
  listOrEmpty_->setCurrentIndex(model_.rowCount() == 0 ? 1 : 0);
  pointRules_->setVisible(services_.access.may(StaffPermission::pointsSettings));
  pointRules_->setText(services_.access.isShopOwner.value() ? "ตั้งค่าแต้ม" : "กติกาแต้มของร้าน");
}

// The member is copied into both lambdas, because the reference may point into model_, whose list
// can be replaced before the answer comes. The words compared here must match those
// MemberActionPage pops with; an empty answer starts nothing.
void AdminMembersPage::openMember(const Member& member) {
  QPointer<AdminMembersPage> self(this);
  pushPosPage<std::string>(this, [member] {
    return new MemberActionPage(member);
  }).onComplete([self, member](const Future<std::optional<std::string>>& chosen) {
    if (!self || chosen.hasError() || !chosen.get()) return;
    const std::string& choice = *chosen.get();
    if (choice == "points") self->openMemberPoints(member);
    if (choice == "credit") self->openMemberCredit(member);
    if (choice == "card") self->printMemberCard(member);
  });
}

// What the pushed page changes reaches the list through the members'
// listener and the show event: nothing to refilter when it closes.
void AdminMembersPage::openMemberPoints(const Member& member) { openMemberPointsSheet(this, services_, member.id); }

// Only the id travels on: the credit page looks the member up itself and so works with the current
// balance, not with this copy's.
void AdminMembersPage::openMemberCredit(const Member& member) { openMemberCreditSheet(this, services_, member.id); }

// Without a session there is no store to put the member in, so the dialog does not open.
// addMember() tests the session again, as it may have ended while the dialog was open.
void AdminMembersPage::add() {
  if (!services_.shared.sessionProvider.value()) return;
  QPointer<AdminMembersPage> self(this);
  openAddMemberDialog(this).onComplete([self](const Future<std::optional<AddMemberInput>>& done) {
    if (!self || done.hasError() || !done.get()) return;
    self->addMember(*done.get());
  });
}

// The phone must be unique: the loop runs over all members, not just the filtered rows, and an
// equal text ends with a notice and no write. model_ is not touched here; it changes when the
// provider reports a new list.
void AdminMembersPage::addMember(const AddMemberInput& input) {
  const auto& session = services_.shared.sessionProvider.value();
  if (!session || input.phone.empty()) return;
  for (const Member& m : services_.shared.membersProvider.value()) {
    if (m.phone == input.phone) {
      memberPageNotice(this, "เบอร์นี้มีสมาชิกอยู่แล้ว");
      return;
    }
  }
  upsertMember(till_, newShopMember(session->storeId, input.phone, input.name, input.points, services_.clock.now()));
}

void AdminMembersPage::importMembers() {
  if (!services_.shared.sessionProvider.value() || !services_.files.pick) return;
  QPointer<AdminMembersPage> self(this);
  Scheduler& scheduler = services_.scheduler;
  services_.files.pick().onComplete([self, &scheduler](const Future<PickedText>& picked) {
    if (!self) return;
    if (picked.hasError()) {
      memberPageNotice(self, qs("เปิดไฟล์ไม่สำเร็จ: " + failureMessage(picked.exception())));
      return;
    }
    if (!picked.get()) return;
    // Parsing ends later, when the page may be gone, so self is tested a second time.
    MemberCsv::parseCheckedOffLoop(scheduler, picked.get())
        .onComplete([self](const Future<std::shared_ptr<CheckedCsvRead<MemberCsvRow>>>& parsed) {
          if (!self || parsed.hasError()) return;
          self->confirmImport(parsed.get());
        });
  });
}

// Nothing is stored before the user agrees. A read that is not ok is turned away whole, even if it
// holds rows, with the first of its problems as the notice. The shared pointer keeps the rows
// alive while the dialog waits.
void AdminMembersPage::confirmImport(std::shared_ptr<CheckedCsvRead<MemberCsvRow>> read) {
  if (!read->ok()) {
    memberPageNotice(this, qs(read->problems.front()));
    return;
  }
  if (read->rows.empty()) {
    memberPageNotice(this, "ไม่พบแถวสมาชิกในไฟล์");
    return;
  }
  QPointer<AdminMembersPage> self(this);
  showFormDialog<bool>(this, [count = read->rows.size()]() -> QWidget* {
    auto* text = posWrappedLabel(
        qs("พบ " + std::to_string(count) + " รายการในไฟล์\n• ถ้าเบอร์ซ้ำ จะอัปเดตชื่อ/แต้มของเดิม\n• เบอร์ใหม่จะถูกเพิ่มเป็นสมาชิก"),
        15, pos_colors::kInk);
    auto* frame = new PosDialogFrame("นำเข้าสมาชิก", scrollingDialogText(text));
    frame->setObjectName("members_import_confirm");
    frame->addButton("ยกเลิก", [] { return std::any(false); });
    frame->addButton("นำเข้า", [] { return std::any(true); });
    return frame;
  }).onComplete([self, read](const Future<std::optional<bool>>& answer) {
    // The cancel button answers false and a dialog closed without a value answers nothing;
    // value_or(false) takes both as a no.
    if (!self || answer.hasError() || !answer.get().value_or(false)) return;
    self->applyImport(read);
  });
}

// The rows go on through an aliasing shared_ptr: it points at read->rows but owns the whole read,
// so they live as long as the import holds it, without a copy.
void AdminMembersPage::applyImport(std::shared_ptr<CheckedCsvRead<MemberCsvRow>> read) {
  const auto& session = services_.shared.sessionProvider.value();
  if (!session) return;
  QPointer<AdminMembersPage> self(this);
  importing_ = true;
  MemberImport import = services_.import;
  import.run(*session, std::shared_ptr<const std::vector<MemberCsvRow>>(read, &read->rows))
      .onComplete([self](const Future<MemberImportResult>& done) {
        if (!self) return;
        // Cleared before the error check, so a failed import does not leave importing() true.
        self->importing_ = false;
        if (done.hasError()) return;
        self->rebuild();
        memberPageNotice(self, qs(done.get().notice()));
      });
}

// Exports all members, whatever the search shows. A copy is sorted by name, or by phone where the
// name is missing or empty. The order is by bytes, so "Zoe" comes before "anna", and equal keys
// keep the provider's order.
void AdminMembersPage::exportMembers() {
  std::vector<Member> members = services_.shared.membersProvider.value();
  if (members.empty()) {
    memberPageNotice(this, "ยังไม่มีสมาชิกให้ส่งออก");
    return;
  }
  auto key = [](const Member& m) { return m.name.value_or("").empty() ? m.phone : *m.name; };
  std::stable_sort(members.begin(), members.end(), [&](const Member& a, const Member& b) { return key(a) < key(b); });
  const size_t count = members.size();
  QPointer<AdminMembersPage> self(this);
  services_.files.download(exportFileName(services_.clock.now()), MemberCsv::exportMembers(members))
      .onComplete([self, count](const Future<std::optional<std::string>>& written) {
        if (!self) return;
        if (written.hasError()) {
          memberPageNotice(self, qs("ส่งออกไม่สำเร็จ: " + failureMessage(written.exception())));
          return;
        }
        // An empty answer without an error gets no notice, since there is no written file to
        // report.
        if (written.get()) memberPageNotice(self, qs("ส่งออก " + std::to_string(count) + " รายการแล้ว"));
      });
}

void AdminMembersPage::downloadSample() {
  QPointer<AdminMembersPage> self(this);
  services_.files.download("tamberlo-members-sample.csv", MemberCsv::sampleCsv())
      .onComplete([self](const Future<std::optional<std::string>>& written) {
        if (!self) return;
        if (written.hasError()) {
          memberPageNotice(self, qs("ดาวน์โหลดไม่สำเร็จ: " + failureMessage(written.exception())));
          return;
        }
        if (written.get()) memberPageNotice(self, "ดาวน์โหลดไฟล์ตัวอย่างแล้ว");
      });
}

void AdminMembersPage::showJoinQr() {
  const auto& session = services_.shared.sessionProvider.value();
  if (!session || !services_.joinUrl) return;
  std::string link;
  try {
    link = services_.joinUrl(session->storeId);
  } catch (const std::exception&) {
    // A shop on this device only has no sign-up page: nothing opens.
    return;
  }
  const std::vector<std::uint8_t> png = PromptPayQr::toPng(link, kJoinQrPng);
  showFormDialog<bool>(this, [link, png]() -> QWidget* {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* hint = posWrappedLabel("ให้ลูกค้าสแกนด้วยมือถือเพื่อสมัครเอง", 15, pos_colors::kInk);
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);
    QPixmap picture;
    picture.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG");
    auto* image = new QLabel;
    image->setObjectName("members_join_qr_image");
    image->setPixmap(picture.scaled(kJoinQrShown, kJoinQrShown, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    image->setFixedSize(kJoinQrShown, kJoinQrShown);
    layout->addWidget(image, 0, Qt::AlignHCenter);
    auto* linkText = posWrappedLabel(qs(link), 12, pos_colors::kSlate);
    linkText->setObjectName("members_join_qr_link");
    linkText->setAlignment(Qt::AlignCenter);
    linkText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(linkText);
    auto* copy = makePosButton(PosButtonKind::text, "คัดออกลิงก์");
    copy->setObjectName("members_join_qr_copy");
    // The handler holds its own copy of link, because it can run after showJoinQr() has returned.
    // With copy as the context, the connection ends with the button.
    QObject::connect(copy, &QPushButton::clicked, copy, [copy, link] {
      QApplication::clipboard()->setText(qs(link));
      memberPageNotice(copy, "คัดออกลิงก์แล้ว");
    });
    layout->addWidget(copy, 0, Qt::AlignHCenter);
    auto* frame = new PosDialogFrame("QR สมัครสมาชิกร้าน", scrollingDialogText(content));
    frame->setObjectName("members_join_qr_dialog");
    frame->addButton("ปิด");
    return frame;
  });
}

void AdminMembersPage::printMemberCard(const Member& member) {
  QPointer<AdminMembersPage> self(this);
  showFormDialog<bool>(this, []() -> QWidget* {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    content->setMinimumWidth(260);
    auto* frame = new PosDialogFrame("พิมพ์บัตรสมาชิก", content);
    frame->setObjectName("member_card_choice");
    const std::tuple<const char*, const char*, const char*, bool> options[] = {
        {"member_card_slip", "พิมพ์เครื่องปริ้นสลิป", "ใช้เครื่องพิมพ์สลิป USB/LAN ที่ตั้งค่าไว้ · 58/80 มม.", true},
        {"member_card_pdf", "พิมพ์บัตร / PDF", "เปิดหน้าต่างพิมพ์บัตรขนาด 85.6 × 54 มม.", false}};
    // Tiles rather than buttons: a phone's width wraps the subtitles.
    for (const auto& [name, title, subtitle, slip] : options) {
      // slip is copied into the lambda: the loop's name refers into options, which is gone by the
      // time a tile is tapped.
      auto* tile = new PosRecordTile({.title = PosRecordTile::titleText(title),
                                      .subtitle = PosRecordTile::subtitleText(subtitle),
                                      .onTap = [frame, slip = slip] { frame->close(slip); }});
      tile->setObjectName(name);
      layout->addWidget(tile);
    }
    return frame;
  }).onComplete([self, member](const Future<std::optional<bool>>& choice) {
    // Tests the optional and not the bool inside it: false is a real choice, the PDF card, and
    // only an empty answer means that none was made.
    if (!self || choice.hasError() || !choice.get()) return;
    self->printCardBy(member, *choice.get());
  });
}

// A member whose barcode is blank or only spaces is saved with the new one before printing starts.
// If the printing then fails, nothing here takes that barcode back.
void AdminMembersPage::printCardBy(const Member& member, bool slip) {
  const ShopSettings settings = memberSlipSettings(services_.shared);
  const Member card = member.withBarcode();
  if (trimWhitespace(member.barcode).empty()) upsertMember(till_, card);
  QPointer<AdminMembersPage> self(this);
  // Turns each way of failing into a failed future: a missing print function becomes a StateError,
  // and an exception thrown at once is caught and wrapped. The handler below then has one error
  // path for these and for failures that come later.
  Future<void> printed = [&] {
    try {
      if (slip && services_.printCardSlip) return services_.printCardSlip(card, settings);
      if (!slip && services_.previewCardPdf) return services_.previewCardPdf({card}, settings);
      return Future<void>::failed(StateError("ยังไม่ได้ตั้งค่าเครื่องพิมพ์"));
    } catch (...) {
      return Future<void>::error(std::current_exception());
    }
  }();
  printed.onComplete([self, slip](const Future<void>& done) {
    if (!self) return;
    if (done.hasError()) {
      memberPageNotice(self, qs("พิมพ์บัตรไม่สำเร็จ: " + failureMessage(done.exception())));
    } else if (slip) {
      memberPageNotice(self, "ส่งบัตรสมาชิกไปยังเครื่องพิมพ์สลิปแล้ว");
    }
  });
}

}  // namespace tamberlo
