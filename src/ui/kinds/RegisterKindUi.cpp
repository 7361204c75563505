#include "ui/kinds/RegisterKindUi.h"

#include "render/kinds/RegisterKinds.h"
#include "ui/kinds/AlphaTransitionMenu.h"
#include "ui/kinds/KenBurnsMenu.h"
#include "ui/kinds/ShapeTransitionMenu.h"
#include "ui/kinds/SpinTransitionMenu.h"
#include "ui/kinds/TextOverlayMenu.h"

#include <mutex>

void registerBuiltinKindUi() {
  static std::once_flag sOnce;
  std::call_once(sOnce, [] {
    // The menus list the core registry's kinds; a face without its kind
    // would never be shown.
    registerBuiltinKinds();
    ui::dissolve::RegisterUi();
    ui::kenburns::RegisterUi();
    ui::shape::RegisterUi();
    ui::spin::RegisterUi();
    ui::text::RegisterUi();
  });
}
