#pragma once
// What the audio player needs of a sound output: a wave format announced
// once per play, blocks of interleaved PCM played back to back in the order
// pushed, a start and a stop. Calls may come from the window thread (start a
// wave, stop) and from the player's thread (push, resume), so every output
// guards its own state. Errors of an output are its own: none reaches the
// player.

#include <QByteArray>
#include <memory>

struct tSoundBlockR {
  int fBitsPerSample = 16;
  int fChannels = 2;
  int fFrames = 0;
  QByteArray fData; // fFrames × fChannels × fBitsPerSample / 8 bytes
};

class ISoundOutput {
public:
  virtual ~ISoundOutput() = default;
  // rBlockFrames: the usual block length (a hint for the device's buffer).
  virtual void StartWave(int rBitsPerSample, int rChannels, int rSampleRate, int rBlockFrames) = 0;
  virtual void PushBlock(const tSoundBlockR &rBlock) = 0;
  // Starts playing what has been queued.
  virtual void Resume() = 0;
  // Stops and drops what is queued.
  virtual void Stop() = 0;
};

// The default sound device through Qt Multimedia, or the null output when
// VANTOREL_AUDIO=null is set or the machine has no sound output.
std::unique_ptr<ISoundOutput> MakeSoundOutput();
