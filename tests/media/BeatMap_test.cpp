// Beat map reading into the ruler's marker list, and the lookup of a music
// file's beat map and lyrics.

#include "media/BeatMap.h"
#include "media/MessageBox.h"
#include "media/TrackFiles.h"
#include "support/MediaTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {
class tRecordC final : public IMessageBox {
public:
  void ShowMessage(const QString &rText) override { fMessages << rText; }
  QStringList fMessages;
};

using tMarkers = std::vector<std::pair<int, int>>;

tMarkers contents(const tIntegerListC<int> &rList) {
  tMarkers markers;
  for (int i = 0; i < rList.Count(); ++i)
    markers.emplace_back(rList.Keys(i), rList.Values(i));
  return markers;
}

// Loads rXml into a list with the ruler's rules (sorted, no duplicates).
tMarkers load(const QByteArray &rXml, QStringList *rMessages = nullptr) {
  tTempHomeC home;
  const QString path = home.File("map.czm");
  WriteFile(path, rXml);
  tIntegerListC<int> list;
  list.Add(77, 0); // whatever was there before goes
  tRecordC record;
  LoadBeatMap(path, list, &record);
  if (rMessages)
    *rMessages = record.fMessages;
  else
    EXPECT_TRUE(record.fMessages.isEmpty()) << record.fMessages.join('\n').toStdString();
  return contents(list);
}
} // namespace

