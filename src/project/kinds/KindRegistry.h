#pragma once
// The registry of kinds: three sorted, case-insensitive lists (transitions,
// effects, overlays) from type name to a constant descriptor of factory
// functions. A kind's position in its list is its family index; a choice
// code is family index * 65536 + preset index, -1 for none.

#include "Kinds.h"
#include "base/lists/StringList.h"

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

// Registration (once at start, before any lookup). Each family's list is
// sorted by type name ignoring ASCII case; keys trimmed on registration,
// lookups untrimmed. Pointers stay valid for the program's life.
void RegisterTransition(const tTransitionClassR &rClass);
void RegisterEffect(const tEffectClassR &rClass);
void RegisterOverlay(const tOverlayClassR &rClass);

const tTransitionClassR *FindTransitionClass(const QString &rTypeName);
const tEffectClassR *FindEffectClass(const QString &rTypeName);
const tOverlayClassR *FindOverlayClass(const QString &rTypeName);

int TransitionCount();
const tTransitionClassR *TransitionClassAt(int rIndex);
int EffectCount();
const tEffectClassR *EffectClassAt(int rIndex);
int OverlayCount();
const tOverlayClassR *OverlayClassAt(int rIndex);

// Creates the kind, asks it for its producer and drops the instance; null
// when the name is not registered.
IFrameProducerP CreateTransitionProducer(const QString &rTypeName, int rStart, int rStop,
                                         int rWidth, int rHeight, IFrameProducerP rFrom,
                                         IFrameProducerP rTo, bool rFast);

// Choice codes: family index * 65536 + preset index; -1 for none.
int ChoiceCode(int rFamilyIndex, int rPreset);
std::unique_ptr<tTransitionC> CreateTransitionFromChoice(int rCode);
std::unique_ptr<tEffectC> CreateEffectFromChoice(int rCode, int rPhotoWidth, int rPhotoHeight);
