// vantorel-cli make and beatmap-detect run as a user runs them: a project
// (and its video) from a song and a folder of photos, beat maps detected
// for a song without one, and bad inputs refused before anything is written.

#include "imaging/TestPhotos.h"
#include "media/beats/ClickTrack.h"
#include "support/CliRunner.h"
#include "support/MediaProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <gtest/gtest.h>
#include <utility>

namespace {
// Each test lays out songs, photos and beat maps in a temporary tree, runs the program on them
// through RunCli, and checks the exit status, the JSON on standard output and the text on standard
// error. What a run wrote is then read back by other commands of the program: beatmap for the
// markers, project-info for the events, track-files for the lookup. Runs of one test share state
// only through the files under fDir, so their order matters wherever a later run should find a map
// that an earlier one saved. In the markers read back, type 1 is a photo position.
const QString cSampleFolder = VANTOREL_SOURCE_DIR "/resources/sample";

// A JPEG whose EXIF data says when it was taken: as the original's date
// (Exif sub-IFD) or only as the picture's date (first IFD).
QByteArray jpegTakenAt(const QByteArray &rJpeg, const QByteArray &rDate, bool rOriginal) {
  // The EXIF block is a small little-endian TIFF built by hand. Offsets in it count from this
  // header's first byte, so the numbers below hold only while the parts keep their sizes: 8 for
  // the header, then 2 + 12 + 4 = 18 for a directory of one entry. Lengths are given explicitly
  // because the literals contain NUL bytes.
  QByteArray tiff("II*\0\x08\0\0\0", 8);
  const auto entry = [](QByteArray &rOut, quint16 rTag, quint16 rType, quint32 rCount,
                        quint32 rValue) {
    char bytes[12];
    qToLittleEndian<quint16>(rTag, bytes);
    qToLittleEndian<quint16>(rType, bytes + 2);
    qToLittleEndian<quint32>(rCount, bytes + 4);
    qToLittleEndian<quint32>(rValue, bytes + 8);
    rOut.append(bytes, 12);
  };
  // The date must be exactly 19 characters, since both entries below declare 20 bytes with the
  // NUL.
  const QByteArray text = rDate + QByteArray(1, '\0'); // "YYYY:MM:DD HH:MM:SS" + NUL
  tiff.append("\x01\0", 2);
  if (rOriginal) {
    // The first directory takes bytes 8 to 25, so the next one starts at 26.
    entry(tiff, 0x8769, 4, 1, 26); // the Exif IFD follows this one
    tiff.append(QByteArray(4, '\0'));
    tiff.append("\x01\0", 2);
    // The second directory takes bytes 26 to 43, which puts the text at 44.
    entry(tiff, 0x9003, 2, 20, 44); // DateTimeOriginal
  } else {
    // With no second directory the text itself starts at 26.
    entry(tiff, 0x0132, 2, 20, 26); // DateTime
  }
  // Zero as the offset of the next directory ends the chain; it belongs to whichever directory was
  // written last.
  tiff.append(QByteArray(4, '\0'));
  tiff.append(text);
  QByteArray app1("\xFF\xE1", 2);
  char length[2];
  // A JPEG segment's length is big-endian even though the TIFF inside is little-endian. It counts
  // its own 2 bytes and the 6 of the Exif signature but not the marker: 2 + 6 + 64 = 72 with the
  // original's date, 2 + 6 + 46 = 54 with the picture's.
  qToBigEndian<quint16>(quint16(2 + 6 + tiff.size()), length);
  app1.append(length, 2);
  app1.append("Exif\0\0", 6);
  app1.append(tiff);
  // The segment goes right after the 2-byte start-of-image marker, where readers expect it; the
  // rest of the picture stays as it was.
  return rJpeg.left(2) + app1 + rJpeg.mid(2);
}

// GoogleTest builds a new fixture for each test, so every test starts with its own empty tree:
// home for the program's data and work for the user's files. Maps saved by one test can't be found
// by another.
class MakeCli : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so tests can count on both folders
  // being there.
  void SetUp() override {
    ASSERT_TRUE(QDir(fDir.path()).mkpath("home/metadata"));
    ASSERT_TRUE(QDir(fDir.path()).mkpath("work/photos"));
  }
  QString path(const QString &rName) const { return fDir.filePath(rName); }
  // Every run gets the same home, which is what lets a second run find the metadata of the first.
  tCliRunR run(const QStringList &rArgs) const { return RunCli(rArgs, path("home")); }

