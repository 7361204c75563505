#pragma once
// The two fixed video profiles and the container chosen by the file's
// extension.

#include <QString>

enum tContainerE { eAsf, eMp4 };

struct tVideoProfileR {
  const char *fVideoCodec; // FFmpeg encoder name
  int fWidth, fHeight;     // ASF picture size
  int fFrameRate;          // frames per second of the profile
  int fVideoBitRate;       // bits per second
  int fAudioBitRate;       // bits per second
  int fAudioSampleRate;    // always 44100
  int fAudioChannels;      // always 2
  int fKeyFrameSeconds;    // largest key-frame spacing
};

// Local: WMV2 (the open stand-in for WMV3) 640x480 at 30 fps; upload: WMV1
// 360x270 at 15 fps. Both carry WMA 2 at 44100 Hz stereo.
const tVideoProfileR &VideoProfile(bool rUseLocal);

// ".mp4" (any letter case) gives MP4; everything else gives ASF.
tContainerE ContainerForFile(const QString &rFileName);
