#pragma once
// The registry of kinds: three sorted, case-insensitive lists (transitions,
// effects, overlays) from type name to a constant descriptor of factory
// functions. A kind's position in its list is its family index; a choice
// code is family index * 65536 + preset index, -1 for none.

#include "kinds/Kinds.h"
#include "lists/StringList.h"

#include <QStringList>
#include <functional>
#include <memory>

struct tTransitionClassR {
  QString fTypeName;
  QString fDisplayName;
  QStringList fPresets;
  std::function<std::unique_ptr<tTransitionC>()> fCreate;
  std::function<std::unique_ptr<tTransitionC>(int rPreset)> fCreatePreset;
};

struct tEffectClassR {
  QString fTypeName;
  QString fDisplayName;
  QStringList fPresets;
  std::function<std::unique_ptr<tEffectC>(int rPhotoWidth, int rPhotoHeight)> fCreate;
  std::function<std::unique_ptr<tEffectC>(int rPreset, int rPhotoWidth, int rPhotoHeight)>
      fCreatePreset;
};

struct tOverlayClassR {
  QString fTypeName;
  QString fDisplayName;
  std::function<std::unique_ptr<tOverlayC>()> fCreate;
};
