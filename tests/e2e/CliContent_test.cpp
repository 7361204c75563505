// vantorel-cli frame and content-info, run as a user runs them: a project
// file with real photos and a real WAV track in a temporary folder.

#include "support/CliRunner.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {
class CliContent : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    // Eight seconds of stereo sound: the 8000 ms and 8 * 44100 samples in the tests below come
    // from here, so changing the length changes their expected numbers.
    WriteWav(Path("music.wav"), 44100, 2, 8);
    // One landscape and one portrait photo in clearly different colours, so a single pixel tells
    // which of them a frame shows.
    WritePhoto(Path("red.jpg"), 800, 600, qRgb(200, 40, 40));
    WritePhoto(Path("green.jpg"), 600, 800, qRgb(40, 200, 40));
    // Tests that need another range or more photos write over this same file, which Info reads by
    // its fixed name.
    WriteProject(Path("p.cpf"), -1, -1);
  }

  QString Path(const QString &rName) const { return fDir.filePath(rName); }

  static void WriteWav(const QString &rPath, int rRate, int rChannels, int rSeconds) {
    // One frame holds a sample for each channel: 44100 * 8 gives 352800 frames, which in 16-bit
    // stereo take 1411200 bytes.
    const int frames = rRate * rSeconds;
    QByteArray pcm;
    QDataStream out(&pcm, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Each channel gets the same 440 Hz sine sample, interleaved as WAV expects. The peak of 8000
    // stays well inside the 16-bit range.
    for (int f = 0; f < frames; ++f)
      for (int c = 0; c < rChannels; ++c)
        out << qint16(std::lround(8000 * std::sin(f * 2 * M_PI * 440 / rRate)));
    QByteArray wav;
    QDataStream w(&wav, QIODevice::WriteOnly);
    w.setByteOrder(QDataStream::LittleEndian);
    // writeRawData puts down just the four letters; streaming a char pointer with << would add a
    // length in front and break the header.
    w.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own eight bytes: the rest of the 44-byte header is 36, so here
    // 36 + 1411200 = 1411236.
    w << quint32(36 + pcm.size());
    w.writeRawData("WAVEfmt ", 8);
    // The format block is 16 bytes long: PCM, channels, rate, bytes per second, bytes per frame,
    // bits per sample. For 44100 Hz stereo that is 176400 bytes per second and 4 per frame.
    w << quint32(16) << quint16(1) << quint16(rChannels) << quint32(rRate)
      << quint32(rRate * rChannels * 2) << quint16(rChannels * 2) << quint16(16);
    w.writeRawData("data", 4);
    w << quint32(pcm.size());
    // The samples are appended behind the stream's back, which works because w writes nothing
    // after the size field.
    wav += pcm;
    QFile file(rPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wav);
  }

  static void WritePhoto(const QString &rPath, int rWidth, int rHeight, QRgb rColour) {
    QImage photo(rWidth, rHeight, QImage::Format_RGB32);
    // JPEG does not keep colours exactly, even at quality 98, so the pixels are compared through
    // Near and not for equality.
    photo.fill(rColour);
    ASSERT_TRUE(photo.save(rPath, "JPG", 98));
  }

  // Red at 0 and green at 3000 ms, then rMore photos a second apart from
  // 5000 ms on.
  void WriteProject(const QString &rPath, int rStart, int rStop, const QStringList &rMore = {}) {
    // The declared encoding must agree with the toLatin1 call that writes the text out.
    QString text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<CorvestaProject>\r\n"
                   "\t<Content>\r\n\t\t<MusicID>-1</MusicID>\r\n";
    text += QString("\t\t<MusicFile>%1</MusicFile>\r\n").arg(Path("music.wav"));
    text += "\t\t<MapFile></MapFile>\r\n\t\t<LyricsFile></LyricsFile>\r\n";
    // A start and stop of -1 leave the range unset, and the whole track is then used.
    text += QString("\t\t<Start>%1</Start>\r\n\t\t<Stop>%2</Stop>\r\n").arg(rStart).arg(rStop);
    // Both fades are switched on, which adds one transition at each end of the video and a gain
    // ramp at each end of the sound.
    text += "\t\t<FadeIn>1</FadeIn>\r\n\t\t<FadeOut>1</FadeOut>\r\n\t</Content>\r\n\t<Events>\r\n";
    text += QString("\t\t<Event type=\"photo\">\r\n\t\t\t<Time>0</Time>\r\n\t\t\t<Rotate>0</Rotate>"
                    "\r\n\t\t\t<File>%1</File>\r\n\t\t</Event>\r\n")
                .arg(Path("red.jpg"));
    // Only the green photo names a transition. This is the one that --no-effects takes away, while
    // the fades do not depend on an event.
    text += QString("\t\t<Event type=\"photo\">\r\n\t\t\t<Time>3000</Time>\r\n\t\t\t<Rotate>0"
                    "</Rotate>\r\n\t\t\t<File>%1</File>\r\n"
                    "\t\t\t<Transition type=\"alpha_dissolve\"/>\r\n\t\t</Event>\r\n")
                .arg(Path("green.jpg"));
    // Three more photos, for example, land at 5000, 6000 and 7000 ms, all before the 8000 ms end
    // of the track.
    for (int i = 0; i < rMore.size(); ++i)
      text += QString("\t\t<Event type=\"photo\">\r\n\t\t\t<Time>%1</Time>\r\n\t\t\t<Rotate>0"
                      "</Rotate>\r\n\t\t\t<File>%2</File>\r\n\t\t</Event>\r\n")
                  .arg(5000 + 1000 * i)
                  .arg(rMore[i]);
    text += "\t</Events>\r\n</CorvestaProject>\r\n";
    QFile file(rPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toLatin1());
  }

  // The program's home lies in the temporary folder too, so each test starts without files left by
  // another.
  tCliRunR Run(const QStringList &rArgs) { return RunCli(rArgs, fDir.filePath("home")); }

  QJsonObject Info(const QStringList &rArgs) {
    const tCliRunR run = Run(QStringList{"content-info", Path("p.cpf")} + rArgs);
    // The function returns a value, so it cannot use ASSERT. After a failed run the object is
    // empty and its fields read as 0 or an empty string.
    EXPECT_EQ(run.fStatus, 0) << run.fErr.toStdString();
    return QJsonDocument::fromJson(run.fOut).object();
  }

  QTemporaryDir fDir;
};

