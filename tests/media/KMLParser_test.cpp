// Karaoke lyrics: pages, lines, syllables, the timing text and end times.

#include "media/KMLParser.h"
#include "support/MediaTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {
using tPrompt = std::tuple<int, int, int, QString>; // time, duration, end, text

// Runs the whole path a lyrics file takes: Load fills the prompt list, then FinishTimes sets each
// end, which needs the following prompt and so must come second. The values are copied into tuples
// because the parser and its prompts are gone on return.
std::vector<tPrompt> parse(const QByteArray &rXml) {
  tTempHomeC home;
  WriteFile(home.File("l.kml"), rXml);
  tKMLParserC parser;
  parser.Load(home.File("l.kml"));
  parser.FinishTimes();
  std::vector<tPrompt> prompts;
  for (int i = 0; i < parser.Prompts().Count(); ++i) {
    const tPromptC &p = *parser.Prompts().Values(i);
    // The list is keyed by start time, so key and prompt must agree.
    EXPECT_EQ(parser.Prompts().Keys(i), p.fTime);
    prompts.emplace_back(p.fTime, p.fDuration, p.fEnd, p.fSyllable);
  }
  return prompts;
}

// Wraps lines in a page element; the id decides whether the parser reads the page at all.
QByteArray page(const char *rId, const QByteArray &rLines) {
  return QByteArray("<pg id=\"") + rId + "\">" + rLines + "</pg>";
}
} // namespace

TEST(KmlTiming, SecondsToMsRoundHalvesToEven) {
  // Ties go to the even millisecond: 0.0005 gives 0, 0.0015 and 0.0025 both give 2, and 0.0035
  // gives 4. Just past the tie, 1.00051 rounds up to 1001. Text that is no number and values
  // beyond int give 0, while 2147483.647 lands exactly on the largest int.
  const std::vector<std::pair<const char *, int>> cases = {
      {"12.5", 12500},    {".25", 250},         {"0.2", 200},
      {"1", 1000},        {"1.", 1000},         {"0.0005", 0},
      {"0.0015", 2},      {"0.0025", 2},        {"1.0005", 1000},
      {"1.00051", 1001},  {"2.0004999", 2000},  {"0.0035", 4},
      {"-0.0015", -2},    {" 2.5 ", 2500},      {"1e1", 10000},
      {"2.5E-3", 2},      {"abc", 0},           {"", 0},
      {"1.2.3", 0},       {"1,5", 0},           {"00012.000", 12000},
      {"99999999999", 0}, {"0.00000000001", 0}, {"2147483.647", 2147483647},
  };
  for (const auto &[text, ms] : cases)
    EXPECT_EQ(KmlSecondsToMs(text), ms) << '"' << text << '"';
}

TEST(KmlParser, SyllablesBecomePromptsEndingAtTheNextStart) {
  const auto prompts = parse("<karaoke>" +
                             page("lyrics.1", "<ln><lyr s=\"Hel\" t=\"1.0,0.2\"/>"
                                              "<lyr s=\"lo \" t=\"1.2,0.3\"/>"
                                              "<lyr s=\"world\" t=\"1.5,0.5\"/></ln>") +
                             "</karaoke>");
  // Each t holds start and duration in seconds, so "1.0,0.2" becomes 1000 and 200. The last prompt
  // has no successor and ends at the largest int, not at 1500 + 500.
  EXPECT_EQ(prompts, (std::vector<tPrompt>{{1000, 200, 1200, "Hel"},
                                           {1200, 300, 1500, "lo "},
                                           {1500, 500, 2147483647, "world"}}));
}

