// The frame side of a content: one producer per photo (its effect and
// caption), the transitions at the joins, and the fades from and to black.

#include "project/kinds/KindRegistry.h"
#include "render/content/Content.h"
#include "render/content/ContentParts.h"
#include "render/producers/StaticFrame.h"

#include <stdexcept>

namespace content_parts {

namespace {
const QString cDissolve = QStringLiteral("alpha_dissolve");
constexpr int cFadeFrameMs = 500;

// A producer and the kind name under which the content will list it.
struct tMadeR {
  IFrameProducerP fProducer;
  QString fKind;
};

// Creates the dissolve through the registry by name, since no event owns the fades; the kind must
// be registered before a content with fades is built.
IFrameProducerP FadeDissolve(int rStart, int rStop, const tVideoFormatR &rFormat,
                             IFrameProducerP rFrom, IFrameProducerP rTo, bool rFast) {
  IFrameProducerP p =
      CreateTransitionProducer(cDissolve, rStart, rStop, rFormat.fWidth, rFormat.fHeight,
                               std::move(rFrom), std::move(rTo), rFast);
  if (!p)
    throw std::runtime_error("the \"alpha_dissolve\" transition is not registered");
  return p;
}

// The producer of one event over content times rA..rB.
tMadeR MakeProducer(const tEventCopyR &rEvent, const QImage &rPhoto, int rA, int rB,
                    const tVideoFormatR &rFormat, bool rFast) {
  const int w = rFormat.fWidth, h = rFormat.fHeight;
  tMadeR made;
  if (rEvent.fEffect)
    made = {rEvent.fEffect->CreateProducer(rA, rB, w, h, rPhoto, rFast),
            rEvent.fEffect->TypeName()};
  // Covers both an event without an effect and an effect that gave no producer, so fProducer is
  // set from here on.
  if (!made.fProducer)
    made = {std::make_shared<tStaticFrameProducerC>(rA, rB, w, h, rPhoto), "static"};
  if (rEvent.fOverlay) {
    // The overlay producer takes the photo's producer as its input and replaces it, along with its
    // kind name. A null result keeps the photo as it was.
    if (IFrameProducerP over = rEvent.fOverlay->CreateProducer(rA, rB, w, h, made.fProducer, rFast))
      made = {std::move(over), rEvent.fOverlay->TypeName()};
  }
  return made;
}
} // namespace

// Walks the events in time order, with prev holding the producer that each join starts from. Times
// are shifted so that rStart becomes 0.
void AddFrames(tContentC &rContent, const tProjectCopyR &rCopy, const tVideoFormatR &rFormat,
               tContentOptions rOptions, int rStart, int rStop) {
  const bool fast = (rOptions & eFast) != 0;
  const bool noEffects = (rOptions & eNoEffects) != 0;
  const int w = rFormat.fWidth, h = rFormat.fHeight;

  IFrameProducerP prev;
  // This black picture is only the source of the first dissolve and is not added to the content's
  // frames.
  if (rCopy.fFadeIn)
    prev = tStaticFrameProducerC::CreateBlack(0, cFadeFrameMs, w, h);

  for (const tEventCopyR &event : rCopy.fEvents) {
    // An event that began before the range is cut to it: with a range of 10000..12000, an event at
    // 8000..13000 gets s = 0 and e = 2000.
    const int s = std::max(event.fTime, rStart) - rStart;
    const int e = std::min(event.fNextTime, rStop) - rStart;
    const QImage &photo = event.fPhoto;

    tMadeR made;
    if (s == 0 && rCopy.fFadeIn) {
      // The fade from black replaces the first photo's own transition.
      made = MakeProducer(event, photo, s, e, rFormat, fast);
      rContent.AddTransitionProducer(
          FadeDissolve(s, s + cFadeFrameMs, rFormat, prev, made.fProducer, fast), cDissolve);
    } else if (!prev || !event.fTransition || noEffects) {
      made = MakeProducer(event, photo, s, e, rFormat, fast);
    } else {
      // FitTiming receives the cut point and the new photo's span and may change both. For a
      // dissolve with a cut at 8000 and a previous producer started at 3000, it gives start 7500
      // and length 500.
      int tStart = s, tLength = e - s;
      event.fTransition->FitTiming(s - prev->GetStartTime(), e - s, tStart, tLength);
      // A length of zero means the transition declines, which leaves a hard cut at s.
      if (tLength <= 0) {
        made = MakeProducer(event, photo, s, e, rFormat, fast);
      } else {
        // The new photo's producer starts where its transition starts.
        made = MakeProducer(event, photo, tStart, e, rFormat, fast);
        IFrameProducerP join = event.fTransition->CreateProducer(tStart, tStart + tLength, w, h,
                                                                 prev, made.fProducer, fast);
        // A null join is refused here, and the new photo then simply shows from tStart.
        rContent.AddTransitionProducer(std::move(join), event.fTransition->TypeName());
      }
    }
    // The pointer is copied, not moved, because prev and the fade out below still need this
    // producer.
    rContent.AddFrameProducer(made.fProducer, made.fKind);
    prev = made.fProducer;

    // Only an event that reaches the end of the range gets the fade out. In a 6000 ms content the
    // dissolve to black covers 5500..6000, and the black producer is listed over the same span.
    if (e == rStop - rStart && rCopy.fFadeOut) {
      auto black = tStaticFrameProducerC::CreateBlack(e - cFadeFrameMs, e, w, h);
      rContent.AddTransitionProducer(
          FadeDissolve(e - cFadeFrameMs, e, rFormat, made.fProducer, black, fast), cDissolve);
      rContent.AddFrameProducer(black, "black");
    }
  }
}

} // namespace content_parts
