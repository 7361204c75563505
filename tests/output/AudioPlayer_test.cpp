// The audio player on the null output: the position's arithmetic on a clock
// the test moves, what each pump queues (read back from the output's record
// and compared with the provider's own samples), the end, and the stops.

#include "output/audio/AudioPlayer.h"
#include "output/audio/NullSoundOutput.h"
#include "output/audio/QtSoundOutput.h"
#include "support/ManualClock.h"
#include "support/SyntheticProvider.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

namespace {

struct tRigR {
  std::shared_ptr<tSyntheticProviderC> fProvider = std::make_shared<tSyntheticProviderC>();
  std::shared_ptr<tManualClockC> fClock = std::make_shared<tManualClockC>();
  tNullSoundOutputC *fOutput = nullptr; // owned by the player
  std::unique_ptr<tAudioPlayerC> fPlayer;
  int fStops = 0;

  explicit tRigR(int rSeconds, int rRate = 44100) {
    fProvider->fRate = rRate;
    fProvider->fSampleCount = rSeconds * rRate;
  }
  void Make(bool rManualClock = true) {
    auto output = std::make_unique<tNullSoundOutputC>(true);
    fOutput = output.get();
    fPlayer = std::make_unique<tAudioPlayerC>(fProvider, std::move(output),
                                              rManualClock ? std::shared_ptr<const IClock>(fClock)
                                                           : nullptr);
    fPlayer->SetOnStop([this](tAudioPlayerC &rSender) {
      EXPECT_EQ(&rSender, fPlayer.get());
      ++fStops;
    });
  }
  qint64 Pushed() const { return fOutput->Stats().fPushedFrames; }
  // Waits for the pumps to settle at the current time: they come every
  // 250 ms, so two quiet windows of 350 ms mean nothing more is coming.
  void Settle() {
    int quiet = 0;
    while (quiet < 2) {
      const qint64 before = Pushed();
      testapp::ProcessFor(350);
      quiet = Pushed() == before ? quiet + 1 : 0;
    }
  }
  // The reads the player made, as (start, frames got).
  std::vector<std::pair<int, int>> Reads() const {
    std::lock_guard lock(fProvider->fLock);
    std::vector<std::pair<int, int>> out;
    for (const auto &r : fProvider->fReads)
      out.emplace_back(r.fStart, r.fGot);
    return out;
  }
  // The recorded sound must be the provider's frames from rFrom on, without
  // a gap or a repeat.
  void ExpectSoundFrom(int rFrom) const {
    QByteArray pushed;
    for (const auto &b : fOutput->Blocks()) {
      EXPECT_EQ(b.fBitsPerSample, 16);
      EXPECT_EQ(b.fChannels, 2);
      EXPECT_EQ(b.fData.size(), b.fFrames * 4);
      pushed += b.fData;
    }
    QByteArray expected(pushed.size(), 0);
    int count = int(pushed.size() / 4);
    fProvider->ReadSamples(expected.data(), rFrom, count);
    ASSERT_EQ(count * 4, pushed.size());
    EXPECT_TRUE(pushed == expected);
  }
};

} // namespace

TEST(AudioPlayer, DurationAndIdlePosition) {
  tRigR rig(3, 22050);
  rig.fProvider->fSampleCount = 22050 * 3 + 11; // 3000.5 ms → rounds to even
  rig.Make();
  EXPECT_EQ(rig.fPlayer->Duration(), 3000);
  EXPECT_EQ(rig.fPlayer->Position(), 0);
  EXPECT_FALSE(rig.fPlayer->IsAtEnd());
}

TEST(AudioPlayer, SoundWithoutARateIsNotPlayed) {
  tRigR rig(1);
  rig.fProvider->fRate = 0;
  rig.Make();
  EXPECT_EQ(rig.fPlayer->Duration(), 0);
  rig.fPlayer->Play(1000);
  testapp::ProcessFor(300);
  EXPECT_EQ(rig.fPlayer->Position(), 0);
  EXPECT_EQ(rig.fOutput->Stats().fWaves, 0);
  EXPECT_EQ(rig.fStops, 0);
}

