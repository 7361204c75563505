// Downloaded library archives unpacked into the program's folder: the
// stored folder paths kept, the download lists written, and every hostile
// archive refused with nothing written inside or outside the folder.

#include "support/Files.h"
#include "support/HostileArchives.h"

#include "online/downloads/ArchiveUnpacker.h"
#include "online/downloads/LibraryArchive.h"
#include "online/downloads/LibraryLists.h"
#include "project/options/ExRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Builds zip archives in a temporary folder, unpacks them into a home folder beside them, and
// compares listings, file contents and the recorded library lists with what was there before.
// Refusals have to arrive as EArchiveRejected and leave the home folder as it was. The tests of
// list lines and music paths at the end need no fixture, since they only compare strings.
class ArchiveUnpacking : public ::testing::Test {
protected:
  // The archives lie beside the home folder, not in it, so a listing of home shows only what
  // unpacking did. An entry that climbs one level out of home would still land under fRoot, where
  // a listing can find it.
  void SetUp() override {
    ASSERT_TRUE(fRoot.isValid());
    SetSettingsFile(fRoot.filePath("settings.ini"));
    QDir().mkpath(Home());
    QDir().mkpath(fRoot.filePath("archives"));
  }
  // Runs before fRoot is destroyed, so the settings no longer point into the folder when it is
  // removed.
  void TearDown() override { SetSettingsFile({}); }

  QString Home() const { return fRoot.filePath("home"); }
  QString Archive(const QString &rName) const { return fRoot.filePath("archives/" + rName); }

  // Creates missing parent folders and replaces an existing file. A failed open returns from this
  // helper only; the calling test goes on.
  static void WriteFile(const QString &rPath, const QByteArray &rBytes) {
    QDir().mkpath(QFileInfo(rPath).path());
    QFile file(rPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rBytes);
  }

  QTemporaryDir fRoot;
};

TEST_F(ArchiveUnpacking, ATrackLandsUnderItsStoredPathsAndIsListed) {
  WriteZip(Archive("7.zip"), TrackEntries(7));
  // A file the archive replaces, and one it leaves alone.
  WriteFile(Home() + "/metadata/7.czm", "old map");
  WriteFile(Home() + "/metadata/8.czm", "another track's map");

  const tLibraryFilesR files =
      ProcessLibraryArchive(tLibraryKindE::eTrack, 7, Archive("7.zip"), Home());
  // The list is compared in order, with full paths under the home folder.
  EXPECT_EQ(files.fFiles, (QStringList{Home() + "/Media/7.mp3", Home() + "/metadata/7.czm",
                                       Home() + "/metadata/7.kml"}));
  EXPECT_EQ(files.fMusic, QStringList{Home() + "/Media/7.mp3"});
  EXPECT_EQ(testfiles::ReadBytes(Home() + "/metadata/7.czm"),
            testfiles::ReadBytes(VANTOREL_SOURCE_DIR "/resources/sample/pulse.czm"));
  EXPECT_EQ(testfiles::ReadBytes(Home() + "/metadata/8.czm"), "another track's map");
  // The exact listing also rules out temporary files left beside the unpacked ones.
  EXPECT_EQ(Listing(Home()), (QStringList{"Media", "Media/7.mp3", "metadata", "metadata/7.czm",
                                          "metadata/7.kml", "metadata/8.czm"}));
  // The path is found by the track's id, while the list of projects stays empty for an archive of
  // this kind.
  EXPECT_EQ(TrackFile(7), Home() + "/Media/7.mp3");
  EXPECT_EQ(ReadLibraryList(kProjectsIdValue), QStringList{});

  // Downloaded again: the same line is not added twice.
  WriteZip(Archive("7.zip"), TrackEntries(7));
  ProcessLibraryArchive(tLibraryKindE::eTrack, 7, Archive("7.zip"), Home());
  EXPECT_EQ(ReadLibraryList(kTracksIdValue), QStringList{"7::" + Home() + "/Media/7.mp3"});
}

