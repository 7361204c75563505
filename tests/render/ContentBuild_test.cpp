/*
 * Checks how a project, its decoded music, a set of options and a range in milliseconds become the
 * content that is rendered. BuildContent fills lists of frames, transitions and sounds whose times
 * count from the start of the range, and the tests compare these lists as spans. Many then put a
 * media provider over the content and read pixels and samples, to see that the lists play as they
 * look. Photos load in the background, so a test that adds them waits for them before it builds.
 * The fixture's 8 kHz stereo music makes one millisecond eight sample frames.
 */
#include "render/content/BuildContent.h"
#include "render/content/Content.h"
#include "render/content/ContentMediaProvider.h"
#include "render/kinds/KenBurnsEffect.h"
#include "render/producers/FadeSound.h"
#include "render/producers/StaticFrame.h"
#include "support/ProjectFixture.h"
#include "support/SyntheticProducers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {
using S = tSoundFixtureC;
// Photo colours are compared through Near because they pass through a JPEG; black is drawn rather
// than decoded, so it is compared exactly.
constexpr QRgb cRed = qRgb(220, 30, 30), cGreen = qRgb(30, 200, 40), cBlue = qRgb(20, 40, 210);
constexpr QRgb cBlack = qRgb(0, 0, 0);

// One pixel is enough for the photos of a single flat colour, and the centre stays clear of any
// border.
QRgb CentreAt(const IMediaProvider &rProvider, int rTime) {
  QImage frame;
  rProvider.GetFrame(rTime, frame);
  return frame.pixel(frame.width() / 2, frame.height() / 2);
}

// JPEG keeps a flat colour within a step or two.
bool Near(QRgb a, QRgb b, int rTolerance = 4) {
  return MaxChannelDiff(a, b) <= rTolerance;
}

// Start and stop are in milliseconds of content time. The defaulted comparison lets a whole list
// be checked at once, order included.
struct tSpanR {
  int start, stop;
  QString kind;
  bool operator==(const tSpanR &) const = default;
};

// Takes the times from the producers and not from the list's keys, so it shows the span each
// producer really believes it has. Frames and transitions share the entry type, so it serves both.
std::vector<tSpanR> Spans(const tIntegerListC<tContentC::tFrameEntryR> &rList) {
  std::vector<tSpanR> spans;
  for (int i = 0; i < rList.Count(); ++i)
    spans.push_back({rList.Values(i).fProducer->GetStartTime(),
                     rList.Values(i).fProducer->GetStopTime(), rList.Values(i).fKind});
  return spans;
}

// Lets a failed comparison print readable spans. It has to stay in the namespace of tSpanR for the
// test library to find it.
std::ostream &operator<<(std::ostream &rOut, const tSpanR &rSpan) {
  return rOut << "(" << rSpan.start << ".." << rSpan.stop << " " << rSpan.kind.toStdString() << ")";
}

// The reference is bound to a member of fx, so fx must be declared before it.
class ContentBuild : public ::testing::Test {
protected:
  tProjectFixtureC fx;
  tProjectC &project = fx.fProject;
};
} // namespace

TEST_F(ContentBuild, SizeAndRateFollowTheOptions) {
  fx.AddPhoto(0, cRed);
  ASSERT_TRUE(fx.WaitLoaded());
  // When both size flags are set, eMedium wins over eLarge. The rate is 20 with eFast at every
  // size; without it the small size has 15 and the larger ones here 30. eNoEffects changes
  // neither.
  const struct {
    tContentOptions options;
    int w, h, rate;
  } cases[] = {
      {eFast | eLarge, 640, 480, 20},  {eLarge, 640, 480, 30},           {0, 360, 270, 15},
      {eFast | eMedium, 560, 420, 20}, {eMedium | eLarge, 560, 420, 30}, {eNoEffects, 360, 270, 15},
      {eFast, 360, 270, 20},
  };
  for (const auto &c : cases) {
    const auto content = BuildContent(project, *fx.fSound.Buffer(), c.options, 1000, 3500);
    EXPECT_EQ(content->Width(), c.w) << c.options;
    EXPECT_EQ(content->Height(), c.h) << c.options;
    EXPECT_EQ(content->FrameRate(), c.rate) << c.options;
    EXPECT_EQ(content->SampleRate(), 8000);
    EXPECT_EQ(content->Channels(), 2);
    EXPECT_EQ(content->BitsPerSample(), 16);
    // 2500 ms at 8 samples per millisecond. The count is per channel, so stereo does not double
    // it.
    EXPECT_EQ(content->SampleCount(), 20000);
  }
}

