// The sound buffer: its headerless temporary file, the sample range, the
// window that serves reads in both directions, a file cut underneath it, and
// readers on other threads, also while a load writes.

#include "media/LoadBuffer.h"
#include "media/SoundBuffer.h"
#include "support/MediaTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <vector>

namespace {
// 16-bit mono frames whose value is their own index, so every frame can be
// checked where it lands.
std::vector<int16_t> indexFrames(int rCount) {
  // The cast holds an index up to 32767, so a longer run would wrap and frames would no longer
  // equal their own number.
  std::vector<int16_t> frames(rCount);
  for (int i = 0; i < rCount; ++i)
    frames[i] = int16_t(i);
  return frames;
}

// Gives each test 1000 mono 16-bit frames behind a window of only 100, small enough that refills
// can be worked out by hand. A fatal failure in SetUp keeps the test body from running.
class SoundBufferTest : public ::testing::Test {
protected:
  static constexpr int cWindow = 100;
  static constexpr int cFrames = 1000;
  void SetUp() override {
    ASSERT_TRUE(fBuffer.Open(8000, 1, 16));
    const auto frames = indexFrames(cFrames);
    ASSERT_TRUE(fBuffer.Write(frames.data(), cFrames));
  }
  // Reads and checks that frame f landed at f - start; returns the count.
  int readChecked(int rStart, int rCount) {
    // The marker -1 equals no frame value (0 to 999), so an untouched slot can be told from a
    // written one. At least one slot is allocated so that out.data() points at real storage.
    std::vector<int16_t> out(std::max(rCount, 1), int16_t(-1));
    int count = rCount;
    // count goes in as the frames wanted and comes back as the frames delivered. It turns negative
    // for a start beyond the end, hence the max with 0 before it serves as an index below.
    fBuffer.Read(rStart, out.data(), count);
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(out[i], rStart + i) << "frame " << rStart + i;
    for (int i = std::max(count, 0); i < rCount; ++i)
      EXPECT_EQ(out[i], -1) << "slot " << i << " past the cut was written";
    return count;
  }

  // The order matters: the home is set before the buffer exists, and the buffer is destroyed
  // first, while the folder holding its file is still there.
  tTempHomeC fHome;
  tSoundBufferC fBuffer{cWindow};
};
} // namespace

TEST(SoundBufferFile, HeaderlessPcmInTheProgramFolderDeletedByClear) {
  tTempHomeC home;
  tSoundBufferC buffer(64);
  // The empty range is inverted, maximum far below minimum, so the first sample written replaces
  // both ends whatever its value.
  EXPECT_EQ(buffer.MaxSample(), -2147483647);
  EXPECT_EQ(buffer.MinSample(), 2147483647);
  EXPECT_TRUE(buffer.FileName().isEmpty());
  ASSERT_TRUE(buffer.Open(44100, 2, 16));
  const QFileInfo info(buffer.FileName());
  EXPECT_EQ(info.absolutePath(), QFileInfo(home.Path()).absoluteFilePath());
  EXPECT_TRUE(info.fileName().startsWith("pcm")) << info.fileName().toStdString();
  EXPECT_TRUE(info.fileName().endsWith(".tmp")) << info.fileName().toStdString();
  EXPECT_EQ(buffer.FrameBytes(), 4);

  // 300 frames exceed the window of 64, and the total of 377 is no multiple of it (5 * 64 + 57),
  // so ReadAllFrames has to cross the border between the writes and finish on a part window.
  const QByteArray block1 = NoiseBytes(4 * 300, 1), block2 = NoiseBytes(4 * 77, 2);
  ASSERT_TRUE(buffer.Write(block1.constData(), 300));
  ASSERT_TRUE(buffer.Write(block2.constData(), 77));
  EXPECT_EQ(buffer.FrameCount(), 377);
  EXPECT_EQ(ReadFile(info.filePath()), block1 + block2); // no header, frame n at 4n
  EXPECT_EQ(ReadAllFrames(buffer), block1 + block2);
  // ReadAllFrames has walked to the end of the file, so this read brings the window back to frame
  // 0. The -1 after Clear then shows that a filled window was dropped.
  int count = 10;
  char probe[40];
  buffer.Read(0, probe, count);
  EXPECT_EQ(buffer.WindowStart(), 0);

  buffer.Clear();
  EXPECT_FALSE(QFileInfo::exists(info.filePath()));
  EXPECT_EQ(buffer.FrameCount(), 0);
  EXPECT_EQ(buffer.WindowStart(), -1);
  EXPECT_EQ(buffer.WindowFrames(), 0);
  // The format and the sample range stay for whoever still shows them.
  EXPECT_EQ(buffer.SampleRate(), 44100);
  EXPECT_EQ(buffer.Channels(), 2);
  EXPECT_NE(buffer.MaxSample(), -2147483647);
  EXPECT_FALSE(buffer.Write(block1.constData(), 1)); // no file until the next Open
}

