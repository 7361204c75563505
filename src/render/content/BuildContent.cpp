// Assembling a content from the project's events: one frame producer per
// photo, transition producers at the joins, the fade from and to black, and
// the sound producers over the decoded music.

#include "project/Project.h"
#include "project/kinds/KindRegistry.h"

#include "media/SoundBuffer.h"
#include "render/content/Content.h"
#include "render/producers/FadeSound.h"
#include "render/producers/StaticFrame.h"
#include "render/producers/StaticSound.h"

#include <stdexcept>

namespace {
const QString cDissolve = QStringLiteral("alpha_dissolve");
constexpr int cFadeFrameMs = 500;
constexpr int cFadeSoundMs = 2000;

class tProjectLockC {
public:
  explicit tProjectLockC(const tProjectC &rProject) : fProject(rProject) { fProject.Lock(); }
  ~tProjectLockC() { fProject.Unlock(); }
  tProjectLockC(const tProjectLockC &) = delete;
  tProjectLockC &operator=(const tProjectLockC &) = delete;

private:
  const tProjectC &fProject;
};

struct tMadeR {
  IFrameProducerP fProducer;
  QString fKind;
};

IFrameProducerP FadeDissolve(int rStart, int rStop, int rWidth, int rHeight, IFrameProducerP rFrom,
                             IFrameProducerP rTo, bool rFast) {
  IFrameProducerP p = CreateTransitionProducer(cDissolve, rStart, rStop, rWidth, rHeight,
                                               std::move(rFrom), std::move(rTo), rFast);
  if (!p)
    throw std::runtime_error("the \"alpha_dissolve\" transition is not registered");
  return p;
}
} // namespace

std::unique_ptr<tContentC> tProjectC::BuildContent(tContentOptions rOptions, int rStart,
                                                   int rStop) {
  auto *soundBuffer = dynamic_cast<tSoundBufferC *>(fSoundBuffer);
  if (!soundBuffer || soundBuffer->SampleRate() <= 0)
    throw std::runtime_error("the project's music is not loaded");

  auto content = std::make_unique<tContentC>();
  int width = 360, height = 270;
  if (rOptions & eMedium) {
    width = 560;
    height = 420;
  } else if (rOptions & eLarge) {
    width = 640;
    height = 480;
  }
  const int rate = (rOptions & eLarge) && !(rOptions & eFast) ? 30 : (rOptions & eFast) ? 20 : 15;
  content->SetVideoFormat(rate, width, height);
  const bool quality = (rOptions & eFast) != 0; // true means fast rendering
  const bool noEffects = (rOptions & eNoEffects) != 0;

  IFrameProducerP prev;
  if (fFadeIn)
    prev = tStaticFrameProducerC::CreateBlack(0, cFadeFrameMs, width, height);

  {
    tProjectLockC lock(*this);
    const int count = Count();

    // The producer of event rIndex over content times rA..rB.
    const auto makeProducer = [&](int rIndex, int rA, int rB) -> tMadeR {
      const QImage photo = PhotoAt(rIndex);
      tEventC *event = EventAt(rIndex);
      if (noEffects || !event)
        return {std::make_shared<tStaticFrameProducerC>(rA, rB, width, height, photo), "static"};
      tMadeR made;
      if (tEffectC *effect = event->Effect()) {
        made = {effect->CreateProducer(rA, rB, width, height, photo, quality), effect->TypeName()};
      }
      if (!made.fProducer)
        made = {std::make_shared<tStaticFrameProducerC>(rA, rB, width, height, photo), "static"};
      if (tOverlayC *overlay = event->Overlay()) {
        IFrameProducerP over =
            overlay->CreateProducer(rA, rB, width, height, made.fProducer, quality);
        if (over)
          made = {std::move(over), overlay->TypeName()};
      }
      return made;
    };

    for (int i = 0; i < count; ++i) {
      int d = TimeAt(i);
      int f = i + 1 < count ? TimeAt(i + 1) : rStop;
      if (!(f > rStart && d < rStop))
        continue;
      d = qMax(d, rStart);
      f = qMin(f, rStop);
      const int s = d - rStart, e = f - rStart;
      tEventC *event = EventAt(i);
      tTransitionC *transition = event ? event->Transition() : nullptr;

      tMadeR made;
      if (s == 0 && fFadeIn) {
        // The fade from black replaces the first photo's own transition.
        made = makeProducer(i, s, e);
        content->AddTransitionProducer(
            FadeDissolve(s, s + cFadeFrameMs, width, height, prev, made.fProducer, quality),
            cDissolve);
      } else if (!prev || !transition || noEffects) {
        made = makeProducer(i, s, e);
      } else {
        int tStart = s, tLength = e - s;
        transition->FitTiming(s - prev->GetStartTime(), e - s, tStart, tLength);
        if (tLength <= 0) {
          made = makeProducer(i, s, e);
        } else {
          // The new photo's producer starts where its transition starts.
          made = makeProducer(i, tStart, e);
          IFrameProducerP join = transition->CreateProducer(tStart, tStart + tLength, width, height,
                                                            prev, made.fProducer, quality);
          content->AddTransitionProducer(std::move(join), transition->TypeName());
        }
      }
      content->AddFrameProducer(made.fProducer, made.fKind);
      prev = made.fProducer;

      if (e == rStop - rStart && fFadeOut) {
        auto black = tStaticFrameProducerC::CreateBlack(e - cFadeFrameMs, e, width, height);
        content->AddTransitionProducer(
            FadeDissolve(e - cFadeFrameMs, e, width, height, made.fProducer, black, quality),
            cDissolve);
        content->AddFrameProducer(black, "black");
      }
    }
  }

  // Sound, in sample frames of the music.
  const int total = TimeToSample(rStop - rStart);
  const int offset = TimeToSample(rStart);
  content->SetSoundFormat(soundBuffer->SampleRate(), soundBuffer->BitsPerSample(),
                          soundBuffer->Channels(), total);
  soundBuffer->Prefetch();
  const int fadeFrames = TimeToSample(cFadeSoundMs);
  int h = 0;
  // Spans that come out empty (a content shorter than its fades) are left
  // out: they could never give a sample.
  if (fFadeIn) {
    h = fadeFrames;
    if (h - 1 >= 0)
      content->AddSoundProducer(
          std::make_shared<tFadeSoundC>(0, h - 1, soundBuffer, offset, 0.0, 1.0));
  }
  const int f = fFadeOut ? total - fadeFrames : total;
  if (f - 1 >= h)
    content->AddSoundProducer(std::make_shared<tStaticSoundC>(h, f - 1, soundBuffer, offset));
  if (fFadeOut && total - 1 >= f)
    content->AddSoundProducer(
        std::make_shared<tFadeSoundC>(f, total - 1, soundBuffer, offset, 1.0, 0.0));
  return content;
}