TEST_F(ContentBuild, WithoutMusicThereIsNoContent) {
  // A buffer that was never given any music; the build must throw rather than return a content
  // without sound.
  tSoundBufferC notDecoded;
  EXPECT_THROW(BuildContent(project, notDecoded, eLarge, 0, 1000), std::runtime_error);
}

// The fixture's music is 12 s at 8 kHz. A range past its end used to give
// silence for hours and, at 44.1 kHz past ~48.7 M ms, a negative sample
// count.
TEST_F(ContentBuild, ARangePastTheMusicIsCutAtItsEnd) {
  fx.AddPhoto(0, cRed);
  fx.AddPhoto(6000, cBlue);
  ASSERT_TRUE(fx.WaitLoaded());
  // The stop is held to 12000 and then taken relative to the start: from 2000, 10000 ms and 80000
  // samples; from 11999, one millisecond and 8 samples. The largest int as a stop shows that the
  // length is not computed in a way that overflows.
  const struct {
    int start, stop;
    int samples, lastStop;
  } cases[] = {
      {0, 50000000, 96000, 12000},      {0, 12000, 96000, 12000}, {0, 12001, 96000, 12000},
      {2000, 2147483647, 80000, 10000}, {11999, 20000, 8, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.stop);
    const auto content = BuildContent(project, *fx.fSound.Buffer(), 0, c.start, c.stop);
    EXPECT_EQ(content->SampleCount(), c.samples);
    ASSERT_GT(content->Frames().Count(), 0);
    EXPECT_EQ(content->Frames().Values(content->Frames().Count() - 1).fProducer->GetStopTime(),
              c.lastStop);
  }
  // Starting exactly at the music's end already leaves nothing to play, so 12000 throws just as a
  // far later start does.
  for (int start : {12000, 50000000}) {
    SCOPED_TRACE(start);
    EXPECT_THROW(BuildContent(project, *fx.fSound.Buffer(), 0, start, start + 1000),
                 std::runtime_error);
  }
}

TEST_F(ContentBuild, ARangeWithoutEventsGivesBlackFramesAndTheMusicWithItsFades) {
  fx.AddPhoto(8000, cRed);
  ASSERT_TRUE(fx.WaitLoaded());
  // With both fades on, the music is split into three sounds: 2000 ms rising, the plain middle and
  // 2000 ms falling.
  project.fFadeIn = project.fFadeOut = true;
  const auto content = BuildContent(project, *fx.fSound.Buffer(), 0, 1000, 6000);
  EXPECT_EQ(content->Frames().Count(), 0);
  EXPECT_EQ(content->Transitions().Count(), 0);
  ASSERT_EQ(content->Sounds().Count(), 3);

  const tContentMediaProviderC provider(*content, QImage());
  EXPECT_EQ(CentreAt(provider, 0), cBlack);
  EXPECT_EQ(CentreAt(provider, 4000), cBlack);

  // All 5 s of sound in one read: silent at both ends, the music in between.
  std::vector<int16_t> pcm(2 * 40000);
  // The count goes in as the number of frames wanted and comes back as the number read.
  int count = 40000;
  provider.ReadSamples(pcm.data(), 0, count);
  ASSERT_EQ(count, 40000);
  EXPECT_EQ(pcm[0], 0);
  EXPECT_EQ(pcm[2 * 39999], 0);
  // Frame 20000 lies between the fades, which cover the first and last 16000 frames, so it is the
  // unchanged music. The range starts at 1000 ms, hence the offset of 8000.
  EXPECT_EQ(pcm[2 * 20000], S::Sample16(8000 + 20000, 0));
}