TEST(SoundBufferFile, DestructionAndReopenDeleteTheFile) {
  tTempHomeC home;
  QString first, second;
  {
    // The inner scope ends the buffer's life while the home folder still exists, so a missing file
    // is the buffer's doing and not that of the folder's removal.
    tSoundBufferC buffer(64);
    ASSERT_TRUE(buffer.Open(8000, 1, 8));
    first = buffer.FileName();
    ASSERT_TRUE(buffer.Open(8000, 1, 8));
    second = buffer.FileName();
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
  }
  EXPECT_FALSE(QFileInfo::exists(second));
  EXPECT_TRUE(QDir(home.Path()).entryList({"pcm*"}, QDir::Files).isEmpty());
}

TEST(SoundBufferFile, FallsBackToTheTemporaryFolderWhenTheProgramFolderIsUnusable) {
  tTempHomeC home;
  // A program folder path that names a plain file cannot hold anything
  // (unlike permissions, this holds for root too).
  const QString blocked = home.File("not-a-folder");
  WriteFile(blocked, "x");
  // This replaces the value that home has set. Its destructor still restores the one from before
  // the test, so the blocked path does not reach later tests.
  qputenv("VANTOREL_HOME", blocked.toLocal8Bit());
  tSoundBufferC buffer(64);
  ASSERT_TRUE(buffer.Open(8000, 1, 16));
  EXPECT_EQ(QFileInfo(buffer.FileName()).absolutePath(),
            QFileInfo(QDir::tempPath()).absoluteFilePath());
  const QString name = buffer.FileName();
  buffer.Clear();
  EXPECT_FALSE(QFileInfo::exists(name));
}

TEST(SoundBufferFile, RefusesFormatsItCannotHold) {
  tTempHomeC home;
  tSoundBufferC buffer(64);
  EXPECT_FALSE(buffer.Open(44100, 2, 24));
  EXPECT_FALSE(buffer.Open(44100, 0, 16));
  EXPECT_FALSE(buffer.Open(0, 2, 16));
  EXPECT_TRUE(buffer.FileName().isEmpty());
  // Without an open file Read must still overwrite count, or a caller would take the 10 it asked
  // for as delivered.
  int count = 10;
  char out[64] = {};
  buffer.Read(0, out, count);
  EXPECT_LE(count, 0);
}

TEST(SoundBufferSamples, RangeOverEveryChannelOfEveryWrite) {
  tTempHomeC home;
  tSoundBufferC buffer(64);
  ASSERT_TRUE(buffer.Open(44100, 2, 16));
  // Two stereo frames per array. Both extremes of a lie in the second channel (-5 and 2000) and
  // both extremes of b in the first, so a scan of a single channel would miss one pair.
  const int16_t a[] = {100, -5, 7, 2000};
  const int16_t b[] = {-32768, 3, 32767, 0};
  ASSERT_TRUE(buffer.Write(a, 2));
  EXPECT_EQ(buffer.MinSample(), -5);
  EXPECT_EQ(buffer.MaxSample(), 2000);
  ASSERT_TRUE(buffer.Write(b, 2));
  EXPECT_EQ(buffer.MinSample(), -32768);
  EXPECT_EQ(buffer.MaxSample(), 32767);

  // 8-bit samples are unsigned bytes.
  ASSERT_TRUE(buffer.Open(8000, 1, 8));
  // Open resets the range, whereas Clear leaves it standing.
  EXPECT_EQ(buffer.MaxSample(), -2147483647);
  EXPECT_EQ(buffer.MinSample(), 2147483647);
  // Read as signed bytes, 128 would become -128 and 255 would become -1, giving a range of -128 to
  // 127 instead of 3 to 255.
  const uint8_t c[] = {128, 129, 255, 3, 127};
  ASSERT_TRUE(buffer.Write(c, 5));
  EXPECT_EQ(buffer.MinSample(), 3);
  EXPECT_EQ(buffer.MaxSample(), 255);
}

