/*
 * Gives layout tests an independent measure of Thai word breaks, taken directly from libthai.
 * libthaiWordStarts() is the base: libthaiWords() cuts the text at those offsets,
 * widthsWhereEveryWordFits() measures the pieces, and linesStartingInsideWords() holds a layout's
 * line starts against the same offsets.
 */
#include "tests/support/thai_word_table.hpp"

#include <thai/thwbrk.h>

#include <algorithm>
#include <string>

namespace tamberlo::testing {

const QStringList& thaiWordTableTexts() {
  static const QStringList texts{
      "บิล EDC ต้องยืนยัน void/คืนเงินจริงจากผู้ให้บริการก่อน ไม่สามารถยกเลิกเฉพาะใน POS ได้",
      "ยกเลิกเฉพาะบิลใน POS ไม่ได้ย้อนรายการโอน เติมเงิน หรือจ่ายบิลจริง กรุณาตรวจรายการกับผู้ให้บริการก่อน",
      "คูปองส่วนลดครั้งหน้า ใช้ได้กับสินค้าทุกชนิดในร้าน ยกเว้นบริการ",
      "น้ำดื่มตราช้าง 600ml แพ็ค 12 ขวด ราคาสมาชิก 55 บาท",
      "ขอบคุณที่อุดหนุนร้านของเรา กรุณาเก็บใบเสร็จไว้เป็นหลักฐานการรับประกันสินค้า",
      "สแกนบาร์โค้ดหรือแจ้งเบอร์โทรเพื่อสะสมแต้ม",
      "ชำระด้วยพร้อมเพย์\nสแกนคิวอาร์โค้ดเพื่อจ่ายเงิน",
  };
  return texts;
}

std::set<qsizetype> libthaiWordStarts(const QString& text) {
  // The texts above are all in the Basic Multilingual Plane: a code point
  // is a UTF-16 unit.
  std::wstring points;
  for (const QChar c : text) points.push_back(static_cast<wchar_t>(c.unicode()));
  ThBrk* dictionary = th_brk_new(nullptr);
  std::vector<int> found(points.size() + 1);
  // Without a dictionary the count is 0, so no starts are found and the text counts as one word,
  // split only at line feeds.
  const int count = dictionary ? th_brk_wc_find_breaks(dictionary, points.c_str(), found.data(), found.size()) : 0;
  if (dictionary) th_brk_delete(dictionary);
  std::set<qsizetype> starts;
  for (int i = 0; i < count; ++i) {
    if (found[i] > 0 && found[i] < text.size()) starts.insert(found[i]);
  }
  return starts;
}

QStringList libthaiWords(const QString& text) {
  QStringList words;
  qsizetype from = 0;
  std::set<qsizetype> starts = libthaiWordStarts(text);
  // The end serves as a last start, so that the loop also closes the final word.
  starts.insert(text.size());
  for (const qsizetype at : starts) {
    // A piece between two starts may hold a line feed, which must not join two lines into one
    // word.
    for (const QString& word : text.mid(from, at - from).split('\n')) {
      if (!word.trimmed().isEmpty()) words << word.trimmed();
    }
    from = at;
  }
  return words;
}

std::vector<double> widthsWhereEveryWordFits(const QString& text,
                                             const std::function<double(const QString&)>& measure) {
  double widest = 0;
  for (const QString& word : libthaiWords(text)) widest = std::max(widest, measure(word));
  std::vector<double> widths;
  // A widest word of 40 gives 40.5, 52.5, 68.5, 88.5, 120.5 and 180.5; the half unit keeps
  // rounding from pushing out a word that just fits.
  for (const double factor : {1.0, 1.3, 1.7, 2.2, 3.0, 4.5}) widths.push_back(widest * factor + 0.5);
  return widths;
}

std::vector<std::string> linesStartingInsideWords(const QString& text, const std::vector<qsizetype>& lineStarts) {
  const std::set<qsizetype> words = libthaiWordStarts(text);
  std::vector<std::string> inside;
  for (const qsizetype start : lineStarts) {
    if (start <= 0 || start >= text.size() || words.contains(start)) continue;
    const QChar before = text.at(start - 1);
    if (before == '\n' || before == QChar::LineSeparator) continue;
    // Up to six units on each side: a line starting at 7 in "abcdefgh" shows as "bcdefg|h".
    const QString shown =
        text.mid(std::max<qsizetype>(0, start - 6), std::min<qsizetype>(start, 6)) + "|" + text.mid(start, 6);
    inside.push_back(shown.toStdString());
  }
  return inside;
}

}  // namespace tamberlo::testing