// Each channel may differ by up to 4, inclusive: 196 matches 200, 195 does not.
bool Near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 4 && std::abs(qGreen(a) - qGreen(b)) <= 4 &&
         std::abs(qBlue(a) - qBlue(b)) <= 4;
}
} // namespace

TEST_F(CliContent, ContentInfoListsFormatAndProducers) {
  const QJsonObject info = Info({});
  EXPECT_EQ(info["width"].toInt(), 640);
  EXPECT_EQ(info["height"].toInt(), 480);
  EXPECT_EQ(info["frameRate"].toInt(), 30);
  EXPECT_EQ(info["sampleRate"].toInt(), 44100);
  EXPECT_EQ(info["channels"].toInt(), 2);
  EXPECT_EQ(info["bitsPerSample"].toInt(), 16);
  EXPECT_EQ(info["sampleCount"].toInt(), 8 * 44100); // unset range: the whole track

  const QJsonArray frames = info["frames"].toArray();
  ASSERT_EQ(frames.size(), 3);
  // Neighbouring frames overlap while one turns into the other: red lasts until 3000 and green
  // begins at 2500, so both are there for the 500 ms of the dissolve.
  EXPECT_EQ(frames[0].toObject(), (QJsonObject{{"start", 0}, {"stop", 3000}, {"kind", "static"}}));
  EXPECT_EQ(frames[1].toObject(),
            (QJsonObject{{"start", 2500}, {"stop", 8000}, {"kind", "static"}}));
  // The closing black frame gives the fade-out its target, over the last 500 ms of the 8000 ms
  // track.
  EXPECT_EQ(frames[2].toObject(),
            (QJsonObject{{"start", 7500}, {"stop", 8000}, {"kind", "black"}}));
  const QJsonArray transitions = info["transitions"].toArray();
  // Fade-in, the dissolve into green, fade-out, in order of time; hence index 1 is the photo's
  // own.
  ASSERT_EQ(transitions.size(), 3);
  for (const auto &t : transitions)
    EXPECT_EQ(t.toObject()["kind"].toString(), "alpha_dissolve");
  EXPECT_EQ(transitions[1].toObject()["start"].toInt(), 2500);

  const QJsonArray sounds = info["sounds"].toArray();
  ASSERT_EQ(sounds.size(), 3);
  // Sound positions count samples, not milliseconds, and the stop is inclusive: a fade-in of two
  // seconds covers 2 * 44100 = 88200 samples, 0 to 88199.
  EXPECT_EQ(sounds[0].toObject(),
            (QJsonObject{{"start", 0}, {"stop", 88199}, {"fromGain", 0.0}, {"toGain", 1.0}}));
  // The last sample of the track is 352800 - 1 = 352799, and the gain ends there at zero.
  EXPECT_EQ(sounds[2].toObject()["stop"].toInt(), 8 * 44100 - 1);
  EXPECT_EQ(sounds[2].toObject()["toGain"].toDouble(), 0.0);
}

