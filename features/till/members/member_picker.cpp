/*
 * Shows a form that finds a shop member or registers a new one, and completes with that member or
 * with none. Published members flow into a list model, and each search edit recomputes which of
 * them are shown. Optionally a timer polls for a phone number typed by the customer, which either
 * picks a matching member or opens the register page prefilled. The close button, a row choice, a
 * registration and a matching reply all end in finish(), which pops the route with the result.
 * Asynchronous callbacks check a shared alive flag before touching the form.
 */
#include "features/till/members/member_picker.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <any>

#include "core/format/display_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/till/members/member_picker_list.hpp"
#include "features/till/members/member_picker_rules.hpp"
#include "features/till/parts/till_wrapped_label.hpp"
#include "platform/state/qt_subscription.hpp"
#include "platform/uuid/uuid.hpp"
#include "services/members/member_store.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/fields/focus_when_shown.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

// The wait before each tick; the next wait starts once the tick has run.
constexpr std::chrono::milliseconds kPollEvery{450};
constexpr int kBodyHeight = 520;

class MemberPickerForm : public QWidget {
 public:
  MemberPickerForm(const MemberPickerSources& sources, MemberPickerOptions options)
      : sources_(sources), options_(std::move(options)) {
    setObjectName("member_picker");
    // 520 high where the card has the room; a shorter card takes the list's
    // height, so the buttons below it stay on screen.
    setMaximumHeight(kBodyHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 16);
    stack_ = new QStackedLayout;
    outer->addLayout(stack_);
    // The order fixes the page numbers used by setCurrentIndex(): 0 is search, 1 is register.
    stack_->addWidget(buildSearch());
    stack_->addWidget(buildRegister());
    bindToLifetime(this, sources_.members.listen([this](const auto& members) { takeMembers(members); }));
    // Fills the list from the current value, without waiting for the next change.
    takeMembers(sources_.members.value());
    if (options_.listenCustomerDisplay) schedulePoll();
  }
  ~MemberPickerForm() override {
    *alive_ = false;
    poll_.cancel();
  }

  MemberPickerListModel& model() { return *model_; }

 private:
  QWidget* heading(const QString& title) {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(wrappedLabel(title, 18, 800), 1);
    auto* close = makePosIconButton(materialIcon("close", pos_colors::color(pos_colors::kSlate), 20), "ปิด", row);
    close->setObjectName("member_picker_close");
    connect(close, &QToolButton::clicked, this, [this] { finish({}); });
    box->addWidget(close);
    return row;
  }