  // The sample's photos copied to work/photos, and its song with the beat
  // map in the program's metadata folder.
  void copySample() const {
    // This has to stay a void function, as ASSERT_ macros return from it. QFile::copy doesn't
    // overwrite, so call it once per test and before putting other files under the same names.
    const QDir photos(cSampleFolder + "/photos");
    for (const QString &name : photos.entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(photos.filePath(name), path("work/photos/" + name)));
    ASSERT_TRUE(QFile::copy(cSampleFolder + "/pulse.mp3", path("work/pulse.mp3")));
    ASSERT_TRUE(QFile::copy(cSampleFolder + "/pulse.czm", path("home/metadata/pulse.czm")));
  }
  // The markers of a beat map, read by the beatmap command: time → type.
  QMap<int, int> markers(const QString &rMap) const {
    // Uses EXPECT, not ASSERT, because the function returns a value; after a failed run the test
    // goes on with whatever markers could be read.
    const tCliRunR read = run({"beatmap", rMap});
    EXPECT_EQ(read.fStatus, 0) << read.fErr.constData();
    // The map sorts by time and keeps one type per time, so callers can walk it in song order, and
    // two markers at the same time would count as one.
    QMap<int, int> result;
    for (const QJsonValue &marker : read.Json()["markers"].toArray())
      result.insert(marker[0].toInt(), marker[1].toInt());
    return result;
  }
  QJsonObject projectInfo(const QString &rProject) const {
    const tCliRunR info = run({"project-info", rProject});
    EXPECT_EQ(info.fStatus, 0) << info.fErr.constData();
    return info.Json();
  }
  // The JSON lines of standard output, in order.
  static QList<QJsonObject> jsonLines(const QByteArray &rOut) {
    // Output ends in a newline, which split turns into an empty last piece; blank pieces are
    // skipped. A line that isn't a JSON object still counts, as an empty object, so stray text
    // shows up in the size of the list.
    QList<QJsonObject> lines;
    for (const QByteArray &line : rOut.split('\n'))
      if (!line.trimmed().isEmpty())
        lines << QJsonDocument::fromJson(line).object();
    return lines;
  }

  // Deletes the whole tree when the fixture is destroyed.
  QTemporaryDir fDir;
};
} // namespace

TEST_F(MakeCli, MakesAndRendersTheProjectOfAFolderOfPhotos) {
  copySample();
  const QString project = path("work/show.cpf");
  const QString video = path("work/show.wmv");
  const tCliRunR made = run({"make", "--music", path("work/pulse.mp3"), path("work/photos"), "-o",
                             project, "--render", video, "--profile", "upload"});
  ASSERT_EQ(made.fStatus, 0) << made.fErr.constData();
  // With --render the command prints two objects, first the project's summary and then the
  // video's, so the output is split into lines before parsing.
  const QList<QJsonObject> lines = jsonLines(made.fOut);
  ASSERT_EQ(lines.size(), 2) << made.fOut.constData();
  const QJsonObject summary = lines[0];
  EXPECT_EQ(summary["project"].toString(), project);
  EXPECT_FALSE(summary["beat_map_detected"].toBool());
  // A map found tells no metre.
  EXPECT_TRUE(summary["meter"].isNull());
  EXPECT_TRUE(summary["downbeats"].isNull());
  EXPECT_EQ(summary["photos"].toArray().size(), 10);
  EXPECT_TRUE(summary["unused"].toArray().isEmpty());
  // Photos in the project's folder: saved relative to it.
  EXPECT_TRUE(summary["relative_paths"].toBool());
  // Reads the raw project text, because project-info alone would not show how the path was stored.
  QFile file(project);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.contains("<File>photos/01-dawn.jpg</File>")) << text.constData();

  // The map serves as the reference: each event's time is looked up in it, and -1 stands for a
  // time that has no marker at all.
  const QMap<int, int> map = markers(path("home/metadata/pulse.czm"));
  const QJsonObject info = projectInfo(project);
  const QJsonArray events = info["events"].toArray();
  // Sorted by name to match the order expected of the events. Both sizes are asserted before the
  // loop indexes one list by the other's positions.
  const QStringList names = QDir(path("work/photos")).entryList(QDir::Files, QDir::Name);
  ASSERT_EQ(events.size(), 10);
  ASSERT_EQ(names.size(), 10);
  int dissolves = 0;
  for (int i = 0; i < events.size(); ++i) {
    const QJsonObject event = events[i].toObject();
    SCOPED_TRACE(event["file"].toString().toStdString());
    // On a photo position, in name order.
    EXPECT_EQ(map.value(event["time"].toInt(), -1), 1);
    EXPECT_EQ(QFileInfo(event["file"].toString()).fileName(), names[i]);
    // Four seconds for each photo: a pan-and-zoom for every one, a
    // dissolve into every one after the first.
    EXPECT_EQ(event["effect"].toObject()["type"].toString(), "ken_burns");
    if (i == 0)
      EXPECT_TRUE(event["transition"].isNull());
    else
      dissolves += event["transition"].toObject()["type"].toString() == "alpha_dissolve";
  }
  // Ten photos have nine changes between them; the first one has nothing to dissolve from.
  EXPECT_EQ(dissolves, 9);
  EXPECT_EQ(info["start"].toInt(), 0);
  // 10 × 4000 ms, and the rendered video below must last the same 40 s.
  EXPECT_EQ(info["stop"].toInt(), 40000); // ten photos on ten positions: to the end

  const QJsonObject rendered = lines[1];
  EXPECT_EQ(rendered["file"].toString(), video);
  EXPECT_EQ(rendered["profile"].toString(), "upload");
  // Progress goes to standard error, which leaves standard output as pure JSON lines.
  EXPECT_TRUE(made.fErr.contains("Making movie 100%"));
  const tMediaProbeR probe = ProbeMedia(video);
  ASSERT_TRUE(probe.fOpened);
  EXPECT_EQ(probe.fErrors, 0);
  EXPECT_NEAR(probe.fDuration, 40.0, 0.5);
  EXPECT_EQ(probe.fVideo.fWidth, 360);
}