TEST_F(CliContent, ContentInfoFollowsSizeSpeedEffectsAndRange) {
  const QJsonObject small = Info({"--size", "small", "--fast", "--range", "1000", "5000"});
  EXPECT_EQ(small["width"].toInt(), 360);
  EXPECT_EQ(small["height"].toInt(), 270);
  EXPECT_EQ(small["frameRate"].toInt(), 20);
  // The range 1000 to 5000 ms is 4 s long, which makes 176400 samples.
  EXPECT_EQ(small["sampleCount"].toInt(), 4 * 44100);
  // Times are counted from the start of the range: red ends at 3000 in the project, so at 3000 -
  // 1000 = 2000 here.
  EXPECT_EQ(small["frames"].toArray()[0].toObject()["stop"].toInt(), 2000);

  const QJsonObject medium = Info({"--size", "medium", "--no-effects"});
  EXPECT_EQ(medium["width"].toInt(), 560);
  // Without --fast this size runs at 15 frames a second.
  EXPECT_EQ(medium["frameRate"].toInt(), 15);
  // The photo's own dissolve is gone; the fades stay.
  EXPECT_EQ(medium["transitions"].toArray().size(), 2);

  // The project's own range is the default.
  WriteProject(Path("p.cpf"), 2000, 6000);
  // 2000 to 6000 ms is again 4 s, this time without --range on the command line.
  EXPECT_EQ(Info({})["sampleCount"].toInt(), 4 * 44100);
}

TEST_F(CliContent, FrameWritesTheProvidersPictureWithTheLogo) {
  const tCliRunR run = Run({"frame", Path("p.cpf"), "--time", "1500", "-o", Path("a.png")});
  ASSERT_EQ(run.fStatus, 0) << run.fErr.toStdString();
  const QImage frame(Path("a.png"));
  ASSERT_EQ(frame.size(), QSize(640, 480));
  // At 1500 ms red is alone on the screen: the fade-in is over and the dissolve begins only at
  // 2500.
  EXPECT_TRUE(Near(frame.pixel(320, 240), qRgb(200, 40, 40)));
  EXPECT_FALSE(Near(frame.pixel(60, 445), qRgb(200, 40, 40))); // the logo

  // At 4000 ms the dissolve into green is complete, so the centre shows the second photo unmixed.
  const tCliRunR ppm = Run(
      {"frame", Path("p.cpf"), "--time", "4000", "--size", "small", "--fast", "-o", Path("b.ppm")});
  ASSERT_EQ(ppm.fStatus, 0) << ppm.fErr.toStdString();
  const QImage small(Path("b.ppm"), "PPM");
  ASSERT_EQ(small.size(), QSize(360, 270));
  EXPECT_TRUE(Near(small.pixel(180, 135), qRgb(40, 200, 40)));
  // PPM stores pixels without loss, so black can be tested exactly. Scaled to 270 px high, the
  // 600x800 photo is about 202 px wide and leaves some 79 px free on either side.
  EXPECT_EQ(small.pixel(5, 5), qRgb(0, 0, 0)); // a portrait photo: bands at the sides

  // Past the end: black with the logo.
  const tCliRunR end = Run({"frame", Path("p.cpf"), "--time", "9000", "-o", Path("c.png")});
  ASSERT_EQ(end.fStatus, 0);
  const QImage black(Path("c.png"));
  EXPECT_EQ(black.pixel(320, 240), qRgb(0, 0, 0));
  // The logo is drawn over black as well, so this spot must differ from the background.
  EXPECT_NE(black.pixel(60, 445), qRgb(0, 0, 0));
}

