#include "KindRegistry.h"

#include <deque>
#include <mutex>

// The three families, each a sorted list from type name to the kind's
// descriptor. The descriptors are owned by a deque so that the pointers
// handed out stay valid while later kinds register.
//
// The editor keeps its menu and settings-frame builders in a table of its
// own, keyed by the same type names, so the core stays free of widgets.
namespace {
template <class R> struct tFamilyR {
  tFamilyR() { fList.SetSorted(true); }
  void Register(const R &rClass) {
    std::lock_guard guard(fMutex);
    // The descriptor carries the name under which it is listed.
    fOwned.push_back(rClass);
    fOwned.back().fTypeName = vantorel_detail::TrimKey(rClass.fTypeName);
    fList.Add(fOwned.back().fTypeName, &fOwned.back());
  }
  const R *Find(const QString &rTypeName) const {
    std::lock_guard guard(fMutex);
    return fList.Find(rTypeName);
  }
  int Count() const {
    std::lock_guard guard(fMutex);
    return fList.Count();
  }
  const R *At(int rIndex) const {
    std::lock_guard guard(fMutex);
    if (rIndex < 0 || rIndex >= fList.Count())
      return nullptr;
    return fList.Values(rIndex);
  }

  mutable std::mutex fMutex;
  std::deque<R> fOwned;
  tStringListC<const R *> fList;
};

tFamilyR<tTransitionClassR> &Transitions() {
  static tFamilyR<tTransitionClassR> family;
  return family;
}
tFamilyR<tEffectClassR> &Effects() {
  static tFamilyR<tEffectClassR> family;
  return family;
}
tFamilyR<tOverlayClassR> &Overlays() {
  static tFamilyR<tOverlayClassR> family;
  return family;
}

constexpr int kFamilyStride = 65536;

// Splits a choice code into its kind and preset; false for -1 and for a
// code that names no registered kind or preset (an option written by an
// older or newer program).
template <class R>
bool SplitChoice(const tFamilyR<R> &rFamily, int rCode, const R *&rClass, int &rPreset) {
  if (rCode < 0)
    return false;
  rClass = rFamily.At(rCode / kFamilyStride);
  rPreset = rCode % kFamilyStride;
  if (!rClass)
    return false;
  const int presets = static_cast<int>(rClass->fPresets.size());
  return presets == 0 ? rPreset == 0 : rPreset < presets;
}
} // namespace

void RegisterTransition(const tTransitionClassR &rClass) {
  Transitions().Register(rClass);
}
void RegisterEffect(const tEffectClassR &rClass) {
  Effects().Register(rClass);
}
void RegisterOverlay(const tOverlayClassR &rClass) {
  Overlays().Register(rClass);
}

const tTransitionClassR *FindTransitionClass(const QString &rTypeName) {
  return Transitions().Find(rTypeName);
}
const tEffectClassR *FindEffectClass(const QString &rTypeName) {
  return Effects().Find(rTypeName);
}
const tOverlayClassR *FindOverlayClass(const QString &rTypeName) {
  return Overlays().Find(rTypeName);
}

int TransitionCount() {
  return Transitions().Count();
}
const tTransitionClassR *TransitionClassAt(int rIndex) {
  return Transitions().At(rIndex);
}
int EffectCount() {
  return Effects().Count();
}
const tEffectClassR *EffectClassAt(int rIndex) {
  return Effects().At(rIndex);
}
int OverlayCount() {
  return Overlays().Count();
}
const tOverlayClassR *OverlayClassAt(int rIndex) {
  return Overlays().At(rIndex);
}

IFrameProducerP CreateTransitionProducer(const QString &rTypeName, int rStart, int rStop,
                                         int rWidth, int rHeight, IFrameProducerP rFrom,
                                         IFrameProducerP rTo, bool rFast) {
  const tTransitionClassR *kind = FindTransitionClass(rTypeName);
  if (!kind || !kind->fCreate)
    return nullptr;
  // The instance only makes the producer; the producer lives on by itself.
  const std::unique_ptr<tTransitionC> transition = kind->fCreate();
  if (!transition)
    return nullptr;
  return transition->CreateProducer(rStart, rStop, rWidth, rHeight, std::move(rFrom),
                                    std::move(rTo), rFast);
}

int ChoiceCode(int rFamilyIndex, int rPreset) {
  if (rFamilyIndex < 0 || rPreset < 0 || rPreset >= kFamilyStride)
    return -1;
  return rFamilyIndex * kFamilyStride + rPreset;
}

std::unique_ptr<tTransitionC> CreateTransitionFromChoice(int rCode) {
  const tTransitionClassR *kind = nullptr;
  int preset = 0;
  if (!SplitChoice(Transitions(), rCode, kind, preset))
    return nullptr;
  if (kind->fCreatePreset)
    return kind->fCreatePreset(preset);
  return kind->fCreate ? kind->fCreate() : nullptr;
}

std::unique_ptr<tEffectC> CreateEffectFromChoice(int rCode, int rPhotoWidth, int rPhotoHeight) {
  const tEffectClassR *kind = nullptr;
  int preset = 0;
  if (!SplitChoice(Effects(), rCode, kind, preset))
    return nullptr;
  if (kind->fCreatePreset)
    return kind->fCreatePreset(preset, rPhotoWidth, rPhotoHeight);
  return kind->fCreate ? kind->fCreate(rPhotoWidth, rPhotoHeight) : nullptr;
}