TEST(KmlParser, PagesLinesAndOddSyllables) {
  const auto prompts =
      parse("<?xml version=\"1.0\"?><karaoke><title>t</title>" +
            page("intro", "<ln><lyr s=\"skipped\" t=\"0.5,1\"/></ln>") +
            page("lyrics.verse", "<ln><lyr s=\"\" t=\"1,1\"/><lyr t=\"2,1\"/></ln>" // no text
                                 "<ln><lyr s=\"a\" t=\"12.5,.25\"/><lyr s=\"\" t=\"13,1\"/></ln>"
                                 "<other><lyr s=\"no\" t=\"1,1\"/></other>"
                                 "<ln><lyr s=\"x\" t=\"20,1\"/><lyr s=\"y\" t=\"20,2\"/>"
                                 "<lyr s=\"&amp;z\" t=\"30\"/><lyr s=\"w\" t=\"q,r\"/></ln>") +
            page("Lyrics.upper", "<ln><lyr s=\"case\" t=\"40,1\"/></ln>") + "</karaoke>");
  // The end comes from the next start, not the duration: "a" ends at 13000, although 12500 + 250
  // is 12750. A line with no text yields nothing, but an empty syllable after "a" is kept. Prompts
  // stay in document order even when times repeat or fall back: "30" lacks its comma and reads as
  // 0,0, so "y" ends at 0. Pages named "intro" or "Lyrics.upper" are passed over.
  EXPECT_EQ(prompts, (std::vector<tPrompt>{{12500, 250, 13000, "a"},
                                           {13000, 1000, 20000, ""},
                                           {20000, 1000, 20000, "x"},
                                           {20000, 2000, 0, "y"},
                                           {0, 0, 0, "&z"},
                                           {0, 0, 2147483647, "w"}}));
}

TEST(KmlParser, ErrorsAreRaisedAndLoadStartsAfresh) {
  tTempHomeC home;
  WriteFile(home.File("good.kml"),
            "<karaoke>" + page("lyrics.", "<ln><lyr s=\"a\" t=\"1,1\"/></ln>") + "</karaoke>");
  WriteFile(home.File("root.kml"), "<lyrics/>");
  WriteFile(home.File("broken.kml"), "<karaoke><pg id=\"lyrics.\"></karaoke>");
  tKMLParserC parser;
  // Fills the parser first, so that the zero counts after the failed loads prove the old prompts
  // were dropped.
  parser.Load(home.File("good.kml"));
  EXPECT_EQ(parser.Prompts().Count(), 1);
  try {
    parser.Load(home.File("root.kml"));
    // Reached only if Load returns normally; without it a missing exception would go unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &error) {
    EXPECT_STREQ(error.what(), "expected 'karaoke' node, not found");
  }
  EXPECT_EQ(parser.Prompts().Count(), 0);
  EXPECT_THROW(parser.Load(home.File("broken.kml")), std::runtime_error);
  EXPECT_THROW(parser.Load(home.File("missing.kml")), std::runtime_error);
  parser.FinishTimes(); // an empty list is left alone
  EXPECT_EQ(parser.Prompts().Count(), 0);
}

TEST(KmlParser, NestingIsCappedAtTheProjectReadersDepth) {
  tTempHomeC home;
  // karaoke holds the page and, beside it, a branch nested rExtra deeper.
  auto nested = [&](const char *rName, int rExtra) {
    // The karaoke element is level 1, so rExtra nested elements reach level rExtra + 1: 999 gives
    // the permitted 1000, and 1000 is one too many. The page branch is only four levels deep and
    // does not affect the limit.
    WriteFile(home.File(rName), "<karaoke>" + page("lyrics.", "<ln><lyr s=\"a\" t=\"1,1\"/></ln>") +
                                    QByteArray("<x>").repeated(rExtra) +
                                    QByteArray("</x>").repeated(rExtra) + "</karaoke>");
    return home.File(rName);
  };
  tKMLParserC parser;
  parser.Load(nested("edge.kml", 999)); // exactly 1000 levels
  EXPECT_EQ(parser.Prompts().Count(), 1);
  // The first file is one level over the limit; the second is so deep that the time bound below
  // would expose a parser whose cost climbs steeply with depth.
  for (const auto &[name, extra] : {std::pair{"over.kml", 1000}, std::pair{"deep.kml", 100000}}) {
    QElapsedTimer clock;
    clock.start();
    try {
      parser.Load(nested(name, extra));
      ADD_FAILURE() << name << ": no error";
    } catch (const std::runtime_error &error) {
      EXPECT_EQ(std::string(error.what()),
                "the document is nested more than 1000 levels deep in \"" +
                    QDir::toNativeSeparators(home.File(name)).toStdString() + "\"");
    }
    EXPECT_LT(clock.elapsed(), 5000) << name;
    // The prompt loaded from edge.kml must be gone too, so a refused file leaves no earlier lyrics
    // in the parser.
    EXPECT_EQ(parser.Prompts().Count(), 0) << name;
  }
}
