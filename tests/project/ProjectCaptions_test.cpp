// The karaoke captions' root element: read, written back byte for byte, and
// absent from every project that never had it.

#include "project/Project.h"
#include "render/kinds/RegisterKinds.h"
#include "support/Files.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// These tests load a project from bytes, look at its caption fields, save it to bytes again and
// compare the whole result. Both the input and the expected output come from the same fixture,
// with a captions line spliced in where a case needs one. A change anywhere else in the saved
// project therefore fails the comparison too.
const QString cFixture =
    QStringLiteral(VANTOREL_SOURCE_DIR "/tests/project/fixtures/every_kind.cpf");

// The fixture with rLine put before the end of its root element.
QByteArray WithLine(const QByteArray &rLine) {
  QByteArray bytes = testfiles::ReadBytes(cFixture);
  const QByteArray end = "</CorvestaProject>";
  // Searching from the end finds the tag that closes the root. rLine must bring its own tab and
  // line break, because the result also serves as the expected output.
  bytes.insert(bytes.lastIndexOf(end), rLine);
  return bytes;
}
} // namespace

TEST(ProjectCaptions, AFileWithoutTheElementResavesAsItWas) {
  registerBuiltinKinds();
  const QByteArray original = testfiles::ReadBytes(cFixture);
  ASSERT_FALSE(original.isEmpty());
  tProjectC project;
  project.LoadFromBytes(original, QFileInfo(cFixture).absolutePath());
  EXPECT_FALSE(project.fCaptions.fStored);
  EXPECT_EQ(project.SaveToBytes(cFixture), original);
}

TEST(ProjectCaptions, TheElementIsReadAndWrittenBackByteForByte) {
  registerBuiltinKinds();
  // The escaped ampersand must become a plain one in fFont and be escaped again on saving.
  const QByteArray line =
      "\t<Captions lyrics=\"1\" position=\"top\" font=\"DejaVu &amp; Co\"/>\r\n";
  const QByteArray bytes = WithLine(line);
  tProjectC project;
  project.LoadFromBytes(bytes, QFileInfo(cFixture).absolutePath());
  EXPECT_TRUE(project.fCaptions.fStored);
  EXPECT_TRUE(project.fCaptions.fLyrics);
  EXPECT_TRUE(project.fCaptions.fTop);
  EXPECT_EQ(project.fCaptions.fFont, "DejaVu & Co");
  EXPECT_EQ(project.SaveToBytes(cFixture), bytes);
  // The rest of the project reads as without it.
  tProjectC plain;
  plain.LoadFromBytes(testfiles::ReadBytes(cFixture), QFileInfo(cFixture).absolutePath());
  EXPECT_EQ(project.Count(), plain.Count());
  EXPECT_EQ(project.fMusicFile, plain.fMusicFile);

  project.Clear();
  // Clear also drops the stored flag, not just the values.
  EXPECT_FALSE(project.fCaptions.fStored);
  EXPECT_FALSE(project.fCaptions.fLyrics);
}

TEST(ProjectCaptions, OddAttributesReadAsTheDefaults) {
  registerBuiltinKinds();
  // Only the low eight bits of the lyrics number count: 257 leaves 1 and reads as true, 256 leaves
  // 0 and reads as false.
  const struct {
    const char *fLine;
    bool fLyrics, fTop;
    const char *fFont;
    const char *fWritten;
  } cases[] = {
      {"<Captions/>", false, false, "", "<Captions lyrics=\"0\" position=\"bottom\" font=\"\"/>"},
      {"<Captions lyrics=\"TRUE\" position=\"middle\"/>", false, false, "",
       "<Captions lyrics=\"0\" position=\"bottom\" font=\"\"/>"},
      {"<Captions lyrics=\"257\" font=\"  Liberation Serif \"/>", true, false, "Liberation Serif",
       "<Captions lyrics=\"1\" position=\"bottom\" font=\"Liberation Serif\"/>"},
      {"<Captions lyrics=\"256\" position=\"top\"/>", false, true, "",
       "<Captions lyrics=\"0\" position=\"top\" font=\"\"/>"},
  };
  for (const auto &c : cases) {
    tProjectC project;
    project.LoadFromBytes(WithLine(QByteArray("\t") + c.fLine + "\r\n"),
                          QFileInfo(cFixture).absolutePath());
    EXPECT_EQ(project.fCaptions.fLyrics, c.fLyrics) << c.fLine;
    EXPECT_EQ(project.fCaptions.fTop, c.fTop) << c.fLine;
    EXPECT_EQ(project.fCaptions.fFont, c.fFont) << c.fLine;
    // Saving writes the values as read, not the original text, so even a bare element comes back
    // with its three attributes spelled out.
    EXPECT_EQ(project.SaveToBytes(cFixture), WithLine(QByteArray("\t") + c.fWritten + "\r\n"))
        << c.fLine;
  }
}