TEST(BeatMap, MarkersTypesAndSkippedEntries) {
  struct tCaseR {
    const char *fName;
    QByteArray fBody;
    tMarkers fExpected;
  };
  const std::vector<tCaseR> cases = {
      {"type absent or not a number reads 0",
       "<Marker>100</Marker><Marker type=\"x\">200</Marker><Marker type=\"1\">300</Marker>"
       "<Marker type=\"7\">400</Marker>",
       {{100, 0}, {200, 0}, {300, 1}, {400, 7}}},
      {"the first of two markers at one time stays",
       "<Marker type=\"1\">1500</Marker><Marker>1500</Marker>",
       {{1500, 1}}},
      {"-1 and texts that are no number are skipped",
       "<Marker>-1</Marker><Marker>abc</Marker><Marker>12.5</Marker><Marker></Marker>"
       "<Marker>99999999999</Marker><Marker>20</Marker>",
       {{20, 0}}},
      {"blanks, control characters and references around the time",
       "<Marker>\n\t 250 \r\n</Marker><Marker>&#49;000</Marker>",
       {{250, 0}, {1000, 0}}},
      {"other elements and nodes are ignored; the list sorts",
       "<!-- c --><Beat>5</Beat><marker>6</marker>text<Marker>900</Marker><Marker>10</Marker>",
       {{10, 0}, {900, 0}}},
      {"an empty map", "", {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(load("<?xml version=\"1.0\"?><CadenzMap>" + c.fBody + "</CadenzMap>"), c.fExpected)
        << c.fName;
}

TEST(BeatMap, FailuresAreShownOnceAndLeaveNoMarkers) {
  QStringList messages;
  EXPECT_EQ(load("<BeatMap><Marker>10</Marker></BeatMap>", &messages), tMarkers{});
  EXPECT_EQ(messages, QStringList{"Could not read the beat map map.czm: it is not a beat map; the "
                                  "music is shown without beats."});

  EXPECT_EQ(load("<CadenzMap><Marker>10</Marker>\n<Marker>20</CadenzMap>", &messages), tMarkers{});
  EXPECT_EQ(messages, QStringList{"Could not read the beat map map.czm: the file is damaged (line "
                                  "2); the music is shown without beats."});

  // Well-formed but 100,000 levels deep: refused before the DOM parser,
  // whose time grows with the square of the depth.
  const QByteArray deep = "<CadenzMap><Marker>10</Marker>" + QByteArray("<a>").repeated(100000) +
                          QByteArray("</a>").repeated(100000) + "</CadenzMap>";
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(load(deep, &messages), tMarkers{});
  EXPECT_LT(clock.elapsed(), 5000);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], "Could not read the beat map map.czm: the file is damaged (the document "
                         "is nested more than 1000 levels deep); the music is shown without "
                         "beats.");

  tTempHomeC home;
  tIntegerListC<int> list;
  list.Add(5, 0);
  tRecordC record;
  LoadBeatMap(home.File("missing.czm"), list, &record);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(record.fMessages, QStringList{"Could not read the beat map missing.czm: the file "
                                          "does not exist; the music is shown without beats."});

  // A map the editor found for a song is named by the song, not by the key
  // of its content.
  WriteFile(home.File("my song-0123456789abcdef.czm"), "<karaoke/>");
  LoadBeatMap(home.File("my song-0123456789abcdef.czm"), list, &record);
  EXPECT_EQ(record.fMessages.last(), "Could not read the beat map found for my song: it is not a "
                                     "beat map; the music is shown without beats.");
}

TEST(BeatMap, WithoutABoxTheInstalledOneShowsTheMessage) {
  tTempHomeC home;
  WriteFile(home.File("wrong.czm"), "<karaoke/>");
  tRecordC installed;
  SetCurrentMessageBox(&installed);
  tIntegerListC<int> list;
  LoadBeatMap(home.File("wrong.czm"), list);
  SetCurrentMessageBox(nullptr);
  EXPECT_EQ(installed.fMessages,
            QStringList{"Could not read the beat map wrong.czm: it is not a beat map; the music "
                        "is shown without beats."});
  EXPECT_NE(&CurrentMessageBox(), static_cast<IMessageBox *>(&installed)); // stderr again
}

TEST(TrackFiles, LooksInTheMetadataFolderWithTheVariantSuffixRule) {
  struct tCaseR {
    QStringList fFiles; // in metadata/
    QString fMusic;
    QString fMap, fLyrics; // names expected, empty for none
  };
  const std::vector<tCaseR> cases = {
      {{"song.czm", "song.kml"}, "/music/song.mp3", "song.czm", "song.kml"},
      {{"song.czm"}, "song.wav", "song.czm", ""},
      {{"song12.czm", "song12.kml"}, "/x/song12A.mp3", "song12.czm", "song12.kml"},
      {{"song12.czm", "song12.kml"}, "/x/song12c.mp3", "song12.czm", "song12.kml"},
      {{"song12.czm", "song12.kml"}, "/x/song12B.mp3", "", ""},
      // The shortened name's beat map replaces the first one when it exists.
      {{"song12A.czm", "song12.kml", "song12.czm"}, "song12A.mp3", "song12.czm", "song12.kml"},
      {{"song12A.czm", "song12.kml"}, "song12A.mp3", "song12A.czm", "song12.kml"},
      // Lyrics under the full name stop the second look.
      {{"song12A.kml", "song12.czm"}, "song12A.mp3", "", "song12A.kml"},
      {{"trackC.czm"}, "trackC", "trackC.czm", ""},
      {{}, "nothing.mp3", "", ""},
  };
  for (const auto &c : cases) {
    tTempHomeC home;
    ASSERT_TRUE(QDir(home.Path()).mkpath("metadata"));
    for (const QString &name : c.fFiles)
      WriteFile(home.File("metadata/" + name), "<CadenzMap/>");
    const tTrackFilesR found = FindTrackFiles(c.fMusic);
    auto expected = [&](const QString &rName) {
      return rName.isEmpty() ? QString() : QDir::toNativeSeparators(home.File("metadata/" + rName));
    };
    EXPECT_EQ(found.fMapFile, expected(c.fMap)) << c.fMusic.toStdString();
    EXPECT_EQ(found.fLyricsFile, expected(c.fLyrics)) << c.fMusic.toStdString();
  }
}

TEST(TrackFiles, DetectedMapsAreKeyedByTheMusicsContentAndComeBeforeMapsByName) {
  tTempHomeC home;
  for (const char *folder : {"metadata", "a", "b", "c"})
    ASSERT_TRUE(QDir(home.Path()).mkpath(folder));
  // Two songs of one name, and a copy of the first in a third folder.
  const QString a = home.File("a/song12A.mp3"), b = home.File("b/song12A.mp3"),
                copy = home.File("c/song12A.mp3");
  WriteFile(a, NoiseBytes(300000, 1));
  WriteFile(b, NoiseBytes(300000, 2));
  WriteFile(copy, NoiseBytes(300000, 1));
  const QString mapA = DetectedMapPath(a);
  EXPECT_TRUE(QRegularExpression("^song12A-[0-9a-f]{16}\\.czm$")
                  .match(QFileInfo(mapA).fileName())
                  .hasMatch())
      << mapA.toStdString();
  EXPECT_EQ(QFileInfo(mapA).absolutePath(), QFileInfo(home.File("metadata")).absoluteFilePath());
  EXPECT_NE(DetectedMapPath(b), mapA);
  EXPECT_EQ(DetectedMapPath(copy), mapA);
  EXPECT_EQ(DetectedMapPath(QDir::toNativeSeparators(a)), mapA);
  EXPECT_TRUE(DetectedMapPath(home.File("a/none.mp3")).isEmpty());

  // The library's map and lyrics by name (through the variant rule).
  WriteFile(home.File("metadata/song12.czm"), "<CadenzMap/>");
  WriteFile(home.File("metadata/song12.kml"), "<karaoke/>");
  const auto native = [&](const QString &rName) {
    return QDir::toNativeSeparators(home.File("metadata/" + rName));
  };
  EXPECT_EQ(FindTrackFiles(a).fMapFile, native("song12.czm"));

  // A map detected for the first song is its own and its copy's; the
  // other song of that name keeps the library's. Lyrics stay by name.
  WriteFile(mapA, "<CadenzMap/>");
  const struct {
    QString fMusic, fMap;
  } cases[] = {{a, QDir::toNativeSeparators(mapA)},
               {copy, QDir::toNativeSeparators(mapA)},
               {b, native("song12.czm")}};
  for (const auto &c : cases) {
    const tTrackFilesR found = FindTrackFiles(c.fMusic);
    EXPECT_EQ(found.fMapFile, c.fMap) << c.fMusic.toStdString();
    EXPECT_EQ(found.fLyricsFile, native("song12.kml")) << c.fMusic.toStdString();
  }
  // Changed in place, the song is no longer given the map of its old
  // content.
  WriteFile(a, NoiseBytes(300000, 3));
  EXPECT_EQ(FindTrackFiles(a).fMapFile, native("song12.czm"));
}
