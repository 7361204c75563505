#pragma once
// Karaoke lyrics (.kml): a "karaoke" document of pages (pg), lines (ln) and
// syllables (lyr, attributes s = text and t = "start,duration" in seconds).

#include "base/lists/IntegerList.h"

#include <QString>

// One syllable; times in ms.
class tPromptC {
public:
  int fTime = 0;
  int fDuration = 0;
  int fEnd = 0; // the next syllable's start; set by FinishTimes
  QString fSyllable;
  int fLine = 0; // which of the file's lines with text it belongs to, from 0
};

class tKMLParserC {
public:
  tKMLParserC();
  ~tKMLParserC();
  tKMLParserC(const tKMLParserC &) = delete;
  tKMLParserC &operator=(const tKMLParserC &) = delete;

  void Clear();
  // Clears, then reads the file. Throws std::runtime_error with the message
  // to show (unreadable file, malformed XML, wrong document element).
  void Load(const QString &rPath);
  // Each prompt ends where the next begins; the last one never ends.
  void FinishTimes();

  // Keyed by start time, in document order (not sorted, duplicates kept);
  // the list owns its prompts.
  const tIntegerListC<tPromptC *> &Prompts() const { return fPrompts; }

private:
  tIntegerListC<tPromptC *> fPrompts;
};

// Seconds as written in a "t" attribute ("12.5", ".25") to whole ms, exact
// decimal rounding with halves to even; 0 when the text is not a number or
// the result does not fit 32 bits.
int KmlSecondsToMs(const QString &rText);
