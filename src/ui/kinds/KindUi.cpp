/*
 * Keeps one program-wide table of the kinds' editor halves, filled by RegisterKindUi and searched
 * by type name when a menu or settings frame is built. Menu tags are kept apart from it, in each
 * action's own data.
 */
#include "ui/kinds/KindUi.h"

#include "base/lists/StringList.h"
#include "project/kinds/Kinds.h"

#include <QAction>
#include <deque>

namespace {
struct tUiTableR {
  tUiTableR() { fList.SetSorted(true); }
  std::deque<tKindUiR> fOwned; // stable addresses for the list's values
  tStringListC<const tKindUiR *> fList;
};

// The table is built on the first call, so it is ready whenever registration begins.
tUiTableR &Table() {
  static tUiTableR table;
  return table;
}
} // namespace

namespace ui {

void RegisterKindUi(const tKindUiR &rKind) {
  tUiTableR &table = Table();
  if (table.fList.Find(vantorel_detail::TrimKey(rKind.fTypeName)))
    return;
  // Stored first, because the list keeps only a pointer to this copy.
  table.fOwned.push_back(rKind);
  table.fList.Add(rKind.fTypeName, &table.fOwned.back());
}

const tKindUiR *FindKindUi(const QString &rTypeName) {
  return Table().fList.Find(rTypeName);
}

QWidget *CreateKindDialog(const tKindC *rKind, const tEventRefR &rEvent, QWidget *rParent) {
  if (!rKind)
    return nullptr;
  const tKindUiR *kind = FindKindUi(rKind->TypeName());
  if (!kind || !kind->fCreateDialog)
    return nullptr;
  return kind->fCreateDialog(rEvent, rParent);
}

// A null action or one without a tag reads as 0, the same as a real tag of 0.
int MenuTag(const QAction *rAction) {
  return rAction ? rAction->data().toInt() : 0;
}

void SetMenuTag(QAction *rAction, int rTag) {
  rAction->setData(rTag);
}

} // namespace ui