TEST_F(ContentBuild, EventsAreClippedToTheRange) {
  fx.AddPhoto(0, cRed);
  fx.AddPhoto(3000, cGreen);
  fx.AddPhoto(6000, cBlue);
  ASSERT_TRUE(fx.WaitLoaded());
  const auto content = BuildContent(project, *fx.fSound.Buffer(), eLarge, 2000, 7000);
  // Times move back by 2000: red, 0..3000 in the project, keeps only its last second, and blue,
  // from 6000 on, is cut at 7000, which is 5000 here.
  const std::vector<tSpanR> expected = {
      {0, 1000, "static"}, {1000, 4000, "static"}, {4000, 5000, "static"}};
  EXPECT_EQ(Spans(content->Frames()), expected);

  const tContentMediaProviderC provider(*content, QImage());
  EXPECT_TRUE(Near(CentreAt(provider, 0), cRed)); // began before the range
  EXPECT_TRUE(Near(CentreAt(provider, 2500), cGreen));
  EXPECT_TRUE(Near(CentreAt(provider, 5000), cBlue)); // ends with the content
  EXPECT_EQ(CentreAt(provider, 5001), cBlack);

  // Content sample 0 is the music at the range's start.
  EXPECT_EQ(content->SampleCount(), 40000);
  std::vector<int16_t> pcm(2 * 4);
  int count = 4;
  provider.ReadSamples(pcm.data(), 0, count);
  EXPECT_EQ(pcm[0], S::Sample16(16000, 0));
  // Samples alternate left and right, so index 7 is the right channel of the fourth frame, 16003
  // in the music.
  EXPECT_EQ(pcm[7], S::Sample16(16003, 1));
}

TEST_F(ContentBuild, FadeInDissolvesFromBlackAndIgnoresTheFirstTransition) {
  fx.AddPhoto(0, cRed)->SetTransition(tProjectFixtureC::Transition("spin_transition"));
  fx.AddPhoto(3000, cGreen)->SetTransition(tProjectFixtureC::Transition("alpha_dissolve"));
  ASSERT_TRUE(fx.WaitLoaded());
  project.fFadeIn = true;
  const auto content = BuildContent(project, *fx.fSound.Buffer(), 0, 0, 6000);
  // The first photo's spin is gone, since the fade in takes its place. The second photo keeps its
  // dissolve, which ends at its own time 3000.
  const std::vector<tSpanR> transitions = {{0, 500, "alpha_dissolve"},
                                           {2500, 3000, "alpha_dissolve"}};
  EXPECT_EQ(Spans(content->Transitions()), transitions);
  // Green begins at 2500, not 3000, because the dissolve needs both photos for its whole length.
  const std::vector<tSpanR> frames = {{0, 3000, "static"}, {2500, 6000, "static"}};
  EXPECT_EQ(Spans(content->Frames()), frames);

  const tContentMediaProviderC provider(*content, QImage());
  EXPECT_EQ(CentreAt(provider, 0), cBlack);
  const QRgb half = CentreAt(provider, 250);
  // Half way from black, so about half the red; the tolerance takes in the rounding of alpha and
  // the JPEG.
  EXPECT_NEAR(qRed(half), qRed(cRed) / 2, 4);
  EXPECT_TRUE(Near(CentreAt(provider, 500), cRed));

  // The sound rises over the first 2000 ms: gain 0 at frame 0, 1 at 15999.
  ASSERT_EQ(content->Sounds().Count(), 2);
  const auto *fade = dynamic_cast<const tFadeSoundC *>(content->Sounds().Values(0).get());
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->GetStartSample(), 0);
  // Stop samples are inclusive: 2000 ms are 16000 frames, numbered 0 to 15999, and the plain music
  // goes on at 16000.
  EXPECT_EQ(fade->GetStopSample(), 15999);
  EXPECT_EQ(fade->FromGain(), 0.0);
  EXPECT_EQ(fade->ToGain(), 1.0);
  EXPECT_EQ(content->Sounds().Values(1)->GetStartSample(), 16000);
}

