/*
 * Runs the real Qt file dialogs inside the test process and checks saving, opening and picture
 * picking from the call to the bytes on disk. A call gives back a future and shows its dialog,
 * then the test finds that dialog among the top-level widgets, types a path, accepts or rejects
 * it, and waits for the future. A cancel ends the future with an empty answer and a failure ends
 * it with an error. The files live in a temporary folder that belongs to each test.
 */
#include "ui/system/qt_file_dialogs.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/shell_errors.hpp"
#include "services/catalog/csv/member_csv.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/system/file_dialog_image_picker.hpp"

namespace tamberlo {
namespace {

using testing::WidgetHarness;

// The file dialog the call opened, as a user sees it.
QFileDialog* shownFileDialog(WidgetHarness& harness) {
  // The dialog is not expected to be up when the call returns, so the loop runs first.
  harness.settle();
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    // A closed dialog may still be among the top-level widgets, so hidden ones are passed over.
    if (dialog != nullptr && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// Types the path into the dialog's name field, as a user would.
void typeFileName(QFileDialog* dialog, const std::filesystem::path& path) {
  // This is the object name Qt gives the field in its own dialog. A native dialog would have no
  // such child.
  auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(field, nullptr);
  // UTF-16 carries Thai file names across without depending on the locale's narrow encoding.
  field->setText(QString::fromStdU16String(path.u16string()));
}

// As the dialog's own button does; QFileDialog keeps its override protected.
void acceptDialog(QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); }

std::string savedFileBytes(const std::filesystem::path& path) {
  // Binary mode keeps CRLF and the byte-order mark as they are on disk, which the byte comparisons
  // need.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The order of a directory listing is unspecified, so the tests compare it just with an empty
// folder or a single entry.
std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

// Points HOME at a folder for one test, so the user's documents folder is
// one the test owns; the old value comes back after.
class ScopedHome {
 public:
  // The old value is read in the initialiser, before the body overwrites it.
  explicit ScopedHome(const std::filesystem::path& home) : before_(qgetenv("HOME")) {
    qputenv("HOME", QByteArray::fromStdString(home.string()));
  }
  ~ScopedHome() { qputenv("HOME", before_); }
  // A copy would put the old value back a second time, at the end of its own life.
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;

 private:
  QByteArray before_;
};

// Every label, button, tooltip and list heading of the dialog a user can read
// that holds a Latin letter: Qt's own English words.
std::vector<std::string> englishWordsOf(QFileDialog* dialog) {
  // Static, so the pattern is compiled once and shared by the calls.
  static const QRegularExpression latin("[A-Za-z]");
  std::vector<std::string> english;
  for (QTreeView* list : dialog->findChildren<QTreeView*>()) {
    if (!list->isVisible()) continue;
    // Column headings are not widgets of their own. They are read from the list's model.
    for (int column = 0; column < list->model()->columnCount(); ++column) {
      const QString heading = list->model()->headerData(column, Qt::Horizontal).toString();
      if (heading.contains(latin)) english.push_back(heading.toStdString());
    }
  }
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    if (label->isVisible() && label->text().contains(latin)) english.push_back(label->text().toStdString());
  }
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
    if (!button->isVisible()) continue;
    if (button->text().contains(latin)) english.push_back(button->text().toStdString());
    // Text and tooltip are checked apart, as an icon button may have an empty text and still show
    // an English tooltip.
    if (button->toolTip().contains(latin)) english.push_back(button->toolTip().toStdString());
  }
  return english;
}

// The members are built in this order because the dialogs take the scheduler from the harness and
// the path from the folder. They are destroyed in reverse, so both outlive the dialogs.
class QtFileDialogsTest : public ::testing::Test {
 protected:
  WidgetHarness harness{QSize(1280, 720)};
  TempFolder documents;
  QtFileDialogs dialogs{harness.scheduler(), QString::fromStdString(documents.path().string()),
                        [this] { return &harness.window(); }};
};

TEST_F(QtFileDialogsTest, AThaiCsvIsSavedByteForByteAndReadsBack) {
  // Holds what a careless write would change: a byte-order mark, a CRLF and Thai text in several
  // bytes a letter, with no line end after the last row.
  const std::string csv = "\xEF\xBB\xBF" + MemberCsv::exportMembers({}) + "\r\nสมชาย ใจดี,0812345678,120";
  auto saved = downloadTextFile(dialogs, "สมาชิก 2026/12.csv", csv);
  QFileDialog* dialog = shownFileDialog(harness);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  ASSERT_EQ(dialog->selectedFiles().size(), 1);
  const std::filesystem::path offered = std::filesystem::path(dialog->selectedFiles().first().toStdU16String());
  EXPECT_EQ(offered.parent_path(), documents.path()) << "suggested in the documents folder";
  // The slash in "2026/12" becomes a dash. Left in, it would point to a file 12.csv inside another
  // folder.
  EXPECT_EQ(offered.filename().string(), "สมาชิก 2026-12.csv") << "a separator in the name is no folder";
  EXPECT_TRUE(dialog->nameFilters().first().contains("*.csv"));

  // The user picks another name than the one offered, so the answer has to come from the dialog.
  const std::filesystem::path chosen = documents.path() / "ส่งออก.csv";
  typeFileName(dialog, chosen);
  acceptDialog(dialog);
  harness.waitFor(saved);
  ASSERT_TRUE(saved.isDone());
  ASSERT_FALSE(saved.hasError());
  // The future gives the path that was written, as text.
  EXPECT_EQ(saved.get(), chosen.string());
  EXPECT_EQ(savedFileBytes(chosen), csv) << "the byte-order mark and CRLF stay as given";
  EXPECT_EQ(folderEntries(documents.path()), std::vector<std::string>{"ส่งออก.csv"}) << "no temporary file is left";

  // The same file is opened again through the other call, so the round trip ends where it began.
  auto picked = pickTextFile(dialogs);
  dialog = shownFileDialog(harness);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
  typeFileName(dialog, chosen);
  acceptDialog(dialog);
  harness.waitFor(picked);
  ASSERT_TRUE(picked.isDone());
  ASSERT_TRUE(picked.get());
  // The byte-order mark is still in the picked text. The parser below copes with it and with the
  // heading line, and gives the one member row.
  EXPECT_EQ(*picked.get(), csv);
  EXPECT_EQ(MemberCsv::parse(*picked.get()), (std::vector<MemberCsvRow>{{"สมชาย ใจดี", "0812345678", 120}}));
}

// A picked file is read and checked on a worker: the turn that takes the
// dialog's answer ends at once, whatever the file's size, and the text or
// the refusal of a file that is not UTF-8 comes in a later turn.
TEST_F(QtFileDialogsTest, APickedTextIsReadAndCheckedOffTheLoop) {
  // The text is grown to 8 MB so that reading and checking it on the loop would take noticeable
  // time.
  std::string products = "\xEF\xBB\xBFชื่อ,บาร์โค้ด,ราคา\r\n";
  while (products.size() < 8'000'000) products += "น้ำดื่มตราช้าง 600 มล.,8850999220017,7\r\n";
  // A null refusal marks the case that must succeed. The other file is the same text with bytes at
  // its very end that are not UTF-8, as 0xA1 cannot begin a character, so the check has to go
  // through the whole file to find them.
  const struct {
    const char* name;
    std::string bytes;
    const char* refusal;
  } cases[] = {
      {"สินค้า.csv", products, nullptr},
      {"old.csv", products + "\xA1\xCA\xE8\xCD,7\r\n", kPickedFileNotUtf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = documents.path() / c.name;
    std::ofstream(file, std::ios::binary) << c.bytes;
    auto picked = pickTextFile(dialogs);
    QFileDialog* dialog = shownFileDialog(harness);
    ASSERT_NE(dialog, nullptr);
    typeFileName(dialog, file);
    acceptDialog(dialog);
    // No event has been processed since the accept, so a finished future here would mean the work
    // was done inside that call.
    EXPECT_FALSE(picked.isDone()) << "the loop neither read nor checked the file";
    harness.waitFor(picked);
    ASSERT_TRUE(picked.isDone());
    if (c.refusal != nullptr) {
      ASSERT_TRUE(picked.hasError());
      // The error is kept in the future and thrown again by get().
      try {
        picked.get();
      } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), c.refusal);
      }
    } else {
      ASSERT_FALSE(picked.hasError());
      // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts on a failure, and
      // each is 8 MB long.
      EXPECT_TRUE(*picked.get() == c.bytes);
    }
  }
}