TEST_F(MakeCli, ASongWithoutABeatMapGetsADetectedOne) {
  tClickTrackR track;
  // At 100 BPM a beat lasts 0.6 s and a bar of four 2.4 s, so 30 s hold 12.5 bars; hence 12
  // downbeats, give or take one.
  track.fBpm = 100;
  track.fSeconds = 30;
  // The space in the name is deliberate test input: it has to survive the command line, the map's
  // file name and the lookup.
  WriteMonoWav(path("work/own song.wav"), SynthesizeClickTrack(track).fSamples, 44100);
  QStringList photos;
  for (int i = 0; i < 4; ++i) {
    photos << path(QString("work/photos/p%1.jpg").arg(i));
    ASSERT_TRUE(testphotos::WriteJpeg(photos.back(), 320, 240, i));
  }
  const tCliRunR made = run(QStringList{"make", "--music", path("work/own song.wav")} + photos +
                            QStringList{"-o", path("work/own.cpf")});
  ASSERT_EQ(made.fStatus, 0) << made.fErr.constData();
  const QJsonObject summary = made.Json();
  EXPECT_TRUE(summary["beat_map_detected"].toBool());
  EXPECT_EQ(summary["meter"].toString(), "4/4");
  EXPECT_NEAR(summary["downbeats"].toInt(), 12, 1);
  // Saved in the metadata folder under the song's name and a key of its
  // content, and found there by the editor's lookup.
  const QString map = summary["beat_map"].toString();
  EXPECT_EQ(QFileInfo(map).absolutePath(), QFileInfo(path("home/metadata")).absoluteFilePath());
  EXPECT_TRUE(QFileInfo(map).fileName().startsWith("own song-")) << map.toStdString();
  // The lookup is given only the song, so it has to arrive at the same file name that make chose
  // when saving.
  const tCliRunR found = run({"track-files", path("work/own song.wav")});
  EXPECT_EQ(found.Json()["mapFile"].toString(), map);

  // Times are compared with the detected markers rather than with computed ones, as detection may
  // be some milliseconds off; only the gaps are held to the tempo, within 40 ms.
  const QMap<int, int> detected = markers(map);
  const QJsonArray events = projectInfo(path("work/own.cpf"))["events"].toArray();
  ASSERT_EQ(events.size(), 4);
  for (int i = 0; i < events.size(); ++i) {
    const int time = events[i].toObject()["time"].toInt();
    EXPECT_EQ(detected.value(time, -1), 1) << time;
    // Photo positions on the bar starts of 100 BPM (2.4 s) closest to
    // every 4 s: two bars apart.
    if (i > 0)
      EXPECT_NEAR(time - events[i - 1].toObject()["time"].toInt(), 4800, 40);
  }
  // A second run finds the map it saved.
  const tCliRunR again = run(QStringList{"make", "--music", path("work/own song.wav")} + photos +
                             QStringList{"-o", path("work/again.cpf")});
  ASSERT_EQ(again.fStatus, 0) << again.fErr.constData();
  EXPECT_FALSE(again.Json()["beat_map_detected"].toBool());
}