TEST_F(ContentBuild, FadeOutEndsOnBlackAndSilenceOnTheLastSample) {
  fx.AddPhoto(0, cRed);
  ASSERT_TRUE(fx.WaitLoaded());
  project.fFadeOut = true;
  const auto content = BuildContent(project, *fx.fSound.Buffer(), eLarge, 0, 4000);
  // The fade out adds a black picture as an entry of its own over the last 500 ms, for the
  // dissolve to end on.
  const std::vector<tSpanR> frames = {{0, 4000, "static"}, {3500, 4000, "black"}};
  EXPECT_EQ(Spans(content->Frames()), frames);
  const std::vector<tSpanR> transitions = {{3500, 4000, "alpha_dissolve"}};
  EXPECT_EQ(Spans(content->Transitions()), transitions);

  const tContentMediaProviderC provider(*content, QImage());
  EXPECT_TRUE(Near(CentreAt(provider, 3500), cRed));
  EXPECT_EQ(CentreAt(provider, 4000), cBlack);

  const int total = content->SampleCount();
  ASSERT_EQ(total, 32000);
  const auto *fade = dynamic_cast<const tFadeSoundC *>(content->Sounds().Values(1).get());
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->GetStartSample(), 16000);
  EXPECT_EQ(fade->GetStopSample(), total - 1);
  EXPECT_EQ(fade->Gain(total - 1), 0.0);

  std::vector<int16_t> pcm(2 * 100);
  int count = 100;
  // Asks for 100 frames where three remain, so the count must come back as 3.
  provider.ReadSamples(pcm.data(), total - 3, count);
  ASSERT_EQ(count, 3);
  // The gain falls from 1 to 0 in 15999 steps. The third frame from the end is two steps short of
  // silence, so its gain is 2 / 15999.
  EXPECT_EQ(pcm[0], int16_t(std::nearbyint(2.0 / 15999.0 * S::Sample16(total - 3, 0))));
  EXPECT_EQ(pcm[4], 0);
  EXPECT_EQ(pcm[5], 0);
}

TEST_F(ContentBuild, NoEffectsDropsEffectsTransitionsAndCaptionsButKeepsTheFades) {
  const tEffectClassR *kenBurns = FindEffectClass("ken_burns");
  const tOverlayClassR *text = FindOverlayClass("text_overlay");
  ASSERT_TRUE(kenBurns && text);
  tEventC *first = fx.AddPhoto(0, cRed);
  tEventC *second = fx.AddPhoto(3000, cGreen);
  ASSERT_TRUE(fx.WaitLoaded());
  // The kinds are set directly on the events once the photos have loaded, so loading cannot
  // interfere with what the test chose.
  first->SetEffect(kenBurns->fCreate(1024, 768));
  second->SetEffect(kenBurns->fCreate(1024, 768));
  second->SetOverlay(text->fCreate());
  second->SetTransition(tProjectFixtureC::Transition("spin_transition"));
  project.fFadeIn = project.fFadeOut = true;

  const auto plain = BuildContent(project, *fx.fSound.Buffer(), eLarge | eNoEffects, 0, 6000);
  // Without the spin, green starts at its own time 3000 and no longer overlaps red.
  const std::vector<tSpanR> plainFrames = {
      {0, 3000, "static"}, {3000, 6000, "static"}, {5500, 6000, "black"}};
  EXPECT_EQ(Spans(plain->Frames()), plainFrames);
  const std::vector<tSpanR> fades = {{0, 500, "alpha_dissolve"}, {5500, 6000, "alpha_dissolve"}};
  EXPECT_EQ(Spans(plain->Transitions()), fades);
  EXPECT_EQ(plain->Sounds().Count(), 3);

  // The spin keeps its own timing: the red photo has been shown 3000 ms.
  int spinStart = 3000, spinLength = 3000;
  second->Transition()->FitTiming(3000, 3000, spinStart, spinLength);
  // A length of 0 would mean a cut, and the spans expected below would then be wrong.
  ASSERT_GT(spinLength, 0);
  const auto full = BuildContent(project, *fx.fSound.Buffer(), eLarge, 0, 6000);
  // Green has both an effect and a caption; its entry carries the caption's kind, the outermost of
  // the two.
  const std::vector<tSpanR> fullFrames = {
      {0, 3000, "ken_burns"}, {spinStart, 6000, "text_overlay"}, {5500, 6000, "black"}};
  EXPECT_EQ(Spans(full->Frames()), fullFrames);
  const std::vector<tSpanR> fullTransitions = {
      {0, 500, "alpha_dissolve"},
      {spinStart, spinStart + spinLength, "spin_transition"},
      {5500, 6000, "alpha_dissolve"}};
  EXPECT_EQ(Spans(full->Transitions()), fullTransitions);
}