TEST_F(QtFileDialogsTest, EveryDialogSpeaksThaiAndOpensInTheUsersFolderForItsFiles) {
  // Set before the picker is made, so that its pictures folder is looked up below the test's
  // folder.
  ScopedHome home(documents.path());
  const std::filesystem::path folder = documents.path() / "Documents";
  const std::filesystem::path pictures = documents.path() / "Pictures";
  // The check keeps the later one honest: the folder seen there must have been made by opening the
  // dialog.
  ASSERT_FALSE(std::filesystem::exists(folder)) << "a profile without the folder yet";
  QtFileDialogs overDocuments{harness.scheduler(), QString::fromStdU16String(folder.u16string()),
                              [this] { return &harness.window(); }};
  FileDialogImagePicker picker(&harness.window());
  // Each opening is stored as a function and called inside the loop, so that one dialog is up at a
  // time. The futures are dropped because this test looks at the dialogs and not at their answers.
  const struct {
    const char* name;
    std::function<void()> open;
    const char* accept;
    const char* filter;
    const char* offered;  // the name in the name field
    std::filesystem::path folder;
  } cases[] = {
      {"save", [&] { downloadTextFile(overDocuments, "ยอดขาย มีนาคม.csv", "a,b"); }, "บันทึก", "ไฟล์ CSV (*.csv)",
       "ยอดขาย มีนาคม.csv", folder},
      {"open", [&] { pickTextFile(overDocuments); }, "เปิด", "ไฟล์ CSV (*.csv *.txt)", "", folder},
      {"picture", [&] { picker.pickImage(ImageSource::gallery, {}); }, "เปิด",
       "รูปภาพ (*.jpg *.jpeg *.png *.webp *.bmp *.gif)", "", pictures},
  };
  for (const auto& c : cases) {
    c.open();
    QFileDialog* dialog = shownFileDialog(harness);
    ASSERT_NE(dialog, nullptr) << c.name;
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog))
        << c.name << ": the system's cannot be relabelled";
    EXPECT_EQ(dialog->labelText(QFileDialog::LookIn), "ค้นหาใน") << c.name;
    EXPECT_EQ(dialog->labelText(QFileDialog::FileName), "ชื่อไฟล์") << c.name;
    EXPECT_EQ(dialog->labelText(QFileDialog::FileType), "ชนิดไฟล์") << c.name;
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), c.accept) << c.name;
    EXPECT_EQ(dialog->labelText(QFileDialog::Reject), "ยกเลิก") << c.name;
    // File patterns such as *.csv hold Latin letters too, but they sit in the type box, which the
    // helper does not read. An empty list therefore means that the labels, buttons, tooltips and
    // headings are free of English.
    EXPECT_EQ(englishWordsOf(dialog), std::vector<std::string>()) << c.name;
    EXPECT_EQ(dialog->nameFilters(), QStringList{c.filter}) << c.name;
    EXPECT_EQ(std::filesystem::path(dialog->directory().absolutePath().toStdU16String()), c.folder) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(c.folder)) << c.name << ": the missing folder is made";
    // A save offers its suggested name, while the two open dialogs start with an empty field.
    EXPECT_EQ(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), c.offered) << c.name;
    // Closed and settled before the next case, or the search could find this dialog again.
    dialog->reject();
    harness.settle();
  }
}