TEST_F(MakeCli, TooManyPhotosAreLeftOutWithTheWizardsMessage) {
  copySample();
  // Twelve photos for ten photo positions; photos outside the project's
  // folder keep absolute paths.
  QStringList photos{path("work/photos")};
  // These go in the root of the tree, outside work, where the project is saved. Being listed after
  // the folder, they are the two left without a position.
  for (int i = 0; i < 2; ++i) {
    photos << path(QString("extra%1.jpg").arg(i));
    ASSERT_TRUE(testphotos::WriteJpeg(photos.back(), 200, 150, i));
  }
  // work/sub is never created, so this run succeeds only if the \"..\" is resolved without needing
  // that folder.
  const tCliRunR made = run(QStringList{"make", "--music", path("work/pulse.mp3")} + photos +
                            QStringList{"-o", path("work/sub/../show.cpf")});
  ASSERT_EQ(made.fStatus, 0) << made.fErr.constData();
  EXPECT_TRUE(made.fErr.contains("make: warning: You have added too many photos for this slide "
                                 "show. Some photos will not be used"))
      << made.fErr.constData();
  const QJsonObject summary = made.Json();
  EXPECT_EQ(summary["photos"].toArray().size(), 10);
  EXPECT_EQ(summary["unused"].toArray(), (QJsonArray{path("extra0.jpg"), path("extra1.jpg")}));
  // The two photos outside the folder were left out, so they don't force absolute paths; only the
  // photos used count.
  EXPECT_TRUE(summary["relative_paths"].toBool());

  // Now one of the outside photos is used, and that alone turns off relative paths although the
  // other photo lies beside the project.
  const tCliRunR outside = run({"make", "--music", path("work/pulse.mp3"), path("extra0.jpg"),
                                path("work/photos/01-dawn.jpg"), "-o", path("work/two.cpf")});
  ASSERT_EQ(outside.fStatus, 0) << outside.fErr.constData();
  EXPECT_FALSE(outside.Json()["relative_paths"].toBool());
  const QJsonArray events = projectInfo(path("work/two.cpf"))["events"].toArray();
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events[0].toObject()["file"].toString(), path("extra0.jpg"));
}

TEST_F(MakeCli, AMapWithoutPhotoPositionsSpacesPhotosFiveSecondsApart) {
  copySample();
  // Beats every 500 ms, none of them a photo position.
  QByteArray map = "<?xml version=\"1.0\"?>\n<CadenzMap>\n";
  // Markers without a type attribute are read as type 0, a plain beat. The last one is at 39500
  // ms.
  for (int t = 0; t < 40000; t += 500)
    map += "\t<Marker>" + QByteArray::number(t) + "</Marker>\n";
  map += "</CadenzMap>\n";
  ASSERT_TRUE(QFile::remove(path("home/metadata/pulse.czm")));
  ASSERT_TRUE(testphotos::WriteFile(path("home/metadata/pulse.czm"), map));
  const tCliRunR made = run({"make", "--music", path("work/pulse.mp3"),
                             path("work/photos/01-dawn.jpg"), path("work/photos/02-ocean.jpg"),
                             path("work/photos/03-tower.jpg"), "-o", path("work/spaced.cpf")});
  ASSERT_EQ(made.fStatus, 0) << made.fErr.constData();
  const QJsonObject info = projectInfo(path("work/spaced.cpf"));
  QList<int> times;
  for (const QJsonValue &event : info["events"].toArray())
    times << event["time"].toInt();
  // Each of these times is also a beat of the map, every tenth one.
  EXPECT_EQ(times, (QList<int>{0, 5000, 10000}));
  EXPECT_EQ(info["start"].toInt(), 0);
  // The last photo gets its five seconds too: 10000 + 5000.
  EXPECT_EQ(info["stop"].toInt(), 15000);
}

