// Decoding music files through the loader into the sound buffer: exact PCM,
// FFmpeg's own decode sample for sample, the completion on the creating
// thread, and the files that are broken, empty, odd or too long.

#include "media/AudioDecoder.h"
#include "media/LoadBuffer.h"
#include "media/SoundBuffer.h"
#include "support/GeneratedSong.h"
#include "support/MediaTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <vector>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
// Two seconds of a tone over noise (so sample values vary), encoded once
// per run in every compressed format, with FFmpeg's own decode of each.
// 24-bit and float WAV are delivered as 16-bit, converted as FFmpeg does.
const QStringList cFormats = {"a.mp3", "a.wma", "a.flac", "a.ogg", "a.m4a", "a24.wav", "af.wav"};

class LoadBufferTest : public ::testing::Test {
protected:
  void SetUp() override { EnsureApp(); }
  QString file(const QString &rName) const { return fHome.File(rName); }
  tTempHomeC fHome;
};

class LoadBufferTracksTest : public LoadBufferTest {
protected:
  static void SetUpTestSuite() {
    EnsureApp();
    sTracks = new QTemporaryDir;
    const QStringList codecs[] = {{"-c:a", "libmp3lame", "-b:a", "128k"},
                                  {"-c:a", "wmav2"},
                                  {"-c:a", "flac"},
                                  {"-c:a", "libvorbis"},
                                  {"-c:a", "aac"},
                                  {"-c:a", "pcm_s24le"},
                                  {"-c:a", "pcm_f32le"}};
    QStringList encode = {"-f", "lavfi", "-i",
                          "sine=f=440:d=2,volume=0.6[a];anoisesrc=d=2:a=0.1:s=7[b];"
                          "[a][b]amix=inputs=2"};
    QStringList decode = {"-max_error_rate", "1"};
    for (int i = 0; i < cFormats.size(); ++i) {
      encode << "-ac"
             << "2"
             << "-ar"
             << "44100" << codecs[i] << track(cFormats[i]);
      decode << "-i" << track(cFormats[i]);
    }
    for (int i = 0; i < cFormats.size(); ++i)
      decode << "-map" << QString("%1:a").arg(i) << "-f"
             << "s16le" << track(cFormats[i] + ".raw");
    RunFfmpeg(encode);
    RunFfmpeg(decode);
  }
  static void TearDownTestSuite() {
    delete sTracks;
    sTracks = nullptr;
  }
  static QString track(const QString &rName) { return sTracks->filePath(rName); }

  static QTemporaryDir *sTracks;
};
QTemporaryDir *LoadBufferTracksTest::sTracks = nullptr;

int minOf16(const QByteArray &rPcm) {
  int lo = 2147483647;
  for (qsizetype i = 0; i + 1 < rPcm.size(); i += 2)
    lo = std::min<int>(lo, int16_t(uint8_t(rPcm[i]) | uint8_t(rPcm[i + 1]) << 8));
  return lo;
}
int maxOf16(const QByteArray &rPcm) {
  int hi = -2147483647;
  for (qsizetype i = 0; i + 1 < rPcm.size(); i += 2)
    hi = std::max<int>(hi, int16_t(uint8_t(rPcm[i]) | uint8_t(rPcm[i + 1]) << 8));
  return hi;
}
} // namespace