TEST(SoundBufferSamples, ThreeMinutesOf44100HzStereo) {
  tTempHomeC home;
  tSoundBufferC buffer;
  ASSERT_TRUE(buffer.Open(44100, 2, 16));
  // One second of silence, written 180 times: 180 * 44100 = 7938000 frames, at 4 bytes each
  // 31752000 bytes. The default window of 8 MiB holds 2097152 such frames, so the file is larger
  // than the window.
  const std::vector<char> second(44100 * 4, 0);
  for (int s = 0; s < 180; ++s)
    ASSERT_TRUE(buffer.Write(second.data(), 44100));
  EXPECT_EQ(buffer.FrameCount(), 7938000);
  EXPECT_EQ(QFileInfo(buffer.FileName()).size(), 31752000);
  EXPECT_EQ(int64_t(buffer.WindowSize()) * buffer.FrameBytes(), 8 * 1024 * 1024);
}

TEST(SoundBufferSamples, RefusesFramesPastItsLimitWithoutWrapping) {
  tTempHomeC home;
  tSoundBufferC buffer(64, 1000);
  ASSERT_TRUE(buffer.Open(8000, 1, 16));
  const auto frames = indexFrames(1000);
  ASSERT_TRUE(buffer.Write(frames.data(), 900));
  // 900 + 101 is one frame over the limit of 1000, and the whole block is refused rather than cut
  // to the 100 that fit: the file stays at 900 * 2 bytes. The refusal leaves the buffer usable, so
  // exactly 100 more still go in.
  EXPECT_FALSE(buffer.Write(frames.data(), 101));
  EXPECT_EQ(buffer.FrameCount(), 900);
  EXPECT_EQ(QFileInfo(buffer.FileName()).size(), 1800);
  EXPECT_TRUE(buffer.Write(frames.data(), 100));
  EXPECT_EQ(buffer.FrameCount(), 1000);
  EXPECT_FALSE(buffer.Write(frames.data(), 1));
  // The default limit is the 32-bit counter itself.
  EXPECT_EQ(tSoundBufferC().MaxFrames(), 2147483647);
}

// A start at the end gives 0, and one beyond it a negative count. A start below 0 gives nothing,
// even though -4 to 0 reaches frame 0.
TEST_F(SoundBufferTest, ReadsPastTheEndAreCutAndLeaveTheRestUntouched) {
  EXPECT_EQ(readChecked(990, 50), 10);
  EXPECT_EQ(readChecked(1000, 5), 0);
  EXPECT_LT(readChecked(1003, 5), 0);
  EXPECT_EQ(readChecked(-4, 5), 0);
}

// Frames 95 to 99 are already in the window 0 to 99, but 100 to 104 are not, so the window
// restarts at the requested frame 95. At 950 only 1000 - 950 = 50 frames are left to fill it.
TEST_F(SoundBufferTest, ForwardReadsRefillFromTheRequest) {
  readChecked(0, 10);
  EXPECT_EQ(fBuffer.WindowStart(), 0);
  EXPECT_EQ(fBuffer.WindowFrames(), cWindow);
  readChecked(95, 10); // runs past the window's end
  EXPECT_EQ(fBuffer.WindowStart(), 95);
  readChecked(950, 10); // the window is cut by the end of the file
  EXPECT_EQ(fBuffer.WindowStart(), 950);
  EXPECT_EQ(fBuffer.WindowFrames(), 50);
}

// A request that starts before the window puts the new window's end at the request's end: 450 + 10
// - 100 = 360, then 355 + 10 - 100 = 265. For frame 20 the sum is -70, which is raised to 0.
TEST_F(SoundBufferTest, BackwardReadsKeepTheWindowEndingAtTheRequest) {
  readChecked(500, 10);
  ASSERT_EQ(fBuffer.WindowStart(), 500);
  readChecked(450, 10);
  EXPECT_EQ(fBuffer.WindowStart(), 360); // ends at 460
  EXPECT_EQ(fBuffer.WindowFrames(), cWindow);
  readChecked(355, 10); // overlaps the window's start: still backward
  EXPECT_EQ(fBuffer.WindowStart(), 265);
  readChecked(20, 10);
  EXPECT_EQ(fBuffer.WindowStart(), 0); // not below frame 0
}