TEST_F(CliContent, BadArgumentsFailWithAMessage) {
  const QList<QStringList> cases = {
      {"frame", Path("p.cpf"), "-o", Path("x.png")},                 // no --time
      {"frame", Path("p.cpf"), "--time", "10"},                      // no -o
      {"frame", Path("p.cpf"), "--time", "10", "-o", Path("x.jpg")}, // format
      {"frame", Path("p.cpf"), "--time", "10", "--size", "huge", "-o", Path("x.png")},
      {"frame", Path("missing.cpf"), "--time", "10", "-o", Path("x.png")},
      {"content-info", Path("p.cpf"), "--range", "5000", "1000"},
      {"content-info"},
  };
  // Each refusal has the same shape: status 1, a reason on standard error, and nothing on standard
  // output that a script could take for a result.
  for (const QStringList &args : cases) {
    const tCliRunR run = Run(args);
    EXPECT_EQ(run.fStatus, 1) << args.join(' ').toStdString();
    EXPECT_FALSE(run.fErr.trimmed().isEmpty()) << args.join(' ').toStdString();
    EXPECT_TRUE(run.fOut.isEmpty());
  }
  // Checked once after the loop, since the cases share the name x.png and none of them may create
  // it.
  EXPECT_FALSE(QFile::exists(Path("x.png")));
}

