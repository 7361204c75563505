// vantorel-cli beatmap, lyrics, track-files and decode run as a user runs
// them: JSON on stdout, errors on stderr with exit status 1.

#include "support/CliRunner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {
// Tests of the commands that only read media files: each writes small inputs into a temporary
// tree, runs the program with that tree's home folder and compares the printed JSON with exact
// values. Most inputs are literal text or a WAV built by the wav helper, so every expected number
// can be worked out from the test itself. Failing inputs follow the good ones in the same test, to
// show which commands still print JSON when they exit with status 1.
class MediaCli : public ::testing::Test {
protected:
  // The folder must exist before write is used on it, as opening a file doesn't create its
  // parents.
  void SetUp() override { ASSERT_TRUE(QDir(fDir.path()).mkpath("home/metadata")); }

  QString path(const QString &rName) const { return fDir.filePath(rName); }
  void write(const QString &rName, const QByteArray &rData) const {
    // Closed, and so flushed, when it goes out of scope, which is before the test starts the
    // program.
    QFile file(path(rName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rData);
  }
  tCliRunR run(const QStringList &rArgs) const { return RunCli(rArgs, path("home")); }

  QTemporaryDir fDir;
};

// Builds the canonical 44-byte PCM header field by field at fixed offsets and puts the samples
// after it. The size at offset 4 leaves out the first 8 bytes, hence 36 + data. For 22050 Hz, 2
// channels and 16 bits the byte rate is 88200 and a frame 4 bytes. The caller's samples must
// already be little-endian and match these values.
QByteArray wav(int rRate, int rChannels, int rBits, const QByteArray &rPcm) {
  QByteArray header(44, 0);
  char *h = header.data();
  memcpy(h, "RIFF", 4);
  qToLittleEndian<quint32>(36 + rPcm.size(), h + 4);
  memcpy(h + 8, "WAVEfmt ", 8);
  qToLittleEndian<quint32>(16, h + 16);
  qToLittleEndian<quint16>(1, h + 20);
  qToLittleEndian<quint16>(rChannels, h + 22);
  qToLittleEndian<quint32>(rRate, h + 24);
  qToLittleEndian<quint32>(rRate * rChannels * rBits / 8, h + 28);
  qToLittleEndian<quint16>(rChannels * rBits / 8, h + 32);
  qToLittleEndian<quint16>(rBits, h + 34);
  memcpy(h + 36, "data", 4);
  qToLittleEndian<quint32>(rPcm.size(), h + 40);
  return header + rPcm;
}
} // namespace

TEST_F(MediaCli, BeatmapPrintsTheRulersMarkers) {
  // Out of order on purpose, with two markers at 1500 and two unusable times. Expected is one
  // entry per time, sorted, with type 0 at 1500 as in the first of the pair, and without \"x\" and
  // -1.
  write("m.czm",
        "<CadenzMap><Marker type=\"1\">3000</Marker><Marker>1500</Marker>"
        "<Marker type=\"2\">1500</Marker><Marker>x</Marker><Marker>-1</Marker></CadenzMap>");
  const tCliRunR good = run({"beatmap", path("m.czm")});
  EXPECT_EQ(good.fStatus, 0) << good.fErr.toStdString();
  EXPECT_EQ(good.Json()["markers"].toArray(),
            (QJsonArray{QJsonArray{1500, 0}, QJsonArray{3000, 1}}));

  // Well-formed XML with another root element: the command fails but still prints an empty marker
  // list, unlike lyrics below, which prints nothing.
  write("wrong.czm", "<Map><Marker>10</Marker></Map>");
  const tCliRunR wrong = run({"beatmap", path("wrong.czm")});
  EXPECT_EQ(wrong.fStatus, 1);
  EXPECT_EQ(wrong.Json()["markers"].toArray(), QJsonArray{});
  EXPECT_TRUE(wrong.fErr.contains("Could not read the beat map wrong.czm: it is not a beat map"))
      << wrong.fErr.toStdString();

  // The closing tag is missing, so this fails as XML.
  write("broken.czm", "<CadenzMap><Marker>10</Marker>");
  const tCliRunR broken = run({"beatmap", path("broken.czm")});
  EXPECT_EQ(broken.fStatus, 1);
  EXPECT_TRUE(broken.Json().contains("markers"));
  EXPECT_FALSE(broken.fErr.trimmed().isEmpty());
}