TEST_F(LoadBufferTest, WavSamplesComeOutExactly) {
  struct tCaseR {
    int fRate, fChannels, fBits, fFrames;
  };
  // 16-bit stereo, 8-bit mono (kept unsigned 8-bit), six channels.
  for (const tCaseR &c :
       {tCaseR{44100, 2, 16, 30000}, tCaseR{22050, 1, 8, 20001}, tCaseR{48000, 6, 16, 12345}}) {
    const QByteArray pcm = NoiseBytes(qsizetype(c.fFrames) * c.fChannels * c.fBits / 8, c.fFrames);
    const QString path = file(QString("t%1.wav").arg(c.fChannels));
    WriteWav(path, c.fRate, c.fChannels, c.fBits, pcm);
    tSoundBufferC buffer;
    const tLoadResultR result = LoadThroughLoader(path, buffer);
    ASSERT_TRUE(result.fStarted) << result.fError.toStdString();
    EXPECT_EQ(result.fError, QString());
    EXPECT_EQ(buffer.SampleRate(), c.fRate);
    EXPECT_EQ(buffer.Channels(), c.fChannels);
    EXPECT_EQ(buffer.BitsPerSample(), c.fBits);
    EXPECT_EQ(buffer.FrameCount(), c.fFrames);
    EXPECT_EQ(result.fDuration, int(int64_t(c.fFrames) * 1000 / c.fRate));
    EXPECT_TRUE(ReadAllFrames(buffer) == pcm) << c.fChannels << " channels";
    if (c.fBits == 8) {
      const auto [lo, hi] = std::minmax_element(
          pcm.begin(), pcm.end(), [](char a, char b) { return uint8_t(a) < uint8_t(b); });
      EXPECT_EQ(buffer.MinSample(), uint8_t(*lo));
      EXPECT_EQ(buffer.MaxSample(), uint8_t(*hi));
    } else {
      EXPECT_EQ(buffer.MinSample(), minOf16(pcm));
      EXPECT_EQ(buffer.MaxSample(), maxOf16(pcm));
    }
  }
}

TEST_F(LoadBufferTracksTest, CompressedTracksMatchFfmpegsOwnDecode) {
  for (const QString &name : cFormats) {
    const std::string shown = name.toStdString();
    const QByteArray expected = ReadFile(track(name + ".raw"));
    ASSERT_FALSE(expected.isEmpty()) << shown;
    tSoundBufferC buffer;
    const tLoadResultR result = LoadThroughLoader(track(name), buffer);
    EXPECT_EQ(result.fError, QString()) << shown;
    EXPECT_EQ(buffer.Channels(), 2) << shown;
    EXPECT_EQ(buffer.BitsPerSample(), 16) << shown;
    EXPECT_EQ(buffer.SampleRate(), 44100) << shown;
    EXPECT_EQ(qsizetype(buffer.FrameCount()) * 4, expected.size()) << shown;
    EXPECT_TRUE(ReadAllFrames(buffer) == expected) << shown << " differs from ffmpeg's decode";
    EXPECT_GT(result.fDuration, 1900) << shown;
    EXPECT_TRUE(result.fDurationBeforeFrames) << shown;
    EXPECT_TRUE(result.fCompletedOnCreatingThread) << shown;
  }
  // The MP3 encoder's delay and padding are trimmed: exactly the source's
  // frames come back, none lost at the start or the end.
  tSoundBufferC buffer;
  LoadThroughLoader(track("a.mp3"), buffer);
  EXPECT_EQ(buffer.FrameCount(), 2 * 44100);
}

