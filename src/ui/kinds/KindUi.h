#pragma once
// The editor's half of every kind: its menu items and settings frame,
// registered under the same type name as its core (project/kinds) so that
// the core registry stays free of widgets.

#include "project/EventRef.h"

#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class tKindC;
class TTextPrompt;

// What a kind's menu items may need from the window that shows them.
struct tKindMenuEnvR {
  // The program's one text prompt; without it "Enter Text..." asks with a
  // prompt made for that one question.
  TTextPrompt *fTextPrompt = nullptr;
};

// Menus and frames hold the event by its handle and look it up at each use:
// once the project has freed the event, they do nothing.
struct tKindUiR {
  QString fTypeName;
  // The item for the photo pop-up menu (with its submenu of settings when
  // the kind has settings), added to rParent, which owns it.
  std::function<QAction *(const tEventRefR &rEvent, QMenu *rParent, const tKindMenuEnvR &rEnv)>
      fBuildMenu;
  // The single item that selects the kind with its default settings (the
  // wizard's menus), added to rParent.
  std::function<QAction *(const tEventRefR &rEvent, QMenu *rParent, const tKindMenuEnvR &rEnv)>
      fBuildChoiceMenu;
  // The settings frame bound to the event's object of this kind, placed on
  // rParent; empty for a kind without settings.
  std::function<QWidget *(const tEventRefR &rEvent, QWidget *rParent)> fCreateDialog;
};

namespace ui {
// Registration, once at start; a second registration of a name is ignored.
// Names are compared ignoring ASCII case, as in the core registry.
void RegisterKindUi(const tKindUiR &rKind);
const tKindUiR *FindKindUi(const QString &rTypeName);

// The settings frame of rKind (the event's own object), or null when its
// kind has none or no editor half is registered.
QWidget *CreateKindDialog(const tKindC *rKind, const tEventRefR &rEvent, QWidget *rParent);

// The tag of a menu item built here (a VCL-style Tag kept in the action's
// data); separators carry their position too.
int MenuTag(const QAction *rAction);
void SetMenuTag(QAction *rAction, int rTag);
} // namespace ui
