/*
 * Builds Qt's own file dialog with Thai wording, which comes from two sources. Labels with a
 * setter are set on each dialog; the remaining words come from a translator installed once for the
 * whole application. The translator has to be in place before a dialog is constructed, so
 * makeThaiFileDialog installs it first. It returns the dialog unopened, leaving the file mode,
 * opening and deletion to the caller.
 */
#include "ui/system/thai_file_dialog.hpp"

#include <QApplication>
#include <QDir>
#include <QTranslator>
#include <cstring>

namespace tamberlo {
namespace {

// One entry of the lookup table. Context and English text must both equal what Qt passes to the
// translator, including "&" marks, line breaks and "%1" places.
struct ThaiFileDialogWord {
  const char* context;
  const char* english;
  const char* thai;
};

// Qt's own words in its file dialog (tooltips, list headings, menus, the
// question before replacing a file) that no label setter reaches.
constexpr ThaiFileDialogWord kThaiFileDialogWords[] = {
    {"QFileDialog", "Back", "ย้อนกลับ"},
    {"QFileDialog", "Forward", "ไปข้างหน้า"},
    {"QFileDialog", "Parent Directory", "ขึ้นไปโฟลเดอร์ก่อนหน้า"},
    {"QFileDialog", "Create New Folder", "สร้างโฟลเดอร์ใหม่"},
    {"QFileDialog", "List View", "แสดงเป็นรายการ"},
    {"QFileDialog", "Detail View", "แสดงรายละเอียด"},
    {"QFileDialog", "&New Folder", "สร้างโฟลเดอร์ใหม่"},
    {"QFileDialog", "New Folder", "โฟลเดอร์ใหม่"},
    {"QFileDialog", "&Rename", "เปลี่ยนชื่อ"},
    {"QFileDialog", "&Delete", "ลบ"},
    {"QFileDialog", "Delete", "ลบ"},
    {"QFileDialog", "Show &hidden files", "แสดงไฟล์ที่ซ่อนไว้"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "ต้องการลบ '%1' ใช่หรือไม่"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "มีไฟล์ %1 อยู่แล้ว\nต้องการบันทึกทับไฟล์เดิมหรือไม่"},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     "ไม่พบไฟล์ %1\nกรุณาตรวจชื่อไฟล์อีกครั้ง"},
    {"QFileDialog", "Recent Places", "ที่ใช้ล่าสุด"},
    {"QFileSystemModel", "Name", "ชื่อ"},
    {"QFileSystemModel", "Size", "ขนาด"},
    {"QFileSystemModel", "Type", "ชนิด"},
    {"QFileSystemModel", "Date Modified", "วันที่แก้ไข"},
    {"QFileSystemModel", "Computer", "คอมพิวเตอร์"},
    {"QFileSystemModel", "My Computer", "คอมพิวเตอร์"},
    {"QAbstractFileIconProvider", "Folder", "โฟลเดอร์"},
    {"QAbstractFileIconProvider", "Drive", "ไดรฟ์"},
    {"QPlatformTheme", "&Yes", "ใช่"},
    {"QPlatformTheme", "&No", "ไม่ใช่"},
};

// Serves translations from the table above instead of a loaded .qm file. Being application-wide,
// it also affects other widgets that use the same context and words, such as Yes and No buttons.
class ThaiFileDialogTranslator : public QTranslator {
 public:
  using QTranslator::QTranslator;
  // A translator without a loaded file counts as empty by default, and Qt announces no language
  // change for an empty one.
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* sourceText, const char*, int) const override {
    for (const ThaiFileDialogWord& word : kThaiFileDialogWords) {
      // An exact match, which is why "&Delete" and "Delete" have separate entries.
      if (std::strcmp(word.context, context) == 0 && std::strcmp(word.english, sourceText) == 0) return word.thai;
    }
    // A null string means not found, so Qt tries other translators and then keeps its source text.
    return {};
  }
};

// Once per run, before the first dialog builds its words. Installing posts a
// language change to every widget; it is delivered here, so that it cannot
// reach the new dialog later and put back Qt's English labels.
void installThaiFileDialogWords() {
  // The static's initialiser runs once, on the first call; later calls pass straight through. It
  // needs a running application, which owns the translator.
  static const bool installed = [] {
    QCoreApplication::installTranslator(new ThaiFileDialogTranslator(qApp));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    return true;
  }();
  (void)installed;
}

void labelInThai(QFileDialog* dialog, QFileDialog::AcceptMode mode) {
  dialog->setLabelText(QFileDialog::LookIn, "ค้นหาใน");
  dialog->setLabelText(QFileDialog::FileName, "ชื่อไฟล์");
  dialog->setLabelText(QFileDialog::FileType, "ชนิดไฟล์");
  // The button's word depends on the mode, so this must get the same mode the dialog was given.
  dialog->setLabelText(QFileDialog::Accept, mode == QFileDialog::AcceptSave ? "บันทึก" : "เปิด");
  dialog->setLabelText(QFileDialog::Reject, "ยกเลิก");
}

}  // namespace

QFileDialog* makeThaiFileDialog(QWidget* parent, const QString& title, const QString& folder, const QString& start,
                                const QString& filter, QFileDialog::AcceptMode mode) {
  installThaiFileDialogWords();
  // Creates missing parent folders as well, and does nothing when the folder is already there.
  QDir().mkpath(folder);
  auto* dialog = new QFileDialog(parent, title);
  // Set before the other properties, as they would otherwise go to the system's dialog where there
  // is one.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(mode);
  dialog->setNameFilter(filter);
  dialog->setDirectory(folder);
  // After setDirectory, so the bare name is taken within that folder. The file need not exist; its
  // name then simply fills the name field.
  if (!start.isEmpty()) dialog->selectFile(start);
  // Last, because choosing the accept mode sets up the Open or Save button again.
  labelInThai(dialog, mode);
  return dialog;
}

}  // namespace tamberlo