TEST_F(ArchiveUnpacking, ATemplatesProjectIsListedUnderTheTemplatesId) {
  QList<tZipEntryR> entries = TrackEntries(3);
  entries.append(tZipEntryR{"Templates/11/photos/a.jpg", "jpeg bytes"});
  // The backslashes count as folder separators: the entry has to end up as Templates/11/show.cpf,
  // not as one file with backslashes in its name.
  entries.append(tZipEntryR{"Templates\\11\\show.cpf", "<CorvestaProject/>"}); // written on Windows
  WriteZip(Archive("template-11.zip"), entries);

  const tLibraryFilesR files =
      ProcessLibraryArchive(tLibraryKindE::eTemplate, 11, Archive("template-11.zip"), Home());
  EXPECT_EQ(files.fProjects, QStringList{Home() + "/Templates/11/show.cpf"});
  EXPECT_EQ(testfiles::ReadBytes(Home() + "/Templates/11/show.cpf"), "<CorvestaProject/>");
  EXPECT_EQ(TemplateProjectFile(11), Home() + "/Templates/11/show.cpf");
  // The template's music is listed as a track, under its file's name.
  EXPECT_EQ(TrackFile(3), Home() + "/Media/3.mp3");
  // 3 is known only as a track, so asking for it as a template gives the text "none".
  EXPECT_EQ(TemplateProjectFile(3), "none");
}

TEST_F(ArchiveUnpacking, AnArchiveWithoutMusicUnpacksButListsNoTrack) {
  WriteZip(Archive("9.zip"), {{"metadata/9.czm", "map"}});
  // Missing music is no error: the map is unpacked and reported, and only the track's line is left
  // out.
  const tLibraryFilesR files =
      ProcessLibraryArchive(tLibraryKindE::eTrack, 9, Archive("9.zip"), Home());
  EXPECT_EQ(files.fFiles, QStringList{Home() + "/metadata/9.czm"});
  EXPECT_FALSE(TrackFile(9));
}

TEST_F(ArchiveUnpacking, HostileArchivesAreRefusedAndLeaveNothingBehind) {
  // What the folder held before: a refused archive changes none of it.
  WriteFile(Home() + "/metadata/5.czm", "old map");
  const QStringList homeBefore = Listing(Home());
  // Each archive is made under the same name and tried on the same home folder, so one listing
  // taken before the loop serves for all of them.
  for (const tHostileArchiveR &hostile : HostileArchives()) {
    SCOPED_TRACE(hostile.fLabel);
    const QString archive = Archive("5.zip");
    hostile.fMake(archive, 5);
    tArchiveLimitsR limits;
    // Zero or less keeps the default limit; a positive value replaces it for this archive.
    if (hostile.fMaxBytes > 0)
      limits.fMaxBytes = hostile.fMaxBytes;
    try {
      ProcessLibraryArchive(tLibraryKindE::eTrack, 5, archive, Home(), limits);
      // This doesn't end the test, so the checks below still show what the archive left behind.
      ADD_FAILURE() << "unpacked";
    } catch (const EArchiveRejected &e) {
      const QString message = QString::fromStdString(e.what());
      // The message names the archive by its file name alone, without its folder.
      EXPECT_TRUE(message.startsWith("the archive \"5.zip\" is refused: ")) << e.what();
      EXPECT_TRUE(message.contains(hostile.fReason)) << e.what();
    }
    EXPECT_EQ(Listing(Home()), homeBefore);
    EXPECT_EQ(testfiles::ReadBytes(Home() + "/metadata/5.czm"), "old map");
    QStringList root = Listing(fRoot.path());
    // The settings file belongs to the fixture, not to the archive, so it is left out of the
    // comparison.
    root.removeAll("settings.ini");
    EXPECT_EQ(root, (QStringList{"archives", "archives/5.zip", "home", "home/metadata",
                                 "home/metadata/5.czm"}));
    // An entry with an absolute path would land outside fRoot, where the listing can't see it.
    EXPECT_FALSE(QFile::exists("/tmp/vantorel-abs-evil"));
    EXPECT_FALSE(TrackFile(5));
  }
}

