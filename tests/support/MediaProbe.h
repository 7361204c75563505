#pragma once
// Opens a written video with libavformat and decodes it from start to end,
// collecting what the tests check.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

struct tStreamProbeR {
  bool fPresent = false;
  QString fCodec;
  int fWidth = 0, fHeight = 0;
  double fFrameRate = 0; // avg_frame_rate, else r_frame_rate
  int fSampleRate = 0, fChannels = 0;
  int64_t fBitRate = 0;
  // Decoded content.
  int fFrames = 0;           // video pictures
  int64_t fSamples = 0;      // audio sample frames
  double fStart = 0;         // pts of the first decoded frame, seconds
  double fEnd = 0;           // pts + duration of the last decoded frame, seconds
  double fMaxKeyGap = 0;     // seconds between key frames (packets), video
  double fFirstBright = -1;  // first picture whose mean luma > 128
  double fFirstLoud = -1;    // first sample above half scale
  QList<QByteArray> fHashes; // per decoded picture / audio frame
};

struct tMediaProbeR {
  bool fOpened = false;
  QString fFormat;
  double fDuration = 0;
  int fErrors = 0; // read, decode and logged errors
  tStreamProbeR fVideo, fAudio;
};

tMediaProbeR ProbeMedia(const QString &rPath);
