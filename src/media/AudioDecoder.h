#pragma once
// Pulls a music file through FFmpeg: demux, decode, and convert to
// interleaved PCM at the track's own rate and channel count, 16-bit signed
// (8-bit unsigned for 8-bit sources), block by block in stream order.

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

struct tPcmBlockR {
  const uint8_t *fData = nullptr; // valid until the next call of Next
  int fFrames = 0;
  int fSampleRate = 0;
  int fChannels = 0;
  int fBitsPerSample = 0;
};

// FFmpeg's own messages on stderr (warnings about damaged data and the
// like); on by default, off for headless tools that print only their own.
void ShowDecoderMessages(bool rShow);

// Why a music file cannot be opened: what() names the file ("cannot open
// "PATH": REASON"); Reason() is the plain reason alone, for messages that
// name the file in their own way.
class tMusicFileErrorC : public std::runtime_error {
public:
  tMusicFileErrorC(const std::string &rWhat, const QString &rReason)
      : std::runtime_error(rWhat), fReason(rReason) {}
  const QString &Reason() const { return fReason; }

private:
  QString fReason;
};

class tAudioDecoderC {
public:
  // How long one step of FFmpeg (opening, probing, reading a packet) may
  // take before it is given up.
  static constexpr std::chrono::milliseconds cStallLimit{15000};
  // The largest single block FFmpeg may allocate, anywhere in the process
  // (set by the first decoder): containers declare sizes that FFmpeg
  // allocates and clears before it finds the file too short for them.
  static constexpr size_t cMaxAllocation = size_t(128) << 20;

  // Opens the file and its best audio stream and its decoder. Throws
  // tMusicFileErrorC with the message to show when the file cannot be
  // opened, is not a plain local file in a single-file audio format (no
  // playlists, no devices or pipes), holds no audio stream or has no decoder
  // here, or when a step of opening stalls for longer than rStallLimit.
  explicit tAudioDecoderC(const QString &rPath,
                          std::chrono::milliseconds rStallLimit = cStallLimit);
  ~tAudioDecoderC();
  tAudioDecoderC(const tAudioDecoderC &) = delete;
  tAudioDecoderC &operator=(const tAudioDecoderC &) = delete;

  // Length of the track in ms (truncated), 0 when the container cannot tell.
  int DurationMs() const;
  // Frames the track should hold by its declared (not estimated) length at
  // its declared rate; -1 when unknown.
  int64_t DeclaredFrames() const;
  // The next block of decoded frames; false at the end of the stream.
  // Packets the decoder rejects (corrupt data) are skipped and counted.
  // Throws std::runtime_error when reading the file stalls.
  bool Next(tPcmBlockR &rBlock);
  int RejectedPackets() const;

private:
  struct tImplR;
  std::unique_ptr<tImplR> fImpl;
};

// Empty when rPath opens as music (its format, its sound stream and a
// decoder for it); else the reason in plain words, without the file's name.
QString MusicOpenProblem(const QString &rPath);
