// vantorel-cli project-resave IN.cpf OUT.cpf [--relative]: reads a project
// into a new, cleared project and writes it again through the project's own
// code, with paths relative to OUT's folder when asked. Photos are not
// waited for.

#include "Commands.h"

#include "project/Project.h"
#include "render/kinds/RegisterKinds.h"

#include <QFileInfo>
#include <cstdio>
#include <exception>

int RunProjectResave(const QStringList &rArgs) {
  if (rArgs.contains("--help")) {
    std::printf("Usage: vantorel-cli project-resave IN.cpf OUT.cpf [--relative]\n"
                "Reads IN as the editor opens a project and saves it as OUT at once;\n"
                "with --relative the paths are written relative to OUT's folder.\n");
    return 0;
  }
  QStringList files;
  bool relative = false;
  for (const QString &arg : rArgs) {
    if (arg == "--relative")
      relative = true;
    else if (arg.startsWith("--"))
      return FailWith(QString("project-resave: unknown option \"%1\"").arg(arg));
    else
      files << arg;
  }
  if (files.size() != 2)
    return FailWith("usage: vantorel-cli project-resave IN.cpf OUT.cpf [--relative]");
  registerBuiltinKinds();
  tProjectC project;
  project.Clear();
  try {
    project.LoadFromFile(QFileInfo(files[0]).absoluteFilePath());
    // The option alone decides, whatever form the paths were read in.
    project.fRelativePaths = relative;
    project.SaveToFile(QFileInfo(files[1]).absoluteFilePath());
  } catch (const std::exception &e) {
    return FailWith(QString::fromStdString(e.what()));
  }
  return 0;
}