TEST(AudioPlayer, PositionTrailsTheQueuedSoundBy100Ms) {
  tRigR rig(10);
  rig.Make();
  rig.fPlayer->Play(0);
  // |now - reference|: 100 at the call, falling to 0, then rising with the clock.
  const std::pair<int, int> steps[] = {{0, 100}, {60, 40}, {40, 0}, {150, 150}, {1000, 1150}};
  for (auto [advance, position] : steps) {
    rig.fClock->Advance(advance);
    EXPECT_EQ(rig.fPlayer->Position(), position) << "after " << advance;
  }
}

TEST(AudioPlayer, FirstPumpFillsTheQueueTo750MsAhead) {
  tRigR rig(90);
  rig.Make();
  rig.fPlayer->Play(60000);
  EXPECT_EQ(rig.fPlayer->Position(), 59900);
  rig.Settle();
  // The cursor's frame is due 100 ms after the call: 650 ms are queued.
  ASSERT_FALSE(rig.Reads().empty());
  EXPECT_EQ(rig.Reads().front().first, 2646000);
  EXPECT_EQ(rig.Pushed(), 28665);
  rig.ExpectSoundFrom(2646000);
  const auto stats = rig.fOutput->Stats();
  EXPECT_EQ(stats.fWaves, 1);
  EXPECT_EQ(stats.fResumes, 1);
  EXPECT_EQ(stats.fSampleRate, 44100);
  EXPECT_EQ(stats.fBlockFrames, 4410);
}

TEST(AudioPlayer, PlayWhilePlayingJumps) {
  tRigR rig(30);
  rig.Make();
  rig.fPlayer->Play(0);
  rig.Settle();
  ASSERT_EQ(rig.Pushed(), 28665);
  rig.fPlayer->Play(10000);
  EXPECT_EQ(rig.fPlayer->Position(), 9900);
  rig.Settle();
  // The same wave goes on (no new start), now fed from the new cursor.
  EXPECT_EQ(rig.fOutput->Stats().fWaves, 1);
  const auto reads = rig.Reads();
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[1], std::make_pair(441000, 28665));
  EXPECT_EQ(rig.fStops, 0);
}

TEST(AudioPlayer, QueueThatRanDrySkipsToNowPlus100Ms) {
  tRigR rig(30);
  rig.Make();
  rig.fPlayer->Play(0);
  rig.Settle();
  rig.fClock->Advance(2000); // far past the 750 ms queued
  rig.Settle();
  const auto reads = rig.Reads();
  ASSERT_EQ(reads.size(), 2u);
  // Now is 1900 ms into the sound; the cursor skips to 2000 ms and the queue
  // is filled 750 ms from now.
  EXPECT_EQ(reads[1], std::make_pair(88200, 33075));
}

TEST(AudioPlayer, PlaysTheWholeSoundOnceAndStopsOnceAtTheEnd) {
  tRigR rig(2);
  rig.Make();
  rig.fPlayer->Play(0);
  while (rig.fStops == 0 && rig.fClock->NowMs() < 1'000'000 + 5000) {
    rig.Settle();
    rig.fClock->Advance(300);
  }
  testapp::ProcessFor(600);
  EXPECT_EQ(rig.fStops, 1);
  EXPECT_EQ(rig.Pushed(), 88200);
  // One second at most per read.
  for (auto [start, got] : rig.Reads())
    EXPECT_LE(got, 44100);
  rig.ExpectSoundFrom(0);
  EXPECT_EQ(rig.fPlayer->Position(), 0);
  EXPECT_EQ(rig.fOutput->Stats().fStops, 1);
  EXPECT_FALSE(rig.fOutput->Stats().fPlaying);

  // The next play starts a new wave and resumes it.
  rig.fPlayer->Play(500);
  rig.Settle();
  EXPECT_EQ(rig.fOutput->Stats().fWaves, 2);
  EXPECT_EQ(rig.fOutput->Stats().fResumes, 2);
}

