/*
 * Picks the sound output afresh at each call; when the environment variable asks for the null
 * output, the devices are not even listed.
 */
#include "output/audio/SoundOutput.h"

#include "output/audio/NullSoundOutput.h"
#include "output/audio/QtSoundOutput.h"

#include <QAudioDevice>
#include <QMediaDevices>

std::unique_ptr<ISoundOutput> MakeSoundOutput() {
  if (qEnvironmentVariable("VANTOREL_AUDIO") == QLatin1String("null") ||
      QMediaDevices::audioOutputs().isEmpty())
    return std::make_unique<tNullSoundOutputC>();
  return std::make_unique<tQtSoundOutputC>();
}