TEST_F(LoadBufferTest, UnreadableAndHostileFilesAreRefusedPromptly) {
  WriteFile(file("empty.mp3"), QByteArray());
  WriteFile(file("text.mp3"), "this is not a music file, just words\n");
  WriteFile(file("notes.txt"), "neither is this\n");
  RunFfmpeg(
      {"-f", "lavfi", "-i", "color=c=red:s=16x16:d=0.04", "-frames:v", "1", file("picture.png")});
  // Playlists name other files (here a real track beside them); one without
  // an end waits for more segments for ever.
  RunFfmpeg({"-f", "lavfi", "-i", "sine=d=1", file("secret.mp3")});
  const QByteArray playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nsecret.mp3\n";
  WriteFile(file("finished.m3u8"), playlist + "#EXT-X-ENDLIST\n");
  WriteFile(file("live.m3u8"), playlist);
  WriteFile(file("playlist.mp3"), playlist + "#EXT-X-ENDLIST\n");
  // 86 bytes whose LIST chunk and its one entry claim 1.7 GB: FFmpeg
  // allocates and clears what the entry claims before it finds the file short.
  auto u32 = [](quint32 rValue) {
    QByteArray bytes(4, 0);
    qToLittleEndian(rValue, bytes.data());
    return bytes;
  };
  const QByteArray format = QByteArray::fromHex("0100020044ac000010b1020004001000");
  const QByteArray list = "INFOINAM" + u32(1700000000) + "0123456789";
  const QByteArray body = "WAVEfmt " + u32(16) + format + "LIST" + u32(1700000000 + 16) + list +
                          "data" + u32(12) + QByteArray(12, 0);
  const QByteArray hugeList = "RIFF" + u32(body.size()) + body;
  ASSERT_EQ(hugeList.size(), 86);
  WriteFile(file("huge-list.wav"), hugeList);
  ASSERT_TRUE(QDir(fHome.Path()).mkdir("folder.mp3"));

  struct tCaseR {
    QString fPath;
    const char *fReason; // in the message after the file's name
  };
  std::vector<tCaseR> cases = {
      {file("missing.mp3"), "the file does not exist"},
      {file("empty.mp3"), "the file is empty"},
      {file("text.mp3"), ""},
      {file("notes.txt"), ""},
      {file("picture.png"), "not a music file"},
      {file("finished.m3u8"), "not a music file (Apple HTTP Live Streaming)"},
      {file("live.m3u8"), "not a music file"},
      {file("playlist.mp3"), "not a music file"},
      {file("huge-list.wav"), "damaged"},
      {file("folder.mp3"), "not a regular file"},
  };
#ifdef Q_OS_UNIX
  // Opening a FIFO blocks until a writer comes; a device never ends.
  ASSERT_EQ(mkfifo(QFile::encodeName(file("fifo.mp3")).constData(), 0600), 0);
  cases.push_back({file("fifo.mp3"), "not a regular file"});
  cases.push_back({"/dev/zero", "not a regular file"});
#endif
  for (const tCaseR &c : cases) {
    const std::string shown = c.fPath.toStdString();
    const long peakBefore = PeakMemoryKiB();
    QElapsedTimer clock;
    clock.start();
    tSoundBufferC buffer;
    const tLoadResultR result = LoadThroughLoader(c.fPath, buffer);
    // Generous bounds that only a stall or a claimed size paid in full pass.
    EXPECT_LT(clock.elapsed(), 5000) << shown;
    EXPECT_LT(PeakMemoryKiB() - peakBefore, 64 * 1024) << shown;
    EXPECT_FALSE(result.fStarted) << shown;
    EXPECT_TRUE(result.fError.contains(QDir::toNativeSeparators(c.fPath) + "\"")) << shown;
    EXPECT_TRUE(result.fError.contains(c.fReason)) << result.fError.toStdString();
    EXPECT_EQ(buffer.FrameCount(), 0) << shown;
    EXPECT_TRUE(buffer.FileName().isEmpty()) << shown;
  }
}

TEST_F(LoadBufferTest, AStepOfFfmpegThatRunsOutOfTimeIsGivenUp) {
  WriteWav(file("short.wav"), 8000, 1, 16, NoiseBytes(2 * 800, 5));
  try {
    tAudioDecoderC decoder(file("short.wav"), std::chrono::milliseconds(0));
    ADD_FAILURE() << "opened without any time";
  } catch (const std::runtime_error &error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot open \"" + QDir::toNativeSeparators(file("short.wav")).toStdString() +
                  "\": it took too long: nothing could be read for 0 seconds");
  }
  tAudioDecoderC decoder(file("short.wav"));
  tPcmBlockR block;
  int frames = 0;
  while (decoder.Next(block))
    frames += block.fFrames;
  EXPECT_EQ(frames, 800);
}

