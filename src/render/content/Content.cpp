/*
 * Keeps the producers in three lists keyed by start time or start sample and finds the one that
 * covers a given moment. Adding reads the key from the producer itself, and lookups search those
 * keys, so the constructor must set the lists up before anything is added.
 */
#include "render/content/Content.h"

namespace {
// The entry with the latest start at or before rAt, provided it still
// covers rAt; -1 otherwise. Binary search over the start keys.
template <class V, class StopOf>
int IndexCovering(const tIntegerListC<V> &rList, int rAt, StopOf rStopOf) {
  const int count = rList.Count();
  if (count == 0)
    return -1;
  // The result is used as a position: the entry starting at rAt, or else the place where it would
  // go. With starts 0, 500 and 900, rAt 700 gives 2, so the candidate is entry 1.
  const int i = rList.IndexOf(rAt);
  // An exact start is accepted without asking for the stop, so a producer with an empty span can
  // be returned; ReadSamples checks for that itself.
  if (i < count && rList.Keys(i) == rAt)
    return i;
  if (i == 0)
    return -1;
  const int j = i - 1;
  // The stop is inclusive. Only this one entry is tried: an earlier one that reaches further is
  // not looked for.
  if (rList.Keys(j) < rAt && rStopOf(rList.Values(j)) >= rAt)
    return j;
  return -1;
}

// Sorting is what the search in IndexCovering depends on, and refusing duplicates is what makes
// the Add methods return false for a start already taken.
void SetUpList(auto &rList) {
  rList.SetSorted(true);
  rList.SetDuplicates(false);
}
} // namespace

tContentC::tContentC() {
  // The lists hold shared references; removing an entry releases it.
  SetUpList(fFrames);
  SetUpList(fTransitions);
  SetUpList(fSounds);
}

tContentC::~tContentC() = default;

void tContentC::SetSoundFormat(int rSampleRate, int rBitsPerSample, int rChannels,
                               int rSampleCount) {
  fSampleRate = rSampleRate;
  fBitsPerSample = rBitsPerSample;
  fChannels = rChannels;
  fSampleCount = rSampleCount;
}

void tContentC::SetVideoFormat(int rFrameRate, int rWidth, int rHeight) {
  fFrameRate = rFrameRate;
  fWidth = rWidth;
  fHeight = rHeight;
}

bool tContentC::AddFrameProducer(IFrameProducerP rProducer, const QString &rKind) {
  if (!rProducer)
    return false;
  // The key is taken before the call below, whose argument moves the producer away.
  const int key = rProducer->GetStartTime();
  return fFrames.Add(key, tFrameEntryR{std::move(rProducer), rKind}) >= 0;
}

bool tContentC::AddTransitionProducer(IFrameProducerP rProducer, const QString &rKind) {
  if (!rProducer)
    return false;
  const int key = rProducer->GetStartTime();
  return fTransitions.Add(key, tFrameEntryR{std::move(rProducer), rKind}) >= 0;
}

bool tContentC::AddSoundProducer(ISoundProducerP rProducer) {
  if (!rProducer)
    return false;
  const int key = rProducer->GetStartSample();
  return fSounds.Add(key, std::move(rProducer)) >= 0;
}

IFrameProducerP tContentC::FrameProducerAt(int rTime) const {
  const auto stopOf = [](const tFrameEntryR &rEntry) { return rEntry.fProducer->GetStopTime(); };
  // Transitions go first because the photo producers they mix lie under them in fFrames for the
  // same times.
  int i = IndexCovering(fTransitions, rTime, stopOf);
  if (i >= 0)
    return fTransitions.Values(i).fProducer;
  i = IndexCovering(fFrames, rTime, stopOf);
  return i >= 0 ? fFrames.Values(i).fProducer : nullptr;
}

ISoundProducerP tContentC::SoundProducerAt(int rSample) const {
  const int i = IndexCovering(fSounds, rSample, [](const ISoundProducerP &rProducer) {
    return rProducer->GetStopSample();
  });
  return i >= 0 ? fSounds.Values(i) : nullptr;
}