TEST_F(SoundBufferTest, ReadsInsideTheWindowTouchNeitherFileNorWindow) {
  fBuffer.Prefetch();
  EXPECT_EQ(fBuffer.WindowStart(), 0);
  EXPECT_EQ(fBuffer.WindowFrames(), cWindow);
  // The counter is taken after Prefetch has filled the window, so it must not move for the whole
  // window, a piece of its middle or its last frame.
  const int64_t reads = fBuffer.FileReads();
  readChecked(0, 100);
  readChecked(37, 20);
  readChecked(99, 1);
  EXPECT_EQ(fBuffer.FileReads(), reads);
  EXPECT_EQ(fBuffer.WindowStart(), 0);
}

TEST_F(SoundBufferTest, RequestsLargerThanTheWindowAreServedAroundIt) {
  readChecked(300, 10);
  ASSERT_EQ(fBuffer.WindowStart(), 300);
  int64_t reads = fBuffer.FileReads();
  // Covers the window: the parts before and after come from the file.
  EXPECT_EQ(readChecked(250, 300), 300);
  EXPECT_EQ(fBuffer.FileReads(), reads + 2);
  EXPECT_EQ(fBuffer.WindowStart(), 300);
  // Overlaps only the window's end.
  reads = fBuffer.FileReads();
  EXPECT_EQ(readChecked(350, 200), 200);
  EXPECT_EQ(fBuffer.FileReads(), reads + 1);
  // Misses the window: one read of the whole range.
  reads = fBuffer.FileReads();
  EXPECT_EQ(readChecked(600, 400), 400);
  EXPECT_EQ(fBuffer.FileReads(), reads + 1);
  EXPECT_EQ(fBuffer.WindowStart(), 300);
  EXPECT_EQ(readChecked(0, 5000), cFrames);
}

