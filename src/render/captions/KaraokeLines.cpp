#include "render/captions/KaraokeLines.h"

#include "media/KMLParser.h"

#include <QRegularExpression>
#include <algorithm>

QString tKaraokeLineR::Text() const {
  QString text;
  for (const tKaraokeWordR &word : fWords)
    text += word.fText;
  return text;
}

namespace {
struct tSyllableR {
  QString fText;
  int fTime = 0, fEnd = 0; // fEnd: where its span ends (duration, else the next start)
};

// Splits a syllable into words, each keeping its trailing blanks; the
// leading blanks stay with the first piece.
QStringList WordsOf(const QString &rText) {
  static const QRegularExpression sWord(QStringLiteral("\\s*\\S+\\s*"));
  QStringList words;
  for (auto it = sWord.globalMatch(rText); it.hasNext();)
    words << it.next().captured();
  if (words.isEmpty())
    words << rText;
  return words;
}

void AddLine(std::vector<tKaraokeLineR> &rLines, const std::vector<tSyllableR> &rSyllables) {
  tKaraokeLineR line;
  bool open = false; // the last word has no blank after it yet
  int lastEnd = 0;
  for (const tSyllableR &syllable : rSyllables) {
    const QStringList words = WordsOf(syllable.fText);
    const int span = std::max(0, syllable.fEnd - syllable.fTime);
    for (qsizetype i = 0; i < words.size(); ++i) {
      const int time = syllable.fTime + int(qint64(span) * i / words.size());
      if (open && i == 0 && !words[i].front().isSpace())
        line.fWords.back().fText += words[i]; // the next syllable of the same word
      else
        line.fWords.push_back({words[i], time});
      open = !words[i].back().isSpace();
    }
    lastEnd = std::max(lastEnd, syllable.fEnd);
  }
  if (line.fWords.empty() || line.Text().trimmed().isEmpty())
    return;
  line.fStart = rSyllables.front().fTime;
  line.fEnd = lastEnd;
  rLines.push_back(std::move(line));
}
} // namespace

tKaraokeLinesC tKaraokeLinesC::FromPrompts(const tKMLParserC &rParser) {
  const auto &prompts = rParser.Prompts();
  std::vector<tKaraokeLineR> lines;
  std::vector<tSyllableR> syllables;
  for (int i = 0; i < prompts.Count(); ++i) {
    const tPromptC &prompt = *prompts.Values(i);
    const bool sameLine = i + 1 < prompts.Count() && prompts.Values(i + 1)->fLine == prompt.fLine;
    // Without a duration a syllable lasts until the next one of its line.
    int end = prompt.fTime + std::max(0, prompt.fDuration);
    if (prompt.fDuration <= 0 && sameLine)
      end = prompts.Values(i + 1)->fTime;
    syllables.push_back({prompt.fSyllable, prompt.fTime, end});
    if (!sameLine) {
      AddLine(lines, syllables);
      syllables.clear();
    }
  }
  std::stable_sort(
      lines.begin(), lines.end(),
      [](const tKaraokeLineR &rA, const tKaraokeLineR &rB) { return rA.fStart < rB.fStart; });
  // A line gives way to the next at its start, and otherwise stays a
  // little after it is sung.
  for (size_t i = 0; i < lines.size(); ++i) {
    int end = lines[i].fEnd + cHoldMs;
    if (i + 1 < lines.size())
      end = std::min(end, lines[i + 1].fStart);
    lines[i].fEnd = std::max(end, lines[i].fStart);
  }
  return tKaraokeLinesC(std::move(lines));
}

int tKaraokeLinesC::LineAt(int rTime) const {
  // The last line that starts at or before rTime, while it lasts.
  const auto it =
      std::upper_bound(fLines.begin(), fLines.end(), rTime,
                       [](int rT, const tKaraokeLineR &rLine) { return rT < rLine.fStart; });
  if (it == fLines.begin())
    return -1;
  const auto index = int(std::prev(it) - fLines.begin());
  return rTime < fLines[size_t(index)].fEnd ? index : -1;
}

int tKaraokeLinesC::SungWords(int rLine, int rTime) const {
  if (rLine < 0 || size_t(rLine) >= fLines.size())
    return 0;
  const auto &words = fLines[size_t(rLine)].fWords;
  return int(std::count_if(words.begin(), words.end(),
                           [rTime](const tKaraokeWordR &rWord) { return rWord.fTime <= rTime; }));
}
