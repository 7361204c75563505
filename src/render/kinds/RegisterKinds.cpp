#include "render/kinds/RegisterKinds.h"

#include "render/kinds/AlphaTransition.h"
#include "render/kinds/KenBurnsEffect.h"
#include "render/kinds/Random.h"
#include "render/kinds/ShapeTransition.h"
#include "render/kinds/SpinTransition.h"
#include "render/kinds/TextOverlay.h"

#include <mutex>

void registerBuiltinKinds() {
  static std::once_flag sOnce;
  std::call_once(sOnce, [] {
    // Random presets and movements differ from one run to the next.
    SeedKindRandomFromClock();
    // One line per kind; each kind's header offers its Register*() function.
    RegisterAlphaTransition();
    RegisterKenBurnsEffect();
    RegisterShapeTransition();
    RegisterSpinTransition();
    RegisterTextOverlay();
  });
}
