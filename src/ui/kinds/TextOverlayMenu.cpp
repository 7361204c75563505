#include "ui/kinds/TextOverlayMenu.h"

#include "project/Event.h"
#include "project/Project.h"
#include "render/kinds/TextOverlay.h"
#include "ui/kinds/TextDialog.h"
#include "ui/kinds/TextPrompt.h"

#include <QApplication>
#include <QMenu>
#include <iterator>

namespace ui::text {
namespace {
using tOverlay = tTextOverlayC;

constexpr int kChoiceTag = -1;
constexpr int kEnterTextTag = 8;

// The submenu by position; separators at 3 and 7.
struct tEntryR {
  const char *fCaption; // null for a separator
  enum { ePosition, eSize, eText, eSeparator } fSetting;
  int fValue;
};
constexpr tEntryR kEntries[] = {
    {"Align Top", tEntryR::ePosition, tOverlay::eTop},
    {"Align Middle", tEntryR::ePosition, tOverlay::eMiddle},
    {"Align Bottom", tEntryR::ePosition, tOverlay::eBottom},
    {nullptr, tEntryR::eSeparator, 0},
    {"Small Font", tEntryR::eSize, tOverlay::eSmall},
    {"Medium Font", tEntryR::eSize, tOverlay::eMedium},
    {"Large Font", tEntryR::eSize, tOverlay::eLarge},
    {nullptr, tEntryR::eSeparator, 0},
    {"Enter Text...", tEntryR::eText, 0},
};
static_assert(std::size(kEntries) == kEnterTextTag + 1);

tOverlay *OverlayOf(const tEventC *rEvent) {
  return dynamic_cast<tOverlay *>(rEvent->Overlay());
}

bool Checked(int rTag, const tOverlay *rOverlay) {
  if (!rOverlay)
    return false;
  if (rTag == kChoiceTag)
    return true;
  const tEntryR &entry = kEntries[rTag];
  switch (entry.fSetting) {
  case tEntryR::ePosition:
    return rOverlay->fPosition == entry.fValue;
  case tEntryR::eSize:
    return rOverlay->fSize == entry.fValue;
  case tEntryR::eText:
    return !rOverlay->fText.isEmpty();
  case tEntryR::eSeparator:
    break;
  }
  return false;
}

// Asks for the caption of rEvent's overlay, offering rText, and reports the
// change. The prompt runs an event loop, in which the project may free the
// event (its photo failed to decode) and the menu may go: everything is
// taken by value and the event is looked up again afterwards. A prompt whose
// photo goes closes, and nothing is written or reported.
void AskForText(const tEventRefR rEvent, QString rText, TTextPrompt *rPrompt) {
  const QString title = QStringLiteral("Text Overlay");
  const QString question = QStringLiteral("Enter the text that will appear on this slide.");
  auto ask = [&](TTextPrompt *rAsking) {
    QMetaObject::Connection watch;
    if (rEvent.fProject)
      watch = QObject::connect(rEvent.fProject, &tProjectC::OnRepaint, rAsking, [rEvent, rAsking] {
        if (!rEvent.Get() && rAsking->isVisible())
          rAsking->reject();
      });
    const bool confirmed = rAsking->Prompt(title, question, rText);
    QObject::disconnect(watch);
    return confirmed;
  };
  bool confirmed = false;
  if (rPrompt) {
    confirmed = ask(rPrompt);
  } else {
    TTextPrompt once(QApplication::activeWindow());
    confirmed = ask(&once);
  }
  tEventC *event = rEvent.Get();
  if (!event)
    return;
  if (confirmed)
    if (tOverlay *overlay = OverlayOf(event))
      overlay->fText = rText;
  // Also after a cancelled prompt: the overlay may have been made just now.
  rEvent.fProject->ContentChanged();
}
} // namespace

tConfigMenuC::tConfigMenuC(const QString &rCaption, int rTag, const tEventRefR &rEvent,
                           const tKindMenuEnvR &rEnv, QWidget *rParent)
    : tKindMenuItemC(rCaption, rTag, rEvent, rParent), fEnv(rEnv) {
  ShowChecked();
}

bool tConfigMenuC::IsChecked(const tEventC *rEvent) const {
  return Checked(Tag(), OverlayOf(rEvent));
}

void tConfigMenuC::mOnSelect(tEventC *rEvent) {
  const int tag = Tag();
  tOverlay *overlay = OverlayOf(rEvent);
  if (tag == kChoiceTag && overlay)
    return;
  if (!overlay) {
    auto made = std::make_unique<tOverlay>();
    overlay = made.get();
    rEvent->SetOverlay(std::move(made));
  }
  if (tag == kChoiceTag) {
    overlay->fPosition = tOverlay::eBottom;
    overlay->fSize = tOverlay::eMedium;
  } else {
    const tEntryR &entry = kEntries[tag];
    switch (entry.fSetting) {
    case tEntryR::ePosition:
      overlay->fPosition = quint8(entry.fValue);
      break;
    case tEntryR::eSize:
      overlay->fSize = quint8(entry.fValue);
      break;
    case tEntryR::eText:
      // Neither rEvent nor this item may be used once the prompt is up.
      AskForText(fEvent, overlay->fText, fEnv.fTextPrompt);
      return;
    case tEntryR::eSeparator:
      break;
    }
  }
  ContentChanged();
}

QAction *BuildMenu(const tEventRefR &rEvent, QMenu *rParent, const tKindMenuEnvR &rEnv) {
  auto *submenu = new QMenu(tOverlay::DisplayNameS(), rParent);
  for (int tag = 0; tag < int(std::size(kEntries)); ++tag) {
    if (kEntries[tag].fCaption)
      new tConfigMenuC(QString::fromLatin1(kEntries[tag].fCaption), tag, rEvent, rEnv, submenu);
    else
      AddSeparator(submenu, tag);
  }
  QAction *item = rParent->addMenu(submenu);
  FollowEvent(item, submenu, rEvent, [](const tEventC *e) { return OverlayOf(e) != nullptr; });
  return item;
}

QAction *BuildChoiceMenu(const tEventRefR &rEvent, QMenu *rParent, const tKindMenuEnvR &rEnv) {
  return new tConfigMenuC(tOverlay::DisplayNameS(), kChoiceTag, rEvent, rEnv, rParent);
}

QWidget *CreateDialog(const tEventRefR &rEvent, QWidget *rParent) {
  return new TTextDialog(rEvent, rParent);
}

void RegisterUi() {
  tKindUiR kind;
  kind.fTypeName = tOverlay::TypeNameS();
  kind.fBuildMenu = BuildMenu;
  kind.fBuildChoiceMenu = BuildChoiceMenu;
  kind.fCreateDialog = CreateDialog;
  RegisterKindUi(kind);
}

} // namespace ui::text