TEST_F(MakeCli, OrdersPhotosByTheDateTheyWereTaken) {
  copySample();
  // The same picture is used for all five files, so they differ only in their names and EXIF
  // dates.
  const QByteArray jpeg = testphotos::EncodeJpeg(testphotos::MakePicture(200, 150));
  // name → (date, original or picture date); "d" has no date.
  const struct {
    const char *fName, *fDate;
    bool fOriginal;
  } photos[] = {{"a.jpg", "2021:06:01 10:00:00", true},
                {"b.jpg", "2019:01:01 09:00:00", false},
                {"c.jpg", "2020:12:31 23:59:59", true},
                {"d.jpg", nullptr, false},
                {"e.jpg", "2019:01:01 09:00:00", true}};
  ASSERT_TRUE(QDir().mkpath(path("work/dated")));
  // A null date writes the picture without any EXIF segment.
  for (const auto &photo : photos)
    ASSERT_TRUE(testphotos::WriteFile(path(QString("work/dated/") + photo.fName),
                                      photo.fDate ? jpegTakenAt(jpeg, photo.fDate, photo.fOriginal)
                                                  : jpeg));
  // The dates are chosen so that the two orders differ: b and e share the earliest one, c and a
  // follow in the reverse of their name order. b holds only the picture's date, so its place shows
  // that this date is used when the original's is absent.
  const struct {
    const char *fOrder;
    QStringList fExpected;
  } cases[] = {
      {"name", {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}},
      // Same date: by name; no date: last.
      {"date", {"b.jpg", "e.jpg", "c.jpg", "a.jpg", "d.jpg"}},
  };
  // Both runs save to the same file, so the second also shows that an existing project is replaced
  // and not refused.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fOrder);
    const tCliRunR made = run({"make", "--music", path("work/pulse.mp3"), path("work/dated"), "-o",
                               path("work/dated.cpf"), "--order", c.fOrder});
    ASSERT_EQ(made.fStatus, 0) << made.fErr.constData();
    QStringList names;
    for (const QJsonValue &photo : made.Json()["photos"].toArray())
      names << QFileInfo(photo.toString()).fileName();
    EXPECT_EQ(names, c.fExpected);
  }
}