TEST_F(SoundBufferTest, ConcurrentReadersSeeTheirOwnFrames) {
  std::vector<std::thread> readers;
  // Mismatches are counted in an atomic shared by the threads and judged once after the join.
  std::atomic<int> wrong{0};
  for (unsigned t = 0; t < 4; ++t)
    readers.emplace_back([this, t, &wrong] {
      std::mt19937 random(t);
      std::vector<int16_t> out(250);
      for (int i = 0; i < 400; ++i) {
        // Lengths run from 1 to 250 against a window of 100, and starts reach up to 999. The
        // threads therefore mix refills, reads around the window and reads cut at the end, each
        // pulling the shared window its own way.
        const int start = int(random() % cFrames);
        int count = 1 + int(random() % 250);
        fBuffer.Read(start, out.data(), count);
        for (int k = 0; k < count; ++k)
          if (out[k] != start + k)
            ++wrong;
      }
    });
  for (auto &reader : readers)
    reader.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(SoundBufferTest, AFileCutUnderneathGivesFewerFramesAndSaysWhy) {
  readChecked(700, 10); // the window holds 700..799 from before the cut
  EXPECT_EQ(fBuffer.ReadError(), QString());
  // 250 frames of 2 bytes remain, while the buffer goes on counting 1000.
  ASSERT_TRUE(QFile::resize(fBuffer.FileName(), 250 * 2));

  // In order: each case leaves the window for the next.
  struct tCaseR {
    const char *fName;
    int fStart, fCount;
    int fGot; // frames delivered, all from rStart on
    bool fOk;
  } const cases[] = {
      {"in front of the window filled before the cut", 600, 150, 0, false},
      {"inside the window filled before the cut", 720, 30, 30, true},
      {"a refill inside what is left", 0, 50, 50, true},
      {"a refill cut short", 200, 80, 50, false},
      {"a backward refill inside what is left", 150, 60, 60, true},
      {"larger than the window, running past the cut", 100, 300, 150, false},
      {"wholly past the cut", 600, 10, 0, false},
  };
  for (const tCaseR &c : cases) {
    std::vector<int16_t> out(c.fCount, int16_t(-1));
    int count = c.fCount;
    EXPECT_EQ(fBuffer.Read(c.fStart, out.data(), count), c.fOk) << c.fName;
    EXPECT_EQ(count, c.fGot) << c.fName;
    for (int i = 0; i < std::min(count, c.fGot); ++i)
      ASSERT_EQ(out[i], c.fStart + i) << c.fName << ", frame " << c.fStart + i;
    if (c.fGot == 0)
      EXPECT_EQ(out[0], -1) << c.fName << ": written without a frame to give";
  }
  const QString error = fBuffer.ReadError();
  EXPECT_TRUE(error.contains(QDir::toNativeSeparators(fBuffer.FileName()))) << error.toStdString();
  EXPECT_TRUE(error.contains("holds 250 of its 1000 frames")) << error.toStdString();
  fBuffer.Clear();
  EXPECT_EQ(fBuffer.ReadError(), QString());
}

TEST(SoundBufferThreads, FormatRangeAndFramesReadWhileALoadWrites) {
  EnsureApp();
  tTempHomeC home;
  constexpr int cFrames = 44100 * 4;
  const QByteArray pcm = NoiseBytes(qsizetype(cFrames) * 4, 21);
  WriteWav(home.File("noise.wav"), 44100, 2, 16, pcm);
  // The callbacks do nothing because the test polls Done instead of waiting for LoadCompleted.
  class tViewC final : public ISoundLoadView {
  public:
    QString fFile;
    QString Filename() const override { return fFile; }
    void SetDuration(int) override {}
    void LoadCompleted(const QString &) override {}
  } view;
  view.fFile = home.File("noise.wav");
  tSoundBufferC buffer(4096);

  // The waveform view's side: everything it shows, polled from the start of
  // the load to its end. Each value is either the empty buffer's or the
  // loaded one's, the range only ever widens, and counted frames are final.
  std::atomic<bool> loading{true};
  std::atomic<int> polls{0};
  // Only the reader thread touches this until the join, after which the main thread looks at it,
  // so it needs no lock.
  std::vector<std::string> faults;
  std::thread reader([&] {
    int lastMin = buffer.MinSample(), lastMax = buffer.MaxSample();
    std::vector<char> out(1000 * 4);
    for (bool last = false; !last; ++polls) {
      // The flag is read before the values, so one full round still runs after the load has ended
      // and checks the final state.
      last = !loading.load();
      const int rate = buffer.SampleRate(), channels = buffer.Channels();
      const int bits = buffer.BitsPerSample(), frameBytes = buffer.FrameBytes();
      // Each value is checked by itself because the load may set the format between two of these
      // calls. A rate of 44100 beside 0 channels is therefore accepted.
      if ((rate != 0 && rate != 44100) || (channels != 0 && channels != 2) ||
          (bits != 0 && bits != 16) || (frameBytes != 0 && frameBytes != 4))
        faults.push_back("format " + std::to_string(rate) + "/" + std::to_string(channels) + "/" +
                         std::to_string(bits));
      const int lo = buffer.MinSample(), hi = buffer.MaxSample();
      if (lo > lastMin || hi < lastMax)
        faults.push_back("the range narrowed");
      lastMin = lo;
      lastMax = hi;
      const int counted = buffer.FrameCount();
      // Reads from the middle of what is counted so far: with 3000 frames counted, 1000 from frame
      // 1500; with one, just frame 0; with none, count is 0 and the read is skipped.
      const int start = counted / 2;
      int count = std::min(1000, counted - start);
      if (count > 0 &&
          (!buffer.Read(start, out.data(), count) ||
           std::memcmp(out.data(), pcm.constData() + qsizetype(start) * 4, size_t(count) * 4) != 0))
        faults.push_back("frames from " + std::to_string(start));
    }
  });
  {
    // The loader is destroyed at the end of this block, before the flag drops, so the reader's
    // last round sees the buffer as the finished load leaves it.
    tLoadBufferC loader(view, buffer);
    while (!loader.Done())
      QThread::msleep(1);
  }
  loading.store(false);
  reader.join();
  EXPECT_EQ(faults, std::vector<std::string>{});
  // A second round means that the first began before the flag dropped.
  EXPECT_GT(polls.load(), 1);
  EXPECT_EQ(buffer.FrameCount(), cFrames);
  // Compared as a bool so that a mismatch does not print some 700 KB of noise.
  EXPECT_TRUE(ReadAllFrames(buffer) == pcm);
}
