/*
 * Turns a karaoke document into a flat list of timed syllables. Load walks pages, then lines, and
 * hands each line to addLine, which converts the timings with KmlSecondsToMs and adds prompts that
 * the list then owns and deletes. Load leaves every fEnd at 0, so FinishTimes has to run after it
 * and again after each new Load.
 */
#include "KMLParser.h"

#include "XmlFile.h"
#include "project/XmlText.h"

#include <limits>
#include <stdexcept>

namespace {
void addLine(const QDomElement &rLine, tIntegerListC<tPromptC *> &rPrompts, int &rLines) {
  QString text;
  for (QDomElement s = rLine.firstChildElement("lyr"); !s.isNull(); s = s.nextSiblingElement("lyr"))
    text += s.attribute("s");
  // A line without text adds no prompts and takes no number, so the line numbers of the prompts
  // have no gaps. An empty syllable in a line that has text is still added.
  if (text.isEmpty())
    return;
  for (QDomElement s = rLine.firstChildElement("lyr"); !s.isNull();
       s = s.nextSiblingElement("lyr")) {
    const QString timing = s.attribute("t");
    const qsizetype comma = timing.indexOf(QLatin1Char(','));
    auto *prompt = new tPromptC;
    // Without a comma the whole timing is ignored, and the prompt keeps time 0 and duration 0.
    if (comma >= 0) {
      prompt->fTime = KmlSecondsToMs(timing.left(comma));
      prompt->fDuration = KmlSecondsToMs(timing.mid(comma + 1));
    }
    prompt->fSyllable = s.attribute("s");
    prompt->fLine = rLines;
    rPrompts.Add(prompt->fTime, prompt);
  }
  ++rLines;
}
} // namespace

int KmlSecondsToMs(const QString &rText) {
  const QString t = XmlTrim(rText);
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
    negative = t[i++] == QLatin1Char('-');
  // The digits of the mantissa without its point, and how many of them
  // stand after the point.
  QString digits;
  qint64 fraction = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    // isDigit also accepts the digits of other scripts; here these end the mantissa, and the text
    // then reads as 0.
    if (c.isDigit() && c.unicode() < 128) {
      digits += c;
      fraction += point ? 1 : 0;
    } else if (c == QLatin1Char('.') && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits.isEmpty())
    return 0;
  qint64 exponent = 0;
  if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
    bool ok = false;
    exponent = t.mid(i + 1).toInt(&ok);
    if (!ok)
      return 0;
    i = t.size();
  }
  if (i != t.size())
    return 0;

  // value = digits * 10^(exponent - fraction); in ms one more factor 1000.
  while (digits.size() > 1 && digits[0] == QLatin1Char('0'))
    digits.remove(0, 1);
  if (digits == QLatin1String("0"))
    return 0;
  // "12.5" gives digits 125, fraction 1 and shift 2, so 12500 ms. "0.0125" gives digits 125,
  // fraction 4 and shift -1, so whole 12 and rest 5.
  const qint64 shift = exponent + 3 - fraction;
  if (shift > 12 || -shift > digits.size())
    return 0; // far beyond 32 bits, or below a tenth of a ms
  QString whole, rest;
  if (shift >= 0) {
    whole = digits + QString(shift, QLatin1Char('0'));
  } else {
    whole = digits.left(digits.size() + shift);
    rest = digits.mid(digits.size() + shift);
  }
  // Twelve digits always fit the 64-bit number below; the 32-bit range is checked once the sign is
  // applied.
  if (whole.size() > 12)
    return 0;
  qint64 ms = whole.toLongLong(); // an empty whole part reads as 0
  if (!rest.isEmpty()) {
    // Looks past a leading 5 for any digit but 0, since 12.5 is a tie and 12.501 is not. A tie
    // goes to the even neighbour: 12.5 becomes 12, 13.5 becomes 14.
    bool aboveHalf = rest[0] > QLatin1Char('5');
    for (qsizetype k = 1; !aboveHalf && rest[0] == QLatin1Char('5') && k < rest.size(); ++k)
      aboveHalf = rest[k] != QLatin1Char('0');
    const bool exactHalf = rest[0] == QLatin1Char('5') && !aboveHalf;
    if (aboveHalf || (exactHalf && ms % 2 == 1))
      ++ms;
  }
  if (negative)
    ms = -ms;
  if (ms > std::numeric_limits<int>::max() || ms < std::numeric_limits<int>::min())
    return 0;
  return int(ms);
}

tKMLParserC::tKMLParserC() {
  fPrompts.SetSorted(false);
  fPrompts.SetDuplicates(true);
  fPrompts.SetOnFree([](tPromptC *&rPrompt) {
    delete rPrompt;
    rPrompt = nullptr;
  });
}

tKMLParserC::~tKMLParserC() = default;

void tKMLParserC::Clear() {
  fPrompts.Clear();
}

void tKMLParserC::Load(const QString &rPath) {
  Clear();
  const QDomDocument document = ReadXmlFile(rPath);
  const QDomElement root = document.documentElement();
  if (root.tagName() != QLatin1String("karaoke"))
    throw std::runtime_error("expected 'karaoke' node, not found");
  // Counts on across the pages, so a line number is unique in the whole file.
  int lines = 0;
  for (QDomElement page = root.firstChildElement("pg"); !page.isNull();
       page = page.nextSiblingElement("pg")) {
    if (!page.attribute("id").startsWith(QLatin1String("lyrics.")))
      continue;
    for (QDomElement line = page.firstChildElement("ln"); !line.isNull();
         line = line.nextSiblingElement("ln"))
      addLine(line, fPrompts, lines);
  }
}

// Goes by list position and ignores fDuration: with starts 1000 and 1400 the first prompt ends at
// 1400 and the last at the largest int.
void tKMLParserC::FinishTimes() {
  const int count = fPrompts.Count();
  for (int i = 0; i < count; ++i)
    fPrompts.Values(i)->fEnd =
        i + 1 < count ? fPrompts.Values(i + 1)->fTime : std::numeric_limits<int>::max();
}
