#include "ui/system/qt_file_dialogs.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <filesystem>
#include <fstream>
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
  harness.settle();
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    if (dialog != nullptr && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// Types the path into the dialog's name field, as a user would.
void typeFileName(QFileDialog* dialog, const std::filesystem::path& path) {
  auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(field, nullptr);
  field->setText(QString::fromStdU16String(path.u16string()));
}

// As the dialog's own button does; QFileDialog keeps its override protected.
void acceptDialog(QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); }

std::string savedFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

class QtFileDialogsTest : public ::testing::Test {
 protected:
  WidgetHarness harness{QSize(1280, 720)};
  TempFolder documents;
  QtFileDialogs dialogs{harness.scheduler(), QString::fromStdString(documents.path().string()),
                        [this] { return &harness.window(); }};
};

TEST_F(QtFileDialogsTest, AThaiCsvIsSavedByteForByteAndReadsBack) {
  const std::string csv = "\xEF\xBB\xBF" + MemberCsv::exportMembers({}) + "\r\nสมชาย ใจดี,0812345678,120";
  auto saved = downloadTextFile(dialogs, "สมาชิก 2026/12.csv", csv);
  QFileDialog* dialog = shownFileDialog(harness);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  ASSERT_EQ(dialog->selectedFiles().size(), 1);
  const std::filesystem::path offered = std::filesystem::path(dialog->selectedFiles().first().toStdU16String());
  EXPECT_EQ(offered.parent_path(), documents.path()) << "suggested in the documents folder";
  EXPECT_EQ(offered.filename().string(), "สมาชิก 2026-12.csv") << "a separator in the name is no folder";
  EXPECT_TRUE(dialog->nameFilters().first().contains("*.csv"));

  const std::filesystem::path chosen = documents.path() / "ส่งออก.csv";
  typeFileName(dialog, chosen);
  acceptDialog(dialog);
  harness.waitFor(saved);
  ASSERT_TRUE(saved.isDone());
  ASSERT_FALSE(saved.hasError());
  EXPECT_EQ(saved.get(), chosen.string());
  EXPECT_EQ(savedFileBytes(chosen), csv) << "the byte-order mark and CRLF stay as given";
  EXPECT_EQ(folderEntries(documents.path()), std::vector<std::string>{"ส่งออก.csv"}) << "no temporary file is left";

  auto picked = pickTextFile(dialogs);
  dialog = shownFileDialog(harness);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
  typeFileName(dialog, chosen);
  acceptDialog(dialog);
  harness.waitFor(picked);
  ASSERT_TRUE(picked.isDone());
  EXPECT_EQ(picked.get(), csv);
  EXPECT_EQ(MemberCsv::parse(*picked.get()), (std::vector<MemberCsvRow>{{"สมชาย ใจดี", "0812345678", 120}}));
}

TEST_F(QtFileDialogsTest, ACancelAnswersNoneAndWritesNothing) {
  auto saved = downloadTextFile(dialogs, "products.csv", "a,b");
  QFileDialog* dialog = shownFileDialog(harness);
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  harness.waitFor(saved);
  ASSERT_TRUE(saved.isDone());
  EXPECT_EQ(saved.get(), std::nullopt);
  EXPECT_TRUE(folderEntries(documents.path()).empty());

  auto picked = pickTextFile(dialogs);
  dialog = shownFileDialog(harness);
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  harness.waitFor(picked);
  EXPECT_EQ(picked.get(), std::nullopt);
  EXPECT_EQ(shownFileDialog(harness), nullptr) << "the dialog is gone";
}

TEST_F(QtFileDialogsTest, AFailedWriteFailsWithAThaiMessage) {
  std::ofstream(documents.path() / "not-a-folder") << "x";
  auto saved = dialogs.saveFile({.title = "บันทึก", .suggestedName = "report.pdf", .bytes = "%PDF-1.4"});
  QFileDialog* dialog = shownFileDialog(harness);
  ASSERT_NE(dialog, nullptr);
  typeFileName(dialog, documents.path() / "not-a-folder" / "report.pdf");
  acceptDialog(dialog);
  harness.waitFor(saved);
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
  EXPECT_EQ(std::string(picked.get()->begin(), picked.get()->end()), png);

  auto cancelled = picker.pickImage(ImageSource::gallery, {});
  dialog = shownFileDialog(harness);
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  harness.waitFor(cancelled);
  EXPECT_EQ(cancelled.get(), std::nullopt);
}

}  // namespace
}  // namespace tamberlo