TEST_F(ContentBuild, ADissolveAfterAShortPhotoIsACut) {
  const auto dissolve = [] { return tProjectFixtureC::Transition("alpha_dissolve"); };
  fx.AddPhoto(0, cRed);
  fx.AddPhoto(400, cGreen)->SetTransition(dissolve()); // red shown 400 ms: a cut
  fx.AddPhoto(1400, cBlue)->SetTransition(dissolve()); // green shown 1000 ms: centred
  fx.AddPhoto(3000, cRed)->SetTransition(dissolve());  // blue shown 1850 ms: ends at 3000
  ASSERT_TRUE(fx.WaitLoaded());
  const auto content = BuildContent(project, *fx.fSound.Buffer(), eLarge, 0, 5000);
  const std::vector<tSpanR> transitions = {{1150, 1650, "alpha_dissolve"},
                                           {2500, 3000, "alpha_dissolve"}};
  EXPECT_EQ(Spans(content->Transitions()), transitions);
  // Green still stops at 1400 although the centred dissolve runs to 1650: the old photo's entry is
  // not extended, and its producer is asked past its end. Blue is the one that starts early, at
  // 1150.
  const std::vector<tSpanR> frames = {
      {0, 400, "static"}, {400, 1400, "static"}, {1150, 3000, "static"}, {2500, 5000, "static"}};
  EXPECT_EQ(Spans(content->Frames()), frames);

  const tContentMediaProviderC provider(*content, QImage());
  EXPECT_TRUE(Near(CentreAt(provider, 399), cRed));
  // With a cut there is no mixed frame: 399 is all red and 400 all green.
  EXPECT_TRUE(Near(CentreAt(provider, 400), cGreen)); // straight from red to green
  // The centred dissolve is half way at the event's own time.
  const QRgb mid = CentreAt(provider, 1400);
  EXPECT_NEAR(qGreen(mid), (qGreen(cGreen) + qGreen(cBlue)) / 2, 4);
  EXPECT_TRUE(Near(CentreAt(provider, 1650), cBlue));
  EXPECT_TRUE(Near(CentreAt(provider, 3000), cRed));
}

// The content renders from copies of the kinds. A random movement is drawn on
// the event's own effect first, so every content (and the saved file) shows
// the same movement rather than a new one each time.
TEST_F(ContentBuild, ARandomMovementIsDrawnOnceForEveryContent) {
  // A photo with detail, so that different windows give different frames.
  QImage photo(800, 600, QImage::Format_RGB32);
  // The colour depends on the position, so a different movement would show in the frame; a flat
  // photo would look alike under all of them.
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x)
      photo.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
  tEventC *event = fx.AddPhoto(0, photo);
  auto effect = std::make_unique<tKenBurnsEffectC>(800, 600);
  effect->SetRandom(true);
  event->SetEffect(std::move(effect));
  ASSERT_TRUE(fx.WaitLoaded());
  // The event now owns the effect. This pointer only watches it, to see whether a build changes
  // the original and not just its copy.
  const auto *own = static_cast<const tKenBurnsEffectC *>(event->Effect());
  // No movement is drawn yet, so the one found after the builds must come from them.
  ASSERT_EQ(own->Descriptor(), nullptr);

  std::vector<QImage> frames;
  for (int round = 0; round < 3; ++round) {
    const auto content = BuildContent(project, *fx.fSound.Buffer(), eLarge, 0, 4000);
    const tContentMediaProviderC provider(*content, QImage());
    QImage frame;
    // Three quarters through the photo's 4000 ms, where different movements have had time to drift
    // apart.
    provider.GetFrame(3000, frame);
    frames.push_back(frame);
  }
  // Were the movement drawn on the content's copy alone, this would still be null and each round
  // could show another one.
  ASSERT_NE(own->Descriptor(), nullptr);
  EXPECT_EQ(frames[1], frames[0]);
  EXPECT_EQ(frames[2], frames[0]);
}
