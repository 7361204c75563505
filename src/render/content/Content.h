#pragma once
// An assembled content: the frame, transition and sound producers of one
// project range, each list ordered by start, plus the sound and video format.
// Built once, then only read (from two threads at once: sound and frames).

#include "base/FrameProducer.h"
#include "base/SoundProducer.h"
#include "base/lists/IntegerList.h"

#include <QString>
#include <memory>

class tKaraokeCaptionProducerC;

class tContentC {
public:
  // A producer with the role it plays ("static", "black", "ken_burns",
  // "alpha_dissolve", ...), kept for listing the content.
  struct tFrameEntryR {
    IFrameProducerP fProducer;
    QString fKind;
  };

  tContentC();
  ~tContentC();
  tContentC(const tContentC &) = delete;
  tContentC &operator=(const tContentC &) = delete;

  void SetSoundFormat(int rSampleRate, int rBitsPerSample, int rChannels, int rSampleCount);
  void SetVideoFormat(int rFrameRate, int rWidth, int rHeight);

  // Each list refuses a second producer with the same start: the call then
  // returns false and the producer is not kept.
  bool AddFrameProducer(IFrameProducerP rProducer, const QString &rKind = QString());
  bool AddTransitionProducer(IFrameProducerP rProducer, const QString &rKind = QString());
  bool AddSoundProducer(ISoundProducerP rProducer);

  // The transition covering rTime, else the photo producer covering it, else
  // null.
  IFrameProducerP FrameProducerAt(int rTime) const;
  ISoundProducerP SoundProducerAt(int rSample) const;

  // The karaoke captions drawn over every finished frame, or null.
  void SetCaptions(std::shared_ptr<const tKaraokeCaptionProducerC> rCaptions) {
    fCaptions = std::move(rCaptions);
  }
  const std::shared_ptr<const tKaraokeCaptionProducerC> &Captions() const { return fCaptions; }

  const tIntegerListC<tFrameEntryR> &Frames() const { return fFrames; }
  const tIntegerListC<tFrameEntryR> &Transitions() const { return fTransitions; }
  const tIntegerListC<ISoundProducerP> &Sounds() const { return fSounds; }

  int SampleRate() const { return fSampleRate; }
  int BitsPerSample() const { return fBitsPerSample; }
  int Channels() const { return fChannels; }
  int SampleCount() const { return fSampleCount; }
  int FrameRate() const { return fFrameRate; }
  int Width() const { return fWidth; }
  int Height() const { return fHeight; }

private:
  tIntegerListC<tFrameEntryR> fFrames;
  tIntegerListC<tFrameEntryR> fTransitions;
  tIntegerListC<ISoundProducerP> fSounds;
  std::shared_ptr<const tKaraokeCaptionProducerC> fCaptions;
  int fSampleRate = 0, fBitsPerSample = 0, fChannels = 0;
  int fSampleCount = 0;
  int fFrameRate = 0, fWidth = 0, fHeight = 0;
};