TEST_F(LoadBufferTracksTest, DamagedMp3DecodesWhatCanBeDecoded) {
  const QByteArray bytes = ReadFile(track("a.mp3"));
  WriteFile(file("truncated.mp3"), bytes.left(bytes.size() / 3));
  QByteArray damaged = bytes;
  std::mt19937 random(5);
  for (int i = 0; i < 2000; ++i)
    damaged[2000 + qsizetype(random() % (damaged.size() - 2000))] = char(random());
  WriteFile(file("damaged.mp3"), damaged);
  // A valid header followed by garbage.
  WriteFile(file("garbage.mp3"), bytes.left(3000) + NoiseBytes(60000, 9));

  for (const QString name : {"truncated.mp3", "damaged.mp3", "garbage.mp3"}) {
    tSoundBufferC buffer;
    const tLoadResultR result = LoadThroughLoader(file(name), buffer);
    ASSERT_TRUE(result.fStarted) << result.fError.toStdString();
    EXPECT_GT(buffer.FrameCount(), 0) << name.toStdString();
    EXPECT_LT(buffer.FrameCount(), 2 * 44100 + 1) << name.toStdString();
    const QByteArray expected = FfmpegS16(file(name));
    if (name != "damaged.mp3") {
      EXPECT_TRUE(ReadAllFrames(buffer) == expected) << name.toStdString();
      // Cut short of the length its header declares: said so.
      if (name == "truncated.mp3")
        EXPECT_TRUE(result.fError.startsWith("The music in truncated.mp3 ends after 0:00."))
            << result.fError.toStdString();
    } else {
      // A damaged header can turn one frame mono; the command line rebuilds
      // its filters there and its samples drift from ours by a few frames.
      EXPECT_NEAR(buffer.FrameCount(), expected.size() / 4, 200);
    }
  }
}

TEST_F(LoadBufferTest, UnknownDurationIsZeroAndTheFramesStillLoad) {
  // Matroska written to a pipe carries no duration.
  const QByteArray stream =
      RunFfmpeg({"-f", "lavfi", "-i", "sine=f=300:d=1", "-c:a", "flac", "-f", "matroska", "pipe:"});
  WriteFile(file("stream.mkv"), stream);
  tSoundBufferC buffer;
  const tLoadResultR result = LoadThroughLoader(file("stream.mkv"), buffer);
  EXPECT_EQ(result.fError, QString());
  EXPECT_EQ(result.fDuration, 0);
  EXPECT_EQ(buffer.FrameCount(), 44100);
}

TEST_F(LoadBufferTest, ATrackLongerThanTheFrameCounterIsRefusedClearly) {
  // The counters are 32-bit; a buffer with a small limit stands for a track
  // of more than 2^31 frames (13.5 hours at 44.1 kHz).
  WriteWav(file("declared.wav"), 8000, 1, 16, NoiseBytes(2 * 8000, 3));
  {
    tSoundBufferC buffer(1024, 5000);
    const tLoadResultR result = LoadThroughLoader(file("declared.wav"), buffer);
    EXPECT_TRUE(result.fError.contains("too long")) << result.fError.toStdString();
    EXPECT_EQ(buffer.FrameCount(), 0); // refused before decoding
  }
  // A FLAC file whose header declares 2^32 frames (27 hours at 44.1 kHz):
  // refused up front by the real 32-bit limit, before any disk is used.
  RunFfmpeg({"-f", "lavfi", "-i", "sine=d=1", "-ar", "44100", "-c:a", "flac", file("one.flac")});
  QByteArray flac = ReadFile(file("one.flac"));
  ASSERT_TRUE(flac.startsWith("fLaC"));
  // STREAMINFO: rate (20 bits), channels (3), bits (5), total frames (36).
  quint64 word = qFromBigEndian<quint64>(flac.constData() + 18);
  word = (word & ~((quint64(1) << 36) - 1)) | (quint64(1) << 32);
  qToBigEndian(word, flac.data() + 18);
  WriteFile(file("huge.flac"), flac);
  {
    tSoundBufferC buffer;
    const tLoadResultR result = LoadThroughLoader(file("huge.flac"), buffer);
    // Its length as a person reads it, not its count of frames.
    EXPECT_EQ(result.fError,
              "Could not read huge.flac: the track is too long to be held (27:03:12 of sound).");
    EXPECT_EQ(result.fDuration, 97391548);
    EXPECT_EQ(buffer.FrameCount(), 0);
    EXPECT_TRUE(buffer.FileName().isEmpty());
  }
  // Without a declared length the limit is met while decoding: the frames
  // that fit stay, and the load says it is incomplete.
  WriteFile(file("stream.mkv"), RunFfmpeg({"-f", "lavfi", "-i", "sine=d=1", "-c:a", "flac", "-f",
                                           "matroska", "pipe:"}));
  tSoundBufferC buffer(1024, 5000);
  const tLoadResultR result = LoadThroughLoader(file("stream.mkv"), buffer);
  EXPECT_TRUE(result.fError.contains("too long")) << result.fError.toStdString();
  EXPECT_GT(buffer.FrameCount(), 0);
  EXPECT_LE(buffer.FrameCount(), 5000);
}