  QWidget* buildSearch() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading("ค้นหาสมาชิก"));
    column->addWidget(wrappedLabel(
        options_.listenCustomerDisplay ? "ค้นจากชื่อ/เบอร์ หรือให้ลูกค้าพิมพ์เบอร์ที่จอลูกค้า" : "ค้นจากชื่อหรือเบอร์โทร แล้วเลือกสมาชิก", 13,
        400, pos_colors::kSlate));
    search_ = new QLineEdit;
    search_->setObjectName("member_picker_search");
    search_->setPlaceholderText("ชื่อ หรือ เบอร์โทร");
    search_->setMinimumHeight(44);
    // refreshList() uses empty_ and list_, which are created further down, so the field's text
    // must not be set before they exist.
    connect(search_, &QLineEdit::textChanged, this, [this] { refreshList(); });
    column->addWidget(search_);
    empty_ = wrappedLabel("", 13, 400, pos_colors::kSlate);
    empty_->setObjectName("member_picker_empty");
    // In the list's place while nothing is listed, at the top of it.
    column->addWidget(empty_, 1, Qt::AlignTop);
    list_ = new MemberPickerList(model_);
    // The row is a place in the filtered list, so memberAt() has to translate it while the same
    // rows are still set.
    connect(list_, &MemberPickerList::chosen, this, [this](int row) { finish(model_->memberAt(row)); });
    connect(list_, &MemberPickerList::pointsAsked, this, [this](int row) { openPoints(model_->memberAt(row).id); });
    column->addWidget(list_, 1);
    auto* registerMode = makePosButton(PosButtonKind::outlined, "สมัครสมาชิกใหม่");
    registerMode->setObjectName("member_picker_register_mode");
    registerMode->setMinimumHeight(44);
    connect(registerMode, &QPushButton::clicked, this, [this] { startRegistering(); });
    column->addWidget(registerMode);
    focusWhenShown(search_);
    return page;
  }

  QWidget* buildRegister() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading("สมัครสมาชิกใหม่"));
    caption_ = wrappedLabel("ใช้ชื่อและเบอร์โทรในการสมัคร", 13, 400, pos_colors::kSlate);
    caption_->setObjectName("member_picker_caption");
    column->addWidget(caption_);
    column->addWidget(wrappedLabel("ชื่อสมาชิก", 12, 600, pos_colors::kSlate));
    name_ = new QLineEdit;
    name_->setObjectName("member_picker_name");
    name_->setMinimumHeight(44);
    column->addWidget(name_);
    column->addWidget(wrappedLabel("เบอร์โทร", 12, 600, pos_colors::kSlate));
    phone_ = new QLineEdit;
    phone_->setObjectName("member_picker_phone");
    phone_->setMinimumHeight(44);
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Lets through digits, "+", "-" and spaces; spaces are taken out on saving, the signs are
    // kept.
    phone_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9+\\- ]*"), phone_));
    connect(name_, &QLineEdit::returnPressed, phone_, [this] { phone_->setFocus(); });
    column->addWidget(phone_);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    auto* back = makePosButton(PosButtonKind::outlined, "ย้อนกลับ");
    connect(back, &QPushButton::clicked, this, [this] { stack_->setCurrentIndex(0); });
    auto* save = makePosButton(PosButtonKind::filled, "บันทึกและเลือก");
    save->setObjectName("member_picker_save");
    connect(save, &QPushButton::clicked, this, [this] { registerMember(); });
    for (QPushButton* button : {back, save}) button->setMinimumHeight(48);
    buttons->addWidget(back, 1);
    buttons->addWidget(save, 2);
    column->addLayout(buttons);
    return page;
  }

  // setMembers() also clears the model's rows, so without the refresh the list would stay empty.
  // The current search text is applied again to the new members.
  void takeMembers(const std::vector<Member>& members) {
    model_->setMembers(members);
    refreshList();
  }

  // Only the places move with a keystroke; the rows paint what is visible.
  void refreshList() {
    // The indexes are places in model_->members() and hold only for that very list.
    model_->setRows(member_picker::filteredIndexes(model_->members(), search_->text().toStdString()));
    const bool none = model_->rowCount() == 0;
    // Tells a shop without members apart from a search without matches.
    empty_->setText(model_->members().empty() ? "ยังไม่มีสมาชิก — กดสมัครด้านล่าง" : "ไม่พบสมาชิกที่ตรงกับคำค้น");
    empty_->setVisible(none);
    list_->setVisible(!none);
  }

  // The picker stays open under the points page.
  void openPoints(const std::string& memberId) {
    // Without a pointsSheet the row's button does nothing. The returned future is not awaited.
    if (options_.pointsSheet) options_.pointsSheet(this, memberId);
  }

  // Carries the search text over to the fitting field: "081-234" goes to the phone, "Ann" to the
  // name. An empty search leaves both fields as they are.
  void startRegistering() {
    const std::string text = trimWhitespace(search_->text().toStdString());
    if (!text.empty()) (member_picker::looksLikePhone(text) ? phone_ : name_)->setText(qs(text));
    stack_->setCurrentIndex(1);
    focusWhenShown(name_);
  }

  void registerMember() {
    const auto& session = sources_.session.value();
    // A member needs a shop id, so nothing is registered without a session.
    if (!session) return;
    const std::string name = trimWhitespace(name_->text().toStdString());
    // "081 234-5678" becomes "081234-5678": whitespace goes, hyphens stay. The duplicate check
    // below compares this exact text.
    const std::string phone = member_picker::registeredPhone(phone_->text().toStdString());
    if (name.empty() || phone.empty()) {
      PosNotice::of(this)->showSnackBar({.text = "ใส่ชื่อและเบอร์โทรให้ครบ"});
      return;
    }
    // Further clicks are ignored while the store is still being read, so one form does not
    // register the member twice.
    if (registering_) return;
    registering_ = true;
    // The stored members are read first, so a phone registered before is found.
    MemberStore& store = sources_.store;
    // The shop id, name and phone are captured at the click, so edits or a session change during
    // the read do not alter what is saved.
    store.hydrate().then([this, alive = alive_, &store, name, phone, storeId = session->storeId] {
      if (!*alive) return;
      registering_ = false;
      std::optional<Member> existing = member_picker::withPhone(sources_.members.value(), phone);
      // The published list of a large shop may still be on its way.
      if (!existing) existing = member_picker::withPhone(store.forStore(storeId), phone);
      // The stored member is chosen unchanged; the name typed here is dropped.
      if (existing) return finish(*existing);
      Member member;
      // The first eight characters of a UUID's text are its first group of hex digits, so the id
      // has the form "m_1a2b3c4d".
      member.id = "m_" + newUuidV4().substr(0, 8);
      member.storeId = storeId;
      member.phone = phone;
      member.name = name;
      member.cloudSynced = true;
      member.createdAt = sources_.clock.now();
      // Completes with the member that upsert returns, which may differ from the one built here.
      finish(sources_.upsert(member));
    });
  }

  // A tick while a poll still waits is skipped, so a reply is taken once.
  void schedulePoll() {
    poll_ = sources_.scheduler.after(kPollEvery, [this, alive = alive_] {
      if (!*alive) return;
      // polling_ stays set from the request until its reply, and the timer is armed again either
      // way.
      if (!polling_) pollCustomerPhone();
      schedulePoll();
    });
  }

  void pollCustomerPhone() {
    // Set before the request is made, so a reply that is already complete can clear it again.
    polling_ = true;
    auto alive = alive_;
    Future<std::optional<std::string>> reply =
        options_.phoneReplies ? options_.phoneReplies() : sources_.displayPhoneReply();
    reply.then([this, alive](const std::optional<std::string>& phone) {
      if (!*alive) return;
      polling_ = false;
      // No value means there is no number to take yet; a later tick asks again.
      if (phone) takePhoneReply(*phone);
    });
  }

  // A match closes the picker at once, with no tap at the till. Otherwise the number is put in the
  // phone field and only the name is left to type.
  void takePhoneReply(const std::string& reply) {
    if (auto member = member_picker::forPhoneReply(sources_.members.value(), reply)) return finish(*member);
    phone_->setText(qs(reply));
    caption_->setText(qs("ลูกค้าพิมพ์เบอร์ " + reply + " จากจอลูกค้า — กรอกชื่อแล้วบันทึก"));
    stack_->setCurrentIndex(1);
    focusWhenShown(name_);
  }

  void finish(std::optional<Member> member) {
    poll_.cancel();
    PosNavigator* navigator = PosNavigator::of(this);
    // Pops only while this form's own route is on top, so a call made under the points page, or
    // after the form was popped, cannot close another page.
    if (!navigator || navigator->top() != PosNavigator::routeOf(this)) return;
    // An empty std::any stands for no member.
    navigator->pop(member ? std::any(*member) : std::any());
  }

  // The copy still holds references, so the session, members, store, clock and scheduler must
  // outlive the form.
  MemberPickerSources sources_;
  MemberPickerOptions options_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool registering_ = false;
  bool polling_ = false;
  TimerHandle poll_;
  // Created by its initializer, before the constructor body, because buildSearch() hands it to the
  // list. The widgets below stay null until the two build methods run.
  MemberPickerListModel* model_ = new MemberPickerListModel(this);
  QStackedLayout* stack_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLabel* empty_ = nullptr;
  MemberPickerList* list_ = nullptr;
  QLabel* caption_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* phone_ = nullptr;
};

}  // namespace

Future<std::optional<Member>> openMemberPicker(QWidget* context, const MemberPickerSources& sources,
                                               MemberPickerOptions options) {
  // The type argument must match what finish() puts into the std::any, a Member.
  return pushPosForm<Member>(context, "สมาชิก", new MemberPickerForm(sources, std::move(options)));
}

}  // namespace tamberlo