TEST(AudioPlayer, ShortOrEmptyReadsEndThePumpCleanly) {
  struct tCaseR {
    int fDeliverOnly;
    int fPushed;
    int fResumes;
  };
  // The provider announces 2 s but delivers only part of it, or nothing.
  for (const tCaseR c : {tCaseR{10000, 10000, 1}, tCaseR{0, 0, 0}}) {
    tRigR rig(2);
    rig.fProvider->fDeliverOnly = c.fDeliverOnly;
    rig.Make();
    rig.fPlayer->Play(0);
    while (rig.fStops == 0 && rig.fClock->NowMs() < 1'000'000 + 5000) {
      rig.Settle();
      rig.fClock->Advance(400);
    }
    testapp::ProcessFor(300);
    EXPECT_EQ(rig.Pushed(), c.fPushed) << c.fDeliverOnly;
    EXPECT_EQ(rig.fOutput->Stats().fResumes, c.fResumes) << c.fDeliverOnly;
    EXPECT_EQ(rig.fStops, 1) << c.fDeliverOnly;
    if (c.fPushed)
      rig.ExpectSoundFrom(0);
  }
}

TEST(AudioPlayer, StopThenDestroyRaisesNothingAndLeavesNoThread) {
  const int threadsBefore = testapp::ThreadCount();
  tRigR rig(10);
  rig.Make(false);
  rig.fPlayer->Play(0);
  ASSERT_TRUE(testapp::WaitUntil([&] { return rig.Pushed() > 0; }));
  EXPECT_GT(testapp::ThreadCount(), threadsBefore);
  rig.fPlayer->Stop();
  EXPECT_EQ(rig.fPlayer->Position(), 0);
  rig.fPlayer.reset();
  testapp::ProcessFor(400);
  EXPECT_EQ(rig.fStops, 0);
  // A finished thread leaves the process's list a moment after it is joined.
  EXPECT_TRUE(testapp::WaitUntil([&] { return testapp::ThreadCount() == threadsBefore; }, 2000))
      << testapp::ThreadCount() << " threads, " << threadsBefore << " before";
}

TEST(AudioPlayer, EndOfSoundOnTheWallClock) {
  // The real clock: a short sound plays out and stops by itself.
  tRigR rig(1);
  rig.Make(false);
  rig.fPlayer->Play(0);
  EXPECT_GT(rig.fPlayer->Position(), 0);
  ASSERT_TRUE(testapp::WaitUntil([&] { return rig.fStops > 0; }, 10000));
  testapp::ProcessFor(300);
  EXPECT_EQ(rig.fStops, 1);
  EXPECT_EQ(rig.Pushed(), 44100);
  EXPECT_EQ(rig.fPlayer->Position(), 0);
}

TEST(AudioPlayer, DeviceOutputNeverBlocksPlayback) {
  // Whatever this machine has (often no sound device at all), the device
  // output takes every call and the wall clock runs the play to its end.
  tRigR rig(1);
  rig.fPlayer = std::make_unique<tAudioPlayerC>(rig.fProvider, std::make_unique<tQtSoundOutputC>());
  rig.fPlayer->SetOnStop([&](tAudioPlayerC &) { ++rig.fStops; });
  rig.fPlayer->Play(0);
  ASSERT_TRUE(testapp::WaitUntil([&] { return rig.fStops > 0; }, 10000));
  rig.fPlayer->Play(200);
  testapp::ProcessFor(100);
  rig.fPlayer.reset();
  EXPECT_EQ(rig.fStops, 1);
}

TEST(AudioPlayer, NullOutputChosenByEnvironment) {
  qputenv("VANTOREL_AUDIO", "null");
  auto output = MakeSoundOutput();
  EXPECT_NE(dynamic_cast<tNullSoundOutputC *>(output.get()), nullptr);
  qunsetenv("VANTOREL_AUDIO");
}

TEST(NullSoundOutput, QueueDrainsAtTheWallClock) {
  tNullSoundOutputC output;
  output.StartWave(16, 2, 1000, 100);
  output.PushBlock({16, 2, 500, QByteArray(2000, 0)});
  EXPECT_EQ(output.QueuedFrames(), 500); // not started yet
  output.Resume();
  testapp::ProcessFor(200);
  const qint64 left = output.QueuedFrames();
  EXPECT_LT(left, 400);
  EXPECT_GE(left, 0);
  output.Stop();
  EXPECT_EQ(output.QueuedFrames(), 0);
}
