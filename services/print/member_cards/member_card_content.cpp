/*
 * Shortens a member's name for print by counting grapheme clusters, so a Thai consonant is not
 * parted from its marks.
 */
#include "services/print/member_cards/member_card_content.hpp"

#include <QRegularExpression>
#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace tamberlo {
namespace {

// The first `count` grapheme clusters of a word, and how many it has.
QString leadingClusters(const QString& word, int count, int& total) {
  QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, word);
  total = 0;
  qsizetype cut = 0;
  while (clusters.toNextBoundary() != -1) {
    ++total;
    if (total <= count) cut = clusters.position();
  }
  return word.left(cut);
}

}  // namespace

std::string MemberCardContent::maskedName(const std::optional<std::string>& name) {
  const QString text = QString::fromStdString(name.value_or("")).trimmed();
  const QStringList words = text.split(QRegularExpression("\\s+"));
  // Splitting an empty text still yields one empty word, hence the second test.
  if (words.isEmpty() || words.front().isEmpty()) return "สมาชิก";
  QStringList masked;
  for (qsizetype index = 0; index < words.size(); ++index) {
    int length = 0;
    leadingClusters(words[index], 0, length);
    // A first word of 2 characters gives clamp(1, 1, 3) = 1, and one of 1 gives clamp(0, 1, 3) =
    // 1, so a single character is shown in full before the stars.
    const int keep = std::clamp(length - 1, 1, index == 0 ? 3 : 2);
    masked.push_back(leadingClusters(words[index], keep, length) + "***");
  }
  return masked.join(' ').toStdString();
}

}  // namespace tamberlo
