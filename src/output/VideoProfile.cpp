#include "VideoProfile.h"

#include <array>

namespace {
// libx264's "veryfast" was measured against its neighbours on 1080p30 frames
// with two threads: superfast is 1.6x as fast and 0.8 dB worse, faster 1.5x
// as slow for 0.8 dB more; veryfast still encodes 1080p at 2.5x real time.
// The bit rates give about a sixth of a bit a pixel at every H.264 size, a
// little more at the smaller ones (their blocks show first).
const std::array<tVideoProfileR, 6> &Profiles() {
  static const std::array<tVideoProfileR, 6> sProfiles{{
      {"upload", "wmv1", 360, 270, 15, 750000, 64000, 44100, 2, 4},
      {"local", "wmv2", 640, 480, 30, 1000000, 128000, 44100, 2, 4},
      {"hd", "libx264", 1280, 720, 30, 5000000, 192000, 44100, 2, 2, true},
      {"fullhd", "libx264", 1920, 1080, 30, 10000000, 192000, 44100, 2, 2, true},
      {"portrait", "libx264", 1080, 1920, 30, 10000000, 192000, 44100, 2, 2, true},
      {"square", "libx264", 1080, 1080, 30, 6000000, 192000, 44100, 2, 2, true},
  }};
  return sProfiles;
}
} // namespace

const tVideoProfileR &VideoProfile(bool rUseLocal) {
  return VideoProfile(rUseLocal ? eProfileLocal : eProfileUpload);
}

const tVideoProfileR &VideoProfile(tVideoProfileE rProfile) {
  const auto index = size_t(rProfile);
  return Profiles()[index < Profiles().size() ? index : 0];
}

bool VideoProfileByName(const QString &rName, tVideoProfileE &rProfile) {
  for (size_t i = 0; i < Profiles().size(); ++i)
    if (rName == QLatin1String(Profiles()[i].fName)) {
      rProfile = tVideoProfileE(i);
      return true;
    }
  return false;
}

QStringList VideoProfileNames() {
  QStringList names;
  for (const tVideoProfileR &profile : Profiles())
    names << QString::fromLatin1(profile.fName);
  return names;
}

tContainerE ContainerForFile(const QString &rFileName) {
  return rFileName.endsWith(".mp4", Qt::CaseInsensitive) ? eMp4 : eAsf;
}

tContainerE ContainerFor(tVideoProfileE rProfile, const QString &rFileName) {
  return VideoProfile(rProfile).fH264 ? eMp4 : ContainerForFile(rFileName);
}
