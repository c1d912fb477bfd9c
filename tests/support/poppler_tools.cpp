/*
 * Each PDF reader here writes the bytes to a temporary folder of its own, runs one poppler command
 * on that file and takes the result from the printed text or, for a rendered page, from the
 * picture left in the folder. A command that prints nothing gives an empty result, not an error.
 * The rest compares pictures with golden files, keeps output for review, and counts Thai text
 * after bringing both sides to one spelling.
 */
#include "tests/support/poppler_tools.hpp"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

namespace tamberlo::testing {
namespace {

// Owns the folder, which is deleted with this object, so it has to live until the command has run
// and its output files are read.
struct PdfOnDisk {
  explicit PdfOnDisk(const std::vector<std::uint8_t>& pdf) {
    // The folder member is already constructed when this body runs, so path() is usable here.
    QFile file(path());
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char*>(pdf.data()), static_cast<qint64>(pdf.size()));
  }
  QString path() const { return folder.filePath("document.pdf"); }
  QTemporaryDir folder;
};

QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // Waits up to 60 seconds. A program that cannot start leaves the output empty, and callers then
  // return 0 pages, no sizes or no names.
  process.waitForFinished(60000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

PdfInfo pdfInfo(const std::vector<std::uint8_t>& pdf) {
  const PdfOnDisk file(pdf);
  const QString out = run("pdfinfo", {file.path()});
  PdfInfo info;
  const auto pages = QRegularExpression(R"(Pages:\s+(\d+))").match(out);
  if (pages.hasMatch()) info.pages = pages.captured(1).toInt();
  const auto size = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(out);
  if (size.hasMatch()) info.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
  return info;
}

std::vector<QSizeF> pdfPageSizes(const std::vector<std::uint8_t>& pdf) {
  const PdfOnDisk file(pdf);
  // pdfinfo prints a size line for each page only when given a range. It cuts the end down to the
  // real page count, so 100000 means up to the last page.
  const QString out = run("pdfinfo", {"-f", "1", "-l", "100000", file.path()});
  std::vector<QSizeF> sizes;
  // "Page    2 size: 595.28 x 841.89 pts" gives QSizeF(595.28, 841.89). The page number is
  // required, so the plain "Page size:" form does not match.
  auto matches = QRegularExpression(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)").globalMatch(out);
  while (matches.hasNext()) {
    const auto match = matches.next();
    sizes.emplace_back(match.captured(1).toDouble(), match.captured(2).toDouble());
  }
  return sizes;
}

std::string pdfText(const std::vector<std::uint8_t>& pdf, int page) {
  const PdfOnDisk file(pdf);
  QStringList arguments{"-raw", "-enc", "UTF-8"};
  if (page > 0) arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
  // The closing "-" sends the text to standard output, which is where run() reads it.
  arguments << file.path() << "-";
  return run("pdftotext", arguments).toStdString();
}

std::vector<std::string> pdfFonts(const std::vector<std::uint8_t>& pdf) {
  const PdfOnDisk file(pdf);
  const QStringList lines = run("pdffonts", {file.path()}).split('\n', Qt::SkipEmptyParts);
  std::vector<std::string> names;
  // The first two lines are the column titles and the dashes beneath them.
  for (qsizetype i = 2; i < lines.size(); ++i) {
    QString name = lines[i].section(' ', 0, 0, QString::SectionSkipEmpty);
    // "ABCDEF+Sarabun" becomes "Sarabun", so a name stays the same whatever subset tag was given.
    name.remove(QRegularExpression("^[A-Z]{6}\\+"));
    names.push_back(name.toStdString());
  }
  return names;
}

QImage pdfPage(const std::vector<std::uint8_t>& pdf, int page, int dpi) {
  const PdfOnDisk file(pdf);
  const QString stem = file.folder.filePath("page");
  // With -singlefile no page number is added to the name, so the picture is exactly the stem plus
  // ".png".
  run("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page),
                   "-singlefile", file.path(), stem});
  return QImage(stem + ".png");
}

int pdfImageCount(const std::vector<std::uint8_t>& pdf) {
  const PdfOnDisk file(pdf);
  const QStringList lines = run("pdfimages", {"-list", file.path()}).split('\n', Qt::SkipEmptyParts);
  // Two lines are headings: 5 lines mean 3 pictures. The lower bound turns empty output into 0
  // instead of -2.
  return std::max<int>(0, static_cast<int>(lines.size()) - 2);
}

double goldenDifference(const QImage& picture, const QString& goldenPath) {
  const QString path = QDir(TAMBERLO_TEST_SOURCE_DIR).filePath(goldenPath);
  // Saved before the golden file is loaded, so an update run compares the picture with what it has
  // just written.
  if (qEnvironmentVariableIsSet("TAMBERLO_UPDATE_GOLDEN")) picture.save(path);
  const QImage expected = QImage(path).convertToFormat(QImage::Format_Grayscale8);
  const QImage actual = picture.convertToFormat(QImage::Format_Grayscale8);
  if (expected.isNull() || expected.size() != actual.size()) return 1;
  long long differing = 0;
  for (int y = 0; y < actual.height(); ++y) {
    const uchar* a = actual.constScanLine(y);
    const uchar* b = expected.constScanLine(y);
    // A grey step of 64 still passes and 65 counts, which lets slight antialiasing differences
    // through.
    for (int x = 0; x < actual.width(); ++x) differing += std::abs(a[x] - b[x]) > 64;
  }
  return static_cast<double>(differing) / (static_cast<double>(actual.width()) * actual.height());
}

void saveReviewShot(const QImage& picture, const QString& name) {
  const QDir folder(QDir(TAMBERLO_TEST_BINARY_DIR).filePath("screenshots"));
  folder.mkpath(".");
  picture.save(folder.filePath(name));
}

void saveReviewPdf(const std::vector<std::uint8_t>& pdf, const QString& name) {
  const QDir folder(QDir(TAMBERLO_TEST_BINARY_DIR).filePath("screenshots"));
  folder.mkpath(".");
  QFile file(folder.filePath(name));
  if (file.open(QIODevice::WriteOnly))
    file.write(reinterpret_cast<const char*>(pdf.data()), static_cast<qint64>(pdf.size()));
}

std::string comparableThai(const std::string& text) {
  QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Nikhahit (U+0E4D) lies just past this range and survives, which the next step relies on. So
  // น้ำ loses its tone mark here and then becomes น, nikhahit, sara aa.
  out.remove(QRegularExpression("[\\x{0E47}-\\x{0E4C}\\s]"));
  out.replace(QChar(0x0E33), QString::fromUtf8("\u0E4D\u0E32"));
  return out.toStdString();
}

int occurrences(const std::string& text, const std::string& needle) {
  const std::string haystack = comparableThai(text);
  const std::string wanted = comparableThai(needle);
  // A needle of only spaces or tone marks is empty by now. Searching for it would match without
  // moving forward and never end.
  if (wanted.empty()) return 0;
  int count = 0;
  // Steps past the whole match, so overlapping ones are not counted: "aa" occurs twice in "aaaa".
  for (size_t at = haystack.find(wanted); at != std::string::npos; at = haystack.find(wanted, at + wanted.size())) {
    ++count;
  }
  return count;
}

}  // namespace tamberlo::testing