TEST_F(ArchiveUnpacking, AFileThatCannotBePutInPlaceTakesBackTheOthers) {
  // The lyrics' place is taken by a folder: the music and the map were
  // already moved in (the map replacing an older one) when that fails.
  WriteFile(Home() + "/metadata/5.czm", "old map");
  // Writing a file below 5.kml makes 5.kml a folder, which the archive's file of that name can't
  // replace.
  WriteFile(Home() + "/metadata/5.kml/inside", "a folder in the way");
  const QStringList before = Listing(Home());
  WriteZip(Archive("5.zip"), TrackEntries(5));
  EXPECT_THROW(ProcessLibraryArchive(tLibraryKindE::eTrack, 5, Archive("5.zip"), Home()),
               EArchiveRejected);
  // Media did not exist before, so taking back the music has to remove that folder too.
  EXPECT_EQ(Listing(Home()), before);
  // The listing holds names only; a new map left in place of the old one would show up just here.
  EXPECT_EQ(testfiles::ReadBytes(Home() + "/metadata/5.czm"), "old map");
  EXPECT_FALSE(TrackFile(5));
}

TEST_F(ArchiveUnpacking, WhatIsNotAZipArchiveIsRefused) {
  WriteFile(Archive("1.zip"), "<html>a proxy's error page</html>");
  EXPECT_THROW(UnpackArchive(Archive("1.zip"), Home()), EArchiveRejected);
  // An archive that doesn't exist is refused with the same exception as one that can't be read as
  // a zip.
  EXPECT_THROW(UnpackArchive(Archive("missing.zip"), Home()), EArchiveRejected);
  EXPECT_EQ(Listing(Home()), QStringList{});
}

TEST_F(ArchiveUnpacking, EntriesThatClashAreRefused) {
  // Two entries of one name, and a file where a later entry wants a folder.
  const QList<QList<tZipEntryR>> clashes = {
      {{"a.txt", "1"}, {"./a.txt", "2"}},
      {{"Media", "a file"}, {"Media/1.mp3", "x"}},
  };
  // The first entry of each pair would be fine alone, yet home must stay empty: the clash may not
  // leave the earlier entry behind. "a.txt" and "./a.txt" differ as text but name one file.
  for (const QList<tZipEntryR> &entries : clashes) {
    WriteZip(Archive("c.zip"), entries);
    EXPECT_THROW(UnpackArchive(Archive("c.zip"), Home()), EArchiveRejected);
    EXPECT_EQ(Listing(Home()), QStringList{});
  }
}

// The id is compared as text with everything before the first "::", and the rest is the path. A
// line without a separator has no path, and an empty id is not 0.
TEST(LibraryLists, ALineIsMatchedOnTheTextBeforeItsFirstSeparator) {
  struct tCaseR {
    const char *fLine;
    int fId;
    std::optional<QString> fPath;
  } cases[] = {
      {"12::/p/Media/12.mp3", 12, "/p/Media/12.mp3"},
      {"123::/p/Media/123.mp3", 12, std::nullopt}, // not a prefix match
      {"12::/p/Media/12.mp3", 123, std::nullopt},
      {"012::/p/x", 12, std::nullopt}, // text, not a number
      {"12::a::b", 12, "a::b"},        // split at the first "::"
      {"12", 12, std::nullopt},
      {"::/p", 0, std::nullopt},
  };
  for (const tCaseR &c : cases)
    EXPECT_EQ(LineFor(c.fLine, c.fId), c.fPath) << c.fLine << " / " << c.fId;
}

// The name is the last part of the URL's path, cut at a slash or backslash, with its last
// extension replaced by ".mp3". "12A.tar.zip" loses only ".zip" and becomes "12A.tar.mp3"; "7" has
// no extension to lose and becomes "7.mp3".
TEST(LibraryLists, MakeAProjectOpensTheMusicNamedAfterTheTracksArchive) {
  struct tCaseR {
    const char *fUrl;
    const char *fMusic;
  } cases[] = {
      {"http://127.0.0.1:8642/library/music/12.zip", "/p/Media/12.mp3"},
      {"https://h/library/music/12.zip?token=abc", "/p/Media/12.mp3"}, // not the query
      {"https://h/a.b/12A.tar.zip", "/p/Media/12A.tar.mp3"},           // the last extension only
      {"https://h/music/7", "/p/Media/7.mp3"},
      {"https://h/win\\style\\9.zip", "/p/Media/9.mp3"},
  };
  for (const tCaseR &c : cases)
    EXPECT_EQ(TrackMusicPath("/p", c.fUrl).toStdString(), c.fMusic) << c.fUrl;
}

} // namespace
