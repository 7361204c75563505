#include "UndoHistory.h"

#include "ProjectSnapshot.h"
#include "project/Project.h"

#include <algorithm>
#include <numeric>

tUndoHistoryC::tUndoHistoryC(tProjectC &rProject, QObject *rParent)
    : QObject(rParent), fProject(rProject) {
  Reset(true);
}

void tUndoHistoryC::Reset(bool rSaved) {
  fSteps.clear();
  fIndex = 0;
  fCurrent = fProject.SnapshotBytes();
  fHasSaved = rSaved;
  fSaved = rSaved ? fCurrent : QByteArray();
  emit OnHistoryChange(this);
}

bool tUndoHistoryC::Record(const QString &rName) {
  QByteArray state = fProject.SnapshotBytes();
  if (state == fCurrent)
    return false;
  fSteps.erase(fSteps.begin() + fIndex, fSteps.end());
  fSteps.push_back({rName, fCurrent, state});
  fCurrent = std::move(state);
  ++fIndex;
  trim();
  emit OnHistoryChange(this);
  return true;
}

void tUndoHistoryC::Amend() {
  QByteArray state = fProject.SnapshotBytes();
  if (state == fCurrent)
    return;
  if (fIndex > 0) {
    fSteps[fIndex - 1].fAfter = state;
    // The steps after it start from the state it no longer ends in.
    fSteps.erase(fSteps.begin() + fIndex, fSteps.end());
  } else {
    fSteps.clear();
  }
  fCurrent = std::move(state);
  emit OnHistoryChange(this);
}

QString tUndoHistoryC::UndoText() const {
  return CanUndo() ? fSteps[fIndex - 1].fName : QString();
}

QString tUndoHistoryC::RedoText() const {
  return CanRedo() ? fSteps[fIndex].fName : QString();
}

void tUndoHistoryC::Undo() {
  if (!CanUndo())
    return;
  moveTo(fSteps[fIndex - 1].fBefore);
  --fIndex;
  emit OnHistoryChange(this);
}

void tUndoHistoryC::Redo() {
  if (!CanRedo())
    return;
  moveTo(fSteps[fIndex].fAfter);
  ++fIndex;
  emit OnHistoryChange(this);
}

void tUndoHistoryC::SetSaved() {
  // What was saved is the project now, also when a change was not recorded.
  Amend();
  fSaved = fCurrent;
  fHasSaved = true;
  emit OnHistoryChange(this);
}

void tUndoHistoryC::SetLimits(int rSteps, qint64 rBytes) {
  fStepLimit = std::max(1, rSteps);
  fByteLimit = rBytes;
  trim();
  emit OnHistoryChange(this);
}

void tUndoHistoryC::moveTo(const QByteArray &rState) {
  // Known before the project's notifications run, so that a listener that
  // records on every change finds nothing new.
  const QByteArray previous = fCurrent;
  fCurrent = rState;
  try {
    RestoreSnapshot(fProject, rState);
  } catch (...) {
    fCurrent = previous;
    throw;
  }
}

void tUndoHistoryC::trim() {
  // Consecutive steps share their states: a step adds its after state.
  const auto bytes = [this] {
    return std::accumulate(
        fSteps.begin(), fSteps.end(), qint64(0),
        [](qint64 rSum, const tStepR &rStep) { return rSum + rStep.fAfter.size(); });
  };
  // Only steps already done go: an undone one is still needed to redo.
  while (fIndex > 0 && fSteps.size() > 1 &&
         (static_cast<int>(fSteps.size()) > fStepLimit || bytes() > fByteLimit)) {
    fSteps.pop_front();
    --fIndex;
  }
}