// Accepts the dialog over an existing file and answers the question that
// follows with `answer`; gives the question's text.
std::string acceptOverExisting(QFileDialog* dialog, QMessageBox::StandardButton answer) {
  std::string asked;
  // Armed before the accept because the question runs an event loop of its own inside that call.
  // The timer fires in there, and a line placed after the accept would not run until the box had
  // been answered.
  QTimer::singleShot(0, dialog, [&asked, answer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // When no question is up, nothing is clicked and the text stays empty.
    if (box == nullptr) return;
    // The texts are read before the click, which closes the box.
    asked = (box->text() + "|" + box->button(QMessageBox::Yes)->text() + "|" + box->button(QMessageBox::No)->text())
                .toStdString();
    box->button(answer)->click();
  });
  acceptDialog(dialog);
  return asked;
}

TEST_F(QtFileDialogsTest, SavingOverAFileAsksInThaiAndANoKeepsTheFile) {
  const std::filesystem::path existing = documents.path() / "ส่งออก.csv";
  std::ofstream(existing) << "old";
  auto saved = downloadTextFile(dialogs, "ส่งออก.csv", "new");
  QFileDialog* dialog = shownFileDialog(harness);
  ASSERT_NE(dialog, nullptr);
  // One comparison covers the question and the words on both buttons, joined by bars.
  EXPECT_EQ(acceptOverExisting(dialog, QMessageBox::No), "มีไฟล์ ส่งออก.csv อยู่แล้ว\nต้องการบันทึกทับไฟล์เดิมหรือไม่|ใช่|ไม่ใช่");
  harness.settle();
  EXPECT_FALSE(saved.isDone()) << "the dialog stays open for another name";
  // The refusal has not touched the old content.
  EXPECT_EQ(savedFileBytes(existing), "old");
  // The name is still in the field, so accepting again brings up the same question, this time
  // answered with yes.
  acceptOverExisting(dialog, QMessageBox::Yes);
  harness.waitFor(saved);
  ASSERT_TRUE(saved.isDone());
  EXPECT_EQ(savedFileBytes(existing), "new");
}

