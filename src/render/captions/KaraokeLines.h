#pragma once
// The sung lyrics as lines of words, each word with the time it is sung:
// what the karaoke captions show at a time.

#include <QString>
#include <vector>

class tKMLParserC;

struct tKaraokeWordR {
  QString fText; // with the blanks that follow it
  int fTime = 0; // ms: from here on the word counts as sung
};

struct tKaraokeLineR {
  std::vector<tKaraokeWordR> fWords;
  int fStart = 0; // ms: the line's first syllable
  int fEnd = 0;   // ms: the next line's start, or a while after its last word
  QString Text() const;
};

class tKaraokeLinesC {
public:
  // A line stays up this long after its last syllable ends when no other
  // line follows sooner.
  static constexpr int cHoldMs = 1500;

  tKaraokeLinesC() = default;
  explicit tKaraokeLinesC(std::vector<tKaraokeLineR> rLines) : fLines(std::move(rLines)) {}
  // From a loaded parser (FinishTimes not needed). Syllables join into words
  // up to a blank; a syllable that holds several words (a file with only
  // line times) shares its span evenly among them.
  static tKaraokeLinesC FromPrompts(const tKMLParserC &rParser);

  const std::vector<tKaraokeLineR> &Lines() const { return fLines; }
  bool IsEmpty() const { return fLines.empty(); }
  // The line shown at rTime (ms), or -1 between lines.
  int LineAt(int rTime) const;
  // How many words of line rLine are sung at rTime.
  int SungWords(int rLine, int rTime) const;

private:
  std::vector<tKaraokeLineR> fLines; // in time order
};
