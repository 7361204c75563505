// An editor that crashes: writes a project with unsaved changes to its
// recovery file, says so on standard output and waits to be killed.
// Arguments: the program's folder, the project's own file name, a photo,
// and a path where the project's snapshot is written for comparison.

#include "project/Event.h"
#include "project/Project.h"
#include "project/history/RecoveryFile.h"
#include "project/kinds/KindRegistry.h"
#include "render/kinds/RegisterKinds.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 5) {
    std::fprintf(stderr, "usage: recovery_file_writer FOLDER ORIGINAL PHOTO SNAPSHOT\n");
    return 2;
  }
  registerBuiltinKinds();
  tProjectC project;
  project.Clear();
  project.fFileName = args[2];
  project.fStart = 2000;
  project.fFadeIn = true;
  for (int time : {2000, 4500}) {
    auto *event = new tEventC;
    event->fFileName = args[3];
    project.AddEvent(time, event);
  }
  project.EventAtTime(4500)->SetTransition(
      FindTransitionClass("spin_transition")->fCreatePreset(1));
  project.EventAtTime(4500)->fRotate = 1;

  QFile snapshot(args[4]);
  if (!snapshot.open(QIODevice::WriteOnly) || snapshot.write(project.SnapshotBytes()) < 0)
    return 1;
  snapshot.close();

  tRecoveryFileC recovery(args[1]);
  recovery.Write(project);
  std::printf("%s\n", qPrintable(recovery.Path()));
  std::fflush(stdout);
  for (;;)
    QThread::sleep(60);
}
