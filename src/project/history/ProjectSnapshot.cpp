#include "ProjectSnapshot.h"

#include "project/Project.h"
#include "project/paths/NativePaths.h"

void RestoreSnapshot(tProjectC &rProject, const QByteArray &rSnapshot) {
  tIntegerListC<tEventC *> old;
  old.SetOnFree([](tEventC *&rEvent) {
    delete rEvent;
    rEvent = nullptr;
  });
  rProject.TakeEvents(old);
  const QString folder =
      rProject.fFileName.isEmpty() ? QString() : NativeFolderOf(rProject.fFileName);
  try {
    // The reader fails before it changes anything, so the old events can go
    // back as they were.
    rProject.LoadFromBytes(rSnapshot, folder);
  } catch (...) {
    for (int i = 0; i < old.Count(); ++i) {
      rProject.InsertEvent(old.Values(i));
      old.SetValue(i, nullptr);
    }
    throw;
  }
  rProject.Changed();
}