TEST_F(LoadBufferTest, AFileWithoutFramesCompletesWithAnError) {
  WriteWav(file("silent.wav"), 44100, 2, 16, QByteArray());
  tSoundBufferC buffer;
  const tLoadResultR result = LoadThroughLoader(file("silent.wav"), buffer);
  ASSERT_TRUE(result.fStarted);
  EXPECT_FALSE(result.fError.isEmpty());
  EXPECT_EQ(buffer.FrameCount(), 0);
}

TEST_F(LoadBufferTest, DestroyingTheLoaderMidThreadStopsIt) {
  const QString path = file("long.wav");
  constexpr int kSeconds = 60;
  WriteWav(path, 44100, 2, 16, NoiseBytes(44100 * 4 * kSeconds, 4));
  class tViewC final : public ISoundLoadView {
  public:
    QString fFile;
    bool fCompleted = false;
    QString Filename() const override { return fFile; }
    void SetDuration(int) override {}
    void LoadCompleted(const QString &) override { fCompleted = true; }
  } view;
  view.fFile = path;
  tSoundBufferC buffer;
  {
    tLoadBufferC loader(view, buffer);
    QThread::msleep(5);
  }
  // Whether or not the decode got to the end in that time, nothing writes
  // into the buffer once the loader is gone.
  const int framesAtDestruction = buffer.FrameCount();
  QThread::msleep(30);
  QCoreApplication::processEvents();
  EXPECT_FALSE(view.fCompleted);
  EXPECT_EQ(buffer.FrameCount(), framesAtDestruction);
  // A finished loader destroyed before its completion arrives drops it.
  {
    tLoadBufferC loader(view, buffer);
    while (!loader.Done())
      QThread::msleep(1);
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(view.fCompleted);
  EXPECT_EQ(buffer.FrameCount(), kSeconds * 44100);
}

// A song cut off after a fifth of a second of its forty: the load keeps
// what there is and says where the music ends, in the file's own words.
TEST_F(LoadBufferTest, ATruncatedSongSaysWhereItsMusicEnds) {
  ASSERT_TRUE(testfiles::WriteSong(file("whole.mp3"), 40.0));
  const QByteArray bytes = ReadFile(file("whole.mp3"));
  // 128 kbit/s: 16 000 bytes a second, after the header frame.
  WriteFile(file("holiday.mp3"), bytes.left(4000));
  tSoundBufferC buffer;
  const tLoadResultR result = LoadThroughLoader(file("holiday.mp3"), buffer);
  ASSERT_TRUE(result.fStarted) << result.fError.toStdString();
  EXPECT_GT(buffer.FrameCount(), 0);
  EXPECT_LT(buffer.FrameCount(), 44100 / 2);
  EXPECT_TRUE(
      QRegularExpression(R"(^The music in holiday\.mp3 ends after 0:00\.[1-3] of its 0:40; )"
                         R"(the rest is silent\.$)")
          .match(result.fError)
          .hasMatch())
      << result.fError.toStdString();
  // The whole song says nothing.
  tSoundBufferC whole;
  EXPECT_EQ(LoadThroughLoader(file("whole.mp3"), whole).fError, QString());
}
