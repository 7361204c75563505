/*
 * Picks constant settings: one of two static profiles, valid for the whole run, and a container
 * from the name's ending.
 */
#include "VideoProfile.h"

const tVideoProfileR &VideoProfile(bool rUseLocal) {
  static const tVideoProfileR local{"wmv2", 640, 480, 30, 1000000, 128000, 44100, 2, 4};
  static const tVideoProfileR upload{"wmv1", 360, 270, 15, 750000, 64000, 44100, 2, 4};
  return rUseLocal ? local : upload;
}

tContainerE ContainerForFile(const QString &rFileName) {
  return rFileName.endsWith(".mp4", Qt::CaseInsensitive) ? eMp4 : eAsf;
}
