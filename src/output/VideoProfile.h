#pragma once
// The video profiles and the container chosen by the file's extension: the
// two fixed Windows Media ones (local, upload) and the H.264 ones for HD,
// portrait and square screens, which always write MP4.

#include <QString>
#include <QStringList>

enum tContainerE { eAsf, eMp4 };

enum tVideoProfileE {
  eProfileUpload,
  eProfileLocal,
  eProfileHd,
  eProfileFullHd,
  eProfilePortrait,
  eProfileSquare
};

struct tVideoProfileR {
  const char *fName;                // as the command line and the options spell it
  const char *fVideoCodec;          // FFmpeg encoder name of the ASF stream
  int fWidth, fHeight;              // picture size
  int fFrameRate;                   // frames per second of the profile
  int fVideoBitRate;                // bits per second
  int fAudioBitRate;                // bits per second
  int fAudioSampleRate;             // always 44100
  int fAudioChannels;               // always 2
  int fKeyFrameSeconds;             // largest key-frame spacing
  bool fH264 = false;               // H.264 + AAC in MP4 whatever the file's name
  const char *fPreset = "veryfast"; // libx264 speed preset
};

// Local: WMV2 (the open stand-in for WMV3) 640x480 at 30 fps; upload: WMV1
// 360x270 at 15 fps. Both carry WMA 2 at 44100 Hz stereo.
const tVideoProfileR &VideoProfile(bool rUseLocal);
const tVideoProfileR &VideoProfile(tVideoProfileE rProfile);

// "local", "upload", "hd", "fullhd", "portrait", "square"; false for any
// other name.
bool VideoProfileByName(const QString &rName, tVideoProfileE &rProfile);
QStringList VideoProfileNames();

// ".mp4" (any letter case) gives MP4; everything else gives ASF.
tContainerE ContainerForFile(const QString &rFileName);
// The container a profile writes into a file of that name.
tContainerE ContainerFor(tVideoProfileE rProfile, const QString &rFileName);