TEST_F(QtFileDialogsTest, ACancelAnswersNoneAndWritesNothing) {
  auto saved = downloadTextFile(dialogs, "products.csv", "a,b");
  QFileDialog* dialog = shownFileDialog(harness);
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  harness.waitFor(saved);
  ASSERT_TRUE(saved.isDone());
  // A cancelled save is a finished future with no path in it, not an error.
  EXPECT_EQ(saved.get(), std::nullopt);
  EXPECT_TRUE(folderEntries(documents.path()).empty());

  auto picked = pickTextFile(dialogs);
  dialog = shownFileDialog(harness);
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  harness.waitFor(picked);
  // A cancelled open gives a null pointer, which keeps it apart from an empty file.
  EXPECT_EQ(picked.get(), nullptr);
  EXPECT_EQ(shownFileDialog(harness), nullptr) << "the dialog is gone";
}

TEST_F(QtFileDialogsTest, AFailedWriteFailsWithAThaiMessage) {
  // A plain file stands where the path below needs a folder, so the write cannot succeed whatever
  // rights the test runs with.
  std::ofstream(documents.path() / "not-a-folder") << "x";
  auto saved = dialogs.saveFile({.title = "บันทึก", .suggestedName = "report.pdf", .bytes = "%PDF-1.4"});
  QFileDialog* dialog = shownFileDialog(harness);
  ASSERT_NE(dialog, nullptr);
  typeFileName(dialog, documents.path() / "not-a-folder" / "report.pdf");
  acceptDialog(dialog);
  harness.waitFor(saved);
  // The failure is held by the future instead of being thrown from the call that opened the
  // dialog.
  ASSERT_TRUE(saved.hasError());
  try {
    saved.get();
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), QtFileDialogs::kWriteFailed);
  }
}

TEST_F(QtFileDialogsTest, TheGalleryPickerAnswersThePickedPictureOrNone) {
  QImage image(12, 8, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  const std::filesystem::path picture = documents.path() / "โลโก้.png";
  ASSERT_TRUE(image.save(QString::fromStdU16String(picture.u16string()), "PNG"));
  // The encoded bytes are read back from the disk, since they depend on the PNG writer. The picker
  // has to return exactly these, without decoding and encoding the picture again.
  const std::string png = savedFileBytes(picture);

  FileDialogImagePicker picker(&harness.window());
  auto picked = picker.pickImage(ImageSource::gallery, {});
  QFileDialog* dialog = shownFileDialog(harness);
  ASSERT_NE(dialog, nullptr);
  typeFileName(dialog, picture);
  acceptDialog(dialog);
  harness.waitFor(picked);
  ASSERT_TRUE(picked.isDone());
  ASSERT_TRUE(picked.get().has_value());
  // The answer is a container of bytes, so it is copied into a string to compare it with the file.
  EXPECT_EQ(std::string(picked.get()->begin(), picked.get()->end()), png);

  auto cancelled = picker.pickImage(ImageSource::gallery, {});
  dialog = shownFileDialog(harness);
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  harness.waitFor(cancelled);
  // A cancel gives an empty optional, as it does for a save.
  EXPECT_EQ(cancelled.get(), std::nullopt);
}

}  // namespace
}  // namespace tamberlo
