// Lyrics files turned into lines of timed words: what the karaoke captions
// light and when a line gives way to the next.

#include "media/KMLParser.h"
#include "render/captions/KaraokeLines.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Wraps the given lines in a single lyrics page and takes them through a real file, because the
// parser loads from a path. The parser and the folder are gone on return, so the result has to
// hold its own words.
tKaraokeLinesC LinesOf(const QByteArray &rKml) {
  QTemporaryDir dir;
  const QString path = dir.filePath("l.kml");
  QFile file(path);
  // EXPECT rather than ASSERT: a fatal assertion needs a function that returns void.
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<karaoke><pg id=\"lyrics.1\">" + rKml + "</pg></karaoke>");
  // Closing flushes the buffered bytes; the parser opens the file by its path and could otherwise
  // read it short.
  file.close();
  tKMLParserC parser;
  parser.Load(path);
  return tKaraokeLinesC::FromPrompts(parser);
}

struct tWordsR {
  QStringList fTexts;
  std::vector<int> fTimes;
};
tWordsR WordsOf(const tKaraokeLineR &rLine) {
  tWordsR words;
  for (const tKaraokeWordR &word : rLine.fWords) {
    words.fTexts << word.fText;
    words.fTimes.push_back(word.fTime);
  }
  return words;
}
} // namespace

TEST(KaraokeLines, SyllablesJoinIntoWordsAndLineOnlyTimesSpreadEvenly) {
  // Input times are "start,duration" in seconds, expected ones milliseconds. White space decides
  // where words part, and it stays in the text: "Hel" and "lo " join, while " c" starts a new
  // word. Four words sharing 2.0 s from 10.0 start 2000 / 4 = 500 ms apart.
  struct tCaseR {
    const char *fName;
    QByteArray fKml;
    QStringList fTexts;
    std::vector<int> fTimes;
  } cases[] = {
      {"a word a syllable",
       "<ln><lyr s=\"Light \" t=\"4.0,.5\"/><lyr s=\"on\" t=\"4.5,.5\"/></ln>",
       {"Light ", "on"},
       {4000, 4500}},
      {"a word of two syllables lights at its first",
       "<ln><lyr s=\"Hel\" t=\"1.0,0.2\"/><lyr s=\"lo \" t=\"1.2,0.3\"/><lyr s=\"world\" "
       "t=\"1.5,0.5\"/></ln>",
       {"Hello ", "world"},
       {1000, 1500}},
      {"only the line's time: its words share its span",
       "<ln><lyr s=\"one two three four\" t=\"10.0,2.0\"/></ln>",
       {"one ", "two ", "three ", "four"},
       {10000, 10500, 11000, 11500}},
      {"no duration: the span runs to the next syllable",
       "<ln><lyr s=\"a b\" t=\"2.0,\"/><lyr s=\" c\" t=\"3.0,0\"/></ln>",
       {"a ", "b", " c"},
       {2000, 2500, 3000}},
  };
  for (const tCaseR &c : cases) {
    const tKaraokeLinesC lines = LinesOf(c.fKml);
    // Fatal, since the first line is indexed next.
    ASSERT_EQ(lines.Lines().size(), 1u) << c.fName;
    const tWordsR words = WordsOf(lines.Lines()[0]);
    EXPECT_EQ(words.fTexts, c.fTexts) << c.fName;
    EXPECT_EQ(words.fTimes, c.fTimes) << c.fName;
  }
}

TEST(KaraokeLines, ALineLastsUntilTheNextOrAHoldAfterItsLastSyllable) {
  const tKaraokeLinesC lines =
      LinesOf("<ln><lyr s=\"one \" t=\"1.0,.5\"/><lyr s=\"two\" t=\"1.5,.5\"/></ln>"
              "<ln><lyr s=\"three\" t=\"2.5,.5\"/></ln>"
              "<ln><lyr s=\"   \" t=\"4.0,.5\"/></ln>" // no text: no line
              "<ln><lyr s=\"four\" t=\"10.0,1.0\"/></ln>");
  ASSERT_EQ(lines.Lines().size(), 3u);
  EXPECT_EQ(lines.Lines()[0].fEnd, 2500); // the next line's start, before the hold ends
  // Its last syllable ends at 2500 + 500 = 3000. The blank line at 4000 does not cut the hold
  // short.
  EXPECT_EQ(lines.Lines()[1].fEnd, 3000 + tKaraokeLinesC::cHoldMs);
  EXPECT_EQ(lines.Lines()[2].fEnd, 11000 + tKaraokeLinesC::cHoldMs);

  // A line includes its start and excludes its end. The literals 4500 and 12500 build in a hold of
  // 1500 ms, so changing cHoldMs means changing these rows too.
  const struct {
    int fTime, fLine, fSung;
  } probes[] = {{999, -1, 0},  {1000, 0, 1},  {1499, 0, 1},  {1500, 0, 2},
                {2499, 0, 2},  {2500, 1, 1},  {4499, 1, 1},  {4500, -1, 0},
                {9999, -1, 0}, {10000, 2, 1}, {12499, 2, 1}, {12500, -1, 0}};
  for (const auto &p : probes) {
    EXPECT_EQ(lines.LineAt(p.fTime), p.fLine) << p.fTime;
    if (p.fLine >= 0)
      EXPECT_EQ(lines.SungWords(p.fLine, p.fTime), p.fSung) << p.fTime;
  }
  // Before the line starts, none of its words is sung.
  EXPECT_EQ(lines.SungWords(0, 999), 0);
  EXPECT_EQ(lines.SungWords(7, 1000), 0); // no such line
}

TEST(KaraokeLines, PagesOtherThanLyricsAndEmptyFilesGiveNoLines) {
  EXPECT_TRUE(LinesOf("").IsEmpty());
  QTemporaryDir dir;
  QFile file(dir.filePath("n.kml"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A well-formed timed line, so the page's id is what keeps it out.
  file.write("<karaoke><pg id=\"notes\"><ln><lyr s=\"x\" t=\"1,1\"/></ln></pg></karaoke>");
  file.close();
  tKMLParserC parser;
  parser.Load(file.fileName());
  EXPECT_TRUE(tKaraokeLinesC::FromPrompts(parser).IsEmpty());
  EXPECT_EQ(tKaraokeLinesC().LineAt(0), -1);
}