// A photo that cannot be decoded is left out of the video; the user hears
// about each one, and --strict turns them into an error before anything is
// written.
TEST_F(CliContent, DroppedPhotosAreReportedOrRefused) {
  // This file exists but holds no image, while missing.jpg is never created: the two ways a photo
  // can fail to load.
  QFile broken(Path("broken.jpg"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();
  // Twice, to show each photo is reported once, in the order of its first
  // event.
  WriteProject(Path("p.cpf"), -1, -1,
               {Path("missing.jpg"), Path("broken.jpg"), Path("missing.jpg")});
  // Only the beginnings of the messages are fixed. For the broken file the reason after the colon
  // is left open.
  const QStringList warnings = {
      QString("warning: photo \"%1\" dropped: cannot open file: ").arg(Path("missing.jpg")),
      QString("warning: photo \"%1\" dropped: ").arg(Path("broken.jpg"))};
  // Picks the photo warnings out of standard error, ignores other lines such as progress, and
  // wants exactly the expected ones in order, each beginning with the command's name.
  const auto warned = [&](const QByteArray &rErr, const QString &rCommand) {
    const QList<QByteArray> lines = rErr.trimmed().split('\n');
    QStringList found;
    for (const QByteArray &line : lines)
      if (line.contains(": warning: photo "))
        found << QString::fromUtf8(line);
    // Besides catching a repeated warning, the equal sizes keep warnings[i] within its list in the
    // loop below.
    if (found.size() != warnings.size())
      return false;
    for (int i = 0; i < found.size(); ++i)
      if (!found[i].startsWith(rCommand + ": " + warnings[i]))
        return false;
    return true;
  };

  // Leaving photos out is no failure without --strict, so the video is still made. One second of
  // it is enough to show that.
  const tCliRunR render = Run({"render", Path("p.cpf"), "-o", Path("v.mp4"), "--profile", "upload",
                               "--range", "0", "1000"});
  ASSERT_EQ(render.fStatus, 0) << render.fErr.constData();
  EXPECT_TRUE(warned(render.fErr, "render")) << render.fErr.constData();
  // Three events failed but two files did, so the list has two entries.
  EXPECT_EQ(render.Json()["dropped"].toArray(),
            (QJsonArray{Path("missing.jpg"), Path("broken.jpg")}));
  EXPECT_TRUE(QFileInfo(Path("v.mp4")).isFile());

  const tCliRunR info = Run({"content-info", Path("p.cpf")});
  ASSERT_EQ(info.fStatus, 0) << info.fErr.constData();
  EXPECT_TRUE(warned(info.fErr, "content-info")) << info.fErr.constData();
  // The dropped photos' events are gone: red and green remain.
  EXPECT_EQ(info.Json()["frames"].toArray().size(), 3);

  const QList<QStringList> strict = {
      {"render", Path("p.cpf"), "-o", Path("s.mp4"), "--strict"},
      {"frame", Path("p.cpf"), "--time", "0", "-o", Path("s.png"), "--strict"},
      {"content-info", Path("p.cpf"), "--strict"},
  };
  // The warnings still come first, so the user learns which photos are meant; the error follows as
  // the last line. It counts photos, so the result is 2 although three events used them.
  for (const QStringList &args : strict) {
    const tCliRunR run = Run(args);
    EXPECT_EQ(run.fStatus, 1) << args.join(' ').toStdString();
    EXPECT_TRUE(warned(run.fErr, args[0])) << run.fErr.constData();
    EXPECT_TRUE(run.fErr.trimmed().endsWith(
        QString("%1: 2 of the project's photos could not be loaded (--strict)")
            .arg(args[0])
            .toUtf8()))
        << run.fErr.constData();
    EXPECT_TRUE(run.fOut.isEmpty()) << args.join(' ').toStdString();
  }
  EXPECT_FALSE(QFile::exists(Path("s.mp4")));
  EXPECT_FALSE(QFile::exists(Path("s.png")));
  // Hidden files are included in the search, so a partly written output would be found under a
  // dotted name too.
  EXPECT_TRUE(QDir(fDir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty());

  // With every photo good, --strict changes nothing.
  WriteProject(Path("p.cpf"), -1, -1);
  const tCliRunR good = Run({"content-info", Path("p.cpf"), "--strict"});
  EXPECT_EQ(good.fStatus, 0) << good.fErr.constData();
  EXPECT_TRUE(good.fErr.isEmpty()) << good.fErr.constData();
}

// The track is 8 s long.
TEST_F(CliContent, RangePastTheMusicIsClampedWithAWarning) {
  const tCliRunR past = Run({"content-info", Path("p.cpf"), "--range", "6000", "50000000"});
  ASSERT_EQ(past.fStatus, 0) << past.fErr.constData();
  EXPECT_EQ(past.fErr.trimmed(),
            QString("content-info: warning: the music \"%1\" ends at 8000 ms, before the range "
                    "6000..50000000 ms does; the range is clamped to 6000..8000 ms")
                .arg(Path("music.wav"))
                .toUtf8());
  // What remains of the range is 6000 to 8000 ms, or 88200 samples.
  EXPECT_EQ(past.Json()["sampleCount"].toInt(), 2 * 44100);

  // The project's own stop, past the track, is clamped the same way.
  WriteProject(Path("p.cpf"), 1000, 9000);
  const tCliRunR own = Run({"content-info", Path("p.cpf")});
  ASSERT_EQ(own.fStatus, 0) << own.fErr.constData();
  EXPECT_TRUE(own.fErr.contains("is clamped to 1000..8000 ms")) << own.fErr.constData();
  // 1000 to 8000 ms leaves 7 s, or 308700 samples.
  EXPECT_EQ(own.Json()["sampleCount"].toInt(), 7 * 44100);

  // A range wholly after the music holds nothing to show.
  const tCliRunR after =
      Run({"frame", Path("p.cpf"), "--range", "8000", "9000", "--time", "0", "-o", Path("x.png")});
  // The range begins exactly where the music ends. That already counts as after it, and it is an
  // error where the cases above were only clamped.
  EXPECT_EQ(after.fStatus, 1);
  EXPECT_EQ(after.fErr.trimmed(),
            QString("frame: the range 8000..9000 ms starts after the music \"%1\" ends at 8000 ms")
                .arg(Path("music.wav"))
                .toUtf8());
  EXPECT_FALSE(QFile::exists(Path("x.png")));
}

// Run as root without a login session (CI, containers), a successful call
// still leaves stderr to the command's own messages: none here.
TEST_F(CliContent, SuccessfulCallsKeepStderrEmpty) {
  const QList<QStringList> calls = {
      {"content-info", Path("p.cpf")},
      {"frame", Path("p.cpf"), "--time", "1500", "-o", Path("a.png")},
      {"decode", Path("music.wav")},
  };
  for (const QStringList &args : calls) {
    const tCliRunR run = RunCli(args, fDir.filePath("home"), {{"XDG_RUNTIME_DIR", QString()}});
    EXPECT_EQ(run.fStatus, 0) << args.join(' ').toStdString();
    // Compared untrimmed, so even a lone line break on standard error fails the test.
    EXPECT_EQ(run.fErr, QByteArray()) << args.join(' ').toStdString();
  }
}