TEST_F(MakeCli, BadInputsFailWithOneLineAndWriteNothing) {
  copySample();
  ASSERT_TRUE(QDir().mkpath(path("work/empty")));
  // Named like a song but filled with one repeated byte, so the failure has to come from reading
  // the content and not from the name.
  ASSERT_TRUE(testphotos::WriteFile(path("work/noise.mp3"), QByteArray(8192, '\x5a')));
  // A plain file standing where a case below needs a folder.
  ASSERT_TRUE(testphotos::WriteFile(path("work/a-file"), "x"));
  const QString music = path("work/pulse.mp3"), photos = path("work/photos");
  // Shared by most cases. No case may create it, or the check for its absence would fail in all
  // the cases after.
  const QString out = path("work/out.cpf");
  // fError is only a piece of the message, enough to show that the right input is blamed: the
  // option, the file name or the folder. In the case with the unwritable video folder the
  // project's own path is good, so it checks that the video's folder is tested before the project
  // is saved.
  const struct {
    const char *fName;
    QStringList fArgs;
    const char *fError;
  } cases[] = {
      {"no photos", {"make", "--music", music, "-o", out}, "no photos given"},
      {"an empty folder", {"make", "--music", music, path("work/empty"), "-o", out}, "no photos"},
      {"a missing photo", {"make", "--music", music, path("work/none.jpg"), "-o", out}, "none.jpg"},
      {"no music", {"make", photos, "-o", out}, "--music"},
      {"missing music", {"make", "--music", path("work/none.mp3"), photos, "-o", out}, "none.mp3"},
      {"unreadable music",
       {"make", "--music", path("work/noise.mp3"), photos, "-o", out},
       "noise.mp3"},
      {"no output", {"make", "--music", music, photos}, "-o"},
      {"a missing output folder",
       {"make", "--music", music, photos, "-o", path("work/none/out.cpf")},
       "cannot write into the folder"},
      {"an output folder that is a file",
       {"make", "--music", music, photos, "-o", path("work/a-file/out.cpf")},
       "cannot write into the folder"},
      {"a video folder that cannot be written",
       {"make", "--music", music, photos, "-o", out, "--render", path("work/none/v.wmv")},
       "cannot write into the folder"},
      {"a bad profile",
       {"make", "--music", music, photos, "-o", out, "--profile", "big"},
       "--profile"},
      {"a bad order", {"make", "--music", music, photos, "-o", out, "--order", "size"}, "--order"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    const tCliRunR failed = run(c.fArgs);
    EXPECT_EQ(failed.fStatus, 1);
    EXPECT_TRUE(failed.fOut.isEmpty()) << failed.fOut.constData();
    // Trimming removes the final newline, so any newline still inside means more than one line.
    const QByteArray error = failed.fErr.trimmed();
    EXPECT_FALSE(error.contains('\n')) << error.constData();
    EXPECT_TRUE(error.startsWith("make: ")) << error.constData();
    EXPECT_TRUE(error.contains(c.fError)) << error.constData();
    EXPECT_FALSE(QFileInfo::exists(out));
  }
  // Nothing was detected for the music that could not be read.
  EXPECT_EQ(QDir(path("home/metadata")).entryList(QDir::Files), QStringList{"pulse.czm"});
}

TEST_F(MakeCli, BeatmapDetectWritesAMapTheEditorFinds) {
  // At 120 BPM a beat lasts 500 ms and a bar 2 s, so 20 s hold 40 beats and 10 downbeats; the
  // expected numbers in the loop come from this.
  tClickTrackR track;
  track.fBpm = 120;
  track.fSeconds = 20;
  WriteMonoWav(path("work/song.wav"), SynthesizeClickTrack(track).fSamples, 44100);
  // By default where the editor's lookup finds it.
  const QString found = run({"track-files", path("work/song.wav")}).Json()["mapFile"].toString();
  EXPECT_TRUE(found.isEmpty()) << found.toStdString();
  // Only the first case saves into the metadata folder; the others name their own file with -o.
  // The gap for beat is 1500 ms, three beats: with the tolerance of 520 a photo position on every
  // beat, 500 ms apart, would fail.
  const struct {
    const char *fName;
    QStringList fOptions;
    QString fFile; // empty: the one the lookup finds afterwards
    int fPhotoGap; // ms between photo positions
  } cases[] = {
      {"default", {}, {}, 4000},
      {"per bar", {"--density", "bar", "-o", path("work/bar.czm")}, path("work/bar.czm"), 2000},
      {"two bars", {"--density", "2bars", "-o", path("work/2.czm")}, path("work/2.czm"), 4000},
      {"per beat", {"-o", path("work/b.czm"), "--density", "beat"}, path("work/b.czm"), 1500},
      {"seconds", {"--density", "6s", "-o", path("work/6.czm")}, path("work/6.czm"), 6000},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    const tCliRunR detect = run(QStringList{"beatmap-detect", path("work/song.wav")} + c.fOptions);
    ASSERT_EQ(detect.fStatus, 0) << detect.fErr.constData();
    const QJsonObject result = detect.Json();
    // QJsonObject returns its keys sorted, so the expected list has to be alphabetical.
    EXPECT_EQ(result.keys(),
              (QStringList{"beats", "bpm", "downbeats", "file", "meter", "photo_markers"}));
    EXPECT_EQ(result["meter"].toString(), "4/4");
    EXPECT_NEAR(result["downbeats"].toInt(), 10, 1);
    // Without -o the lookup must run after the detection, as it found nothing before.
    const QString file =
        !c.fFile.isEmpty()
            ? c.fFile
            : run({"track-files", path("work/song.wav")}).Json()["mapFile"].toString();
    EXPECT_EQ(result["file"].toString(), file);
    EXPECT_NEAR(result["bpm"].toDouble(), 120.0, 1.0);
    EXPECT_NEAR(result["beats"].toInt(), 40, 1);
    const QMap<int, int> map = markers(file);
    // Equal only if every beat has a marker at a time of its own, since markers at one time would
    // collapse in the map.
    EXPECT_EQ(map.size(), result["beats"].toInt());
    QList<int> photos;
    for (auto marker = map.cbegin(); marker != map.cend(); ++marker)
      if (marker.value() == 1)
        photos << marker.key();
    EXPECT_EQ(photos.size(), result["photo_markers"].toInt());
    // With fewer positions the loop over the gaps would check little or nothing and still pass.
    ASSERT_GE(photos.size(), 3);
    // The tolerance of 520 lets a position sit about one beat of 500 ms away from the ideal
    // spacing.
    for (int i = 1; i < photos.size(); ++i)
      EXPECT_NEAR(photos[i] - photos[i - 1], c.fPhotoGap, 520) << photos[i];
  }

  ASSERT_TRUE(testphotos::WriteFile(path("work/noise.mp3"), QByteArray(8192, '\x5a')));
  // The silence case names a file written only after this table; it has to exist before the loop
  // runs.
  const struct {
    const char *fName;
    QStringList fArgs;
    const char *fError;
  } bad[] = {
      {"a bad density",
       {"beatmap-detect", path("work/song.wav"), "--density", "often"},
       "--density"},
      {"unreadable music", {"beatmap-detect", path("work/noise.mp3")}, "noise.mp3"},
      {"missing music", {"beatmap-detect", path("work/none.wav")}, "none.wav"},
      {"no music", {"beatmap-detect"}, "no music file given"},
      {"silence", {"beatmap-detect", path("work/silence.wav")}, "no beats"},
  };
  // Three seconds of zero samples: a readable song, so it fails in the search for beats and not in
  // decoding.
  WriteMonoWav(path("work/silence.wav"), std::vector<int16_t>(44100 * 3, 0), 44100);
  for (const auto &c : bad) {
    SCOPED_TRACE(c.fName);
    const tCliRunR failed = run(c.fArgs);
    EXPECT_EQ(failed.fStatus, 1);
    EXPECT_TRUE(failed.fOut.isEmpty());
    // One line of error after any progress lines.
    QList<QByteArray> lines = failed.fErr.trimmed().split('\n');
    // Detection may report progress before it fails, so those lines are dropped before counting;
    // other output on standard error still breaks the count.
    lines.removeIf([](const QByteArray &rLine) { return rLine.startsWith("Finding beats "); });
    ASSERT_EQ(lines.size(), 1) << failed.fErr.constData();
    EXPECT_TRUE(lines[0].startsWith("beatmap-detect: ")) << lines[0].constData();
    EXPECT_TRUE(lines[0].contains(c.fError)) << lines[0].constData();
  }
  // Only the song's own map was written there.
  EXPECT_EQ(QDir(path("home/metadata")).entryList(QDir::Files).size(), 1);
}

TEST_F(MakeCli, SongsThatShareAFileNameGetBeatMapsOfTheirOwn) {
  // Two different songs, both called song.wav, and a third one beside a
  // library-style map under the bare name.
  const struct {
    const char *fFolder;
    double fBpm;
  } songs[] = {{"a", 100}, {"b", 150}, {"c", 120}};
  // The tempos are far enough apart to tell whose map a song was given: 100 BPM means 600 ms
  // between beats, 150 BPM 400 ms and 120 BPM 500 ms.
  for (const auto &song : songs) {
    ASSERT_TRUE(QDir().mkpath(path(QString("work/") + song.fFolder)));
    tClickTrackR track;
    track.fBpm = song.fBpm;
    track.fSeconds = 16;
    WriteMonoWav(path(QString("work/%1/song.wav").arg(song.fFolder)),
                 SynthesizeClickTrack(track).fSamples, 44100);
  }
  QStringList photos;
  for (int i = 0; i < 2; ++i) {
    photos << path(QString("work/photos/p%1.jpg").arg(i));
    ASSERT_TRUE(testphotos::WriteJpeg(photos.back(), 320, 240, i));
  }
  // Each call overwrites the same project, as only the returned summary matters here.
  const auto make = [&](const QString &rSong) {
    const tCliRunR made = run(QStringList{"make", "--music", path("work/" + rSong)} + photos +
                              QStringList{"-o", path("work/show.cpf")});
    EXPECT_EQ(made.fStatus, 0) << made.fErr.constData();
    return made.Json();
  };
  // The median gap between beat markers of a map, in ms.
  const auto beatGap = [&](const QString &rMap) {
    const QList<int> times = markers(rMap).keys();
    QList<int> gaps;
    for (int i = 1; i < times.size(); ++i)
      gaps << times[i] - times[i - 1];
    // The median, unlike the mean, is hardly moved by one missed or extra beat. A map with fewer
    // than two markers gives 0, which fails the comparisons below.
    std::sort(gaps.begin(), gaps.end());
    return gaps.isEmpty() ? 0 : gaps[gaps.size() / 2];
  };

  // Both must run before song.czm is written further down; with a map under the bare name in
  // place, neither song would get one detected.
  const QJsonObject first = make("a/song.wav");
  const QJsonObject second = make("b/song.wav");
  ASSERT_TRUE(first["beat_map_detected"].toBool());
  // The second song is not given the first one's map.
  ASSERT_TRUE(second["beat_map_detected"].toBool());
  const QString mapA = first["beat_map"].toString(), mapB = second["beat_map"].toString();
  EXPECT_NE(mapA, mapB);
  EXPECT_NEAR(beatGap(mapA), 600, 30);
  EXPECT_NEAR(beatGap(mapB), 400, 30);
  // Each is found again for its own song, by make and by the editor's
  // lookup.
  const std::pair<QString, QString> detected[] = {{"a/song.wav", mapA}, {"b/song.wav", mapB}};
  for (const auto &[song, map] : detected) {
    SCOPED_TRACE(song.toStdString());
    const QJsonObject again = make(song);
    EXPECT_FALSE(again["beat_map_detected"].toBool());
    EXPECT_EQ(again["beat_map"].toString(), map);
    EXPECT_EQ(run({"track-files", path("work/" + song)}).Json()["mapFile"].toString(), map);
  }

  // A map under the bare name, as library tracks come with, is still found
  // for a song that has none detected; a detected map still comes first.
  QByteArray library = "<CadenzMap>";
  for (int t = 0; t < 16000; t += 1000)
    library += "<Marker type=\"1\">" + QByteArray::number(t) + "</Marker>";
  library += "</CadenzMap>";
  // From here on the bare name matches all three songs, and only c has no detected map to prefer
  // over it.
  ASSERT_TRUE(testphotos::WriteFile(path("home/metadata/song.czm"), library));
  const QJsonObject third = make("c/song.wav");
  EXPECT_FALSE(third["beat_map_detected"].toBool());
  EXPECT_EQ(third["beat_map"].toString(), path("home/metadata/song.czm"));
  EXPECT_EQ(make("a/song.wav")["beat_map"].toString(), mapA);
}

TEST_F(MakeCli, SparseMarkersWithoutPhotoPositionsLoseNoPhotoUnsaid) {
  copySample();
  // Three beats 10 s apart, none a photo position: room for three photos
  // but farther apart than the five-second spacing.
  ASSERT_TRUE(QFile::remove(path("home/metadata/pulse.czm")));
  ASSERT_TRUE(testphotos::WriteFile(path("home/metadata/pulse.czm"),
                                    "<CadenzMap><Marker>0</Marker><Marker>10000</Marker>"
                                    "<Marker>20000</Marker></CadenzMap>"));
  const QStringList names = QDir(path("work/photos")).entryList(QDir::Files, QDir::Name);
  // The song could hold more photos at five-second steps, but with three beats there are only
  // three times to use, so two of the five photos must be reported as unused.
  const struct { int fPhotos, fPlaced; } cases[] = {{3, 3}, {5, 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fPhotos);
    QStringList given;
    for (int i = 0; i < c.fPhotos; ++i)
      given << path("work/photos/" + names[i]);
    const tCliRunR made = run(QStringList{"make", "--music", path("work/pulse.mp3")} + given +
                              QStringList{"-o", path("work/sparse.cpf")});
    ASSERT_EQ(made.fStatus, 0) << made.fErr.constData();
    const QJsonObject summary = made.Json();
    QStringList placed, unused;
    for (const QJsonValue &photo : summary["photos"].toArray())
      placed << photo.toString();
    for (const QJsonValue &photo : summary["unused"].toArray())
      unused << photo.toString();
    EXPECT_TRUE(summary["dropped"].toArray().isEmpty());
    // Every photo given is either in the project or reported left out.
    const auto text = [](const QStringList &rPhotos) { return rPhotos.join(", ").toStdString(); };
    // Joined into one string so that a failure prints the file names. For three photos
    // given.mid(3) is empty, and so must be the unused list.
    EXPECT_EQ(text(placed), text(given.mid(0, c.fPlaced)));
    EXPECT_EQ(text(unused), text(given.mid(c.fPlaced)));
    EXPECT_EQ(made.fErr.contains("make: warning: You have added too many photos"),
              !unused.isEmpty())
        << made.fErr.constData();
    // Each at a time of its own, on a beat.
    QList<int> times;
    for (const QJsonValue &event : projectInfo(path("work/sparse.cpf"))["events"].toArray())
      times << event["time"].toInt();
    // The same for both cases, since three photos are placed either way.
    EXPECT_EQ(times, (QList<int>{0, 10000, 20000}));
  }
}