TEST_F(MediaCli, LyricsPrintsPromptsWithTheirEnds) {
  // The t attribute holds start and duration in seconds, and \".25\" without a leading zero must
  // read as 250 ms. The last prompt doesn't end at 1200 + 250 = 1450 but at 2147483647, the
  // largest 32-bit int, as no prompt follows it.
  write("l.kml", "<karaoke><pg id=\"lyrics.1\"><ln><lyr s=\"Hel\" t=\"1.0,0.2\"/>"
                 "<lyr s=\"lo \" t=\"1.2,.25\"/></ln></pg></karaoke>");
  const tCliRunR good = run({"lyrics", path("l.kml")});
  EXPECT_EQ(good.fStatus, 0) << good.fErr.toStdString();
  EXPECT_EQ(
      good.Json()["prompts"].toArray(),
      (QJsonArray{
          QJsonObject{{"time", 1000}, {"duration", 200}, {"end", 1200}, {"text", "Hel"}},
          QJsonObject{{"time", 1200}, {"duration", 250}, {"end", 2147483647}, {"text", "lo "}}}));

  write("wrong.kml", "<lyrics/>");
  const tCliRunR wrong = run({"lyrics", path("wrong.kml")});
  EXPECT_EQ(wrong.fStatus, 1);
  EXPECT_TRUE(wrong.fOut.isEmpty());
  EXPECT_TRUE(wrong.fErr.contains("expected 'karaoke' node, not found"));
}

TEST_F(MediaCli, TrackFilesLooksInTheMetadataFolder) {
  write("home/metadata/song12.czm", "<CadenzMap/>");
  write("home/metadata/song12.kml", "<karaoke/>");
  // The song itself is never created; the lookup goes by name, and song12A matches the files of
  // song12.
  const tCliRunR found = run({"track-files", "/music/song12A.mp3"});
  EXPECT_EQ(found.fStatus, 0);
  EXPECT_EQ(
      found.Json(),
      (QJsonObject{{"mapFile", QDir::toNativeSeparators(path("home/metadata/song12.czm"))},
                   {"lyricsFile", QDir::toNativeSeparators(path("home/metadata/song12.kml"))}}));
  // Only the final letter differs, yet nothing is found, and that is reported as empty strings.
  const tCliRunR none = run({"track-files", "/music/song12B.mp3"});
  EXPECT_EQ(none.Json(), (QJsonObject{{"mapFile", ""}, {"lyricsFile", ""}}));
}

TEST_F(MediaCli, DecodeReportsTheBufferAndTheHashOfItsPcm) {
  // One second of stereo 16-bit sound: 22050 frames of 4 bytes. 37 shares no factor with 20000, so
  // the 44100 samples take on every value from 0 - 9000 to 19999 - 9000, which gives the minimum
  // of -9000 and the maximum of 10999 expected below. The hash covers the samples without the
  // header.
  QByteArray pcm(4 * 22050, 0);
  for (int i = 0; i < pcm.size() / 2; ++i)
    qToLittleEndian<qint16>(qint16((i * 37) % 20000 - 9000), pcm.data() + 2 * i);
  write("s.wav", wav(22050, 2, 16, pcm));
  const tCliRunR good = run({"decode", path("s.wav")});
  EXPECT_EQ(good.fStatus, 0) << good.fErr.toStdString();
  EXPECT_EQ(
      good.Json(),
      (QJsonObject{
          {"sampleRate", 22050},
          {"channels", 2},
          {"bitsPerSample", 16},
          {"frames", 22050},
          {"durationMs", 1000},
          {"minSample", -9000},
          {"maxSample", 10999},
          {"sha256", QString::fromLatin1(
                         QCryptographicHash::hash(pcm, QCryptographicHash::Sha256).toHex())}}));
  // The temporary PCM file is gone afterwards.
  EXPECT_TRUE(QDir(path("home")).entryList({"pcm*.tmp"}, QDir::Files).isEmpty());

  // An empty file and a missing one must fail alike, with the file named in the error.
  write("empty.mp3", "");
  for (const QString &name : {"missing.mp3", "empty.mp3"}) {
    const tCliRunR bad = run({"decode", path(name)});
    EXPECT_EQ(bad.fStatus, 1) << name.toStdString();
    EXPECT_TRUE(bad.fOut.isEmpty()) << name.toStdString();
    EXPECT_TRUE(bad.fErr.contains(name.toUtf8())) << bad.fErr.toStdString();
  }
}
