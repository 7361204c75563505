// vantorel-cli relink PROJECT.cpf --search DIR [--dry-run] [-o OUT.cpf]
// [--ignore-case]: finds the music and photos a project names that are
// missing below DIR and its subfolders by their names (a missing beat map
// and lyrics follow the music), and saves the project with them (over
// PROJECT, or as OUT).

#include "Commands.h"

#include "project/ProgramFolder.h"
#include "project/Project.h"
#include "project/relink/KnownFiles.h"
#include "project/relink/Relink.h"
#include "render/kinds/RegisterKinds.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <cstdio>
#include <exception>

namespace {
constexpr const char *kUsage =
    "usage: vantorel-cli relink PROJECT.cpf --search DIR [--dry-run] [-o OUT.cpf] [--ignore-case]";
}

// Parses the arguments, loads the project without its photos, looks up the missing files and
// gathers old and new paths in "moves". That one table feeds both the printed list and the changes
// to the project. Wrong arguments and failed loads or saves return before anything is printed as a
// result.
int RunRelink(const QStringList &rArgs) {
  if (rArgs.contains("--help")) {
    std::printf("Usage: vantorel-cli relink PROJECT.cpf --search DIR [--dry-run] [-o OUT.cpf]\n"
                "                           [--ignore-case]\n"
                "Looks through DIR and its subfolders for the files PROJECT names that\n"
                "cannot be found (music and photos), by their names; of\n"
                "several namesakes the one whose size and date taken match what was last\n"
                "seen of the file wins. Saves the project with the files found over\n"
                "PROJECT, or as OUT; --dry-run saves nothing. --ignore-case lets names\n"
                "that differ only in letter case match. Prints\n"
                "{\"found\":N,\"missing\":M,\"relinked\":[{\"from\":OLD,\"to\":NEW},...]}:\n"
                "N files found, M still missing; a missing beat map or lyrics file\n"
                "beside the music found is relinked with it.\n");
    return 0;
  }
  QString project, search, output;
  bool dryRun = false, ignoreCase = false;
  for (qsizetype i = 0; i < rArgs.size(); ++i) {
    const QString &arg = rArgs[i];
    if (arg == "--search" || arg == "-o") {
      // The value is the next argument, taken as it is even when it begins with a dash; the index
      // moves past it so that it is not read again as an option or as the project. When an option
      // is repeated, the last value counts.
      if (i + 1 >= rArgs.size())
        return FailWith(QString("relink: %1 needs a value").arg(arg));
      (arg == "-o" ? output : search) = rArgs[++i];
    } else if (arg == "--dry-run") {
      dryRun = true;
    } else if (arg == "--ignore-case") {
      ignoreCase = true;
    } else if (arg.startsWith("-")) {
      // This catches single dashes too, so a project whose name begins with one has to be given
      // with a folder, as in "./-old.cpf".
      return FailWith(QString("relink: unknown option \"%1\"").arg(arg));
    } else if (project.isEmpty()) {
      project = arg;
    } else {
      return FailWith(kUsage);
    }
  }
  if (project.isEmpty() || search.isEmpty())
    return FailWith(kUsage);
  if (!QFileInfo(search).isDir())
    return FailWith(QString("relink: \"%1\" is not a folder").arg(search));
  // Made absolute once, because it serves both for loading and as the place to save when no -o is
  // given.
  const QString path = QFileInfo(project).absoluteFilePath();
  if (!QFileInfo(path).isFile())
    return FailWith(QString("relink: cannot open project \"%1\"").arg(project));

  registerBuiltinKinds();
  tProjectC loaded;
  loaded.Clear();
  // Only the names count here: no photo is decoded.
  loaded.HoldPhotoRequests();
  try {
    loaded.LoadFromFile(path);
  } catch (const std::exception &e) {
    return FailWith(QString("relink: %1").arg(QString::fromUtf8(e.what())));
  }

  // The search options hold only a pointer to this object, so it has to outlive the search.
  tKnownFilesC known(ProgramFolder());
  known.Remember(FilesOf(loaded));
  const QList<tMissingFileR> missing = MissingFiles(loaded);
  QStringList paths;
  for (const tMissingFileR &file : missing)
    paths << file.fPath;
  tSearchOptionsR options;
  options.fIgnoreCase = ignoreCase;
  options.fKnown = &known;
  QHash<QString, QString> moves =
      SearchFolder(paths, QFileInfo(search).absoluteFilePath(), options);
  // Counted before the companions are added, so they do not inflate the number. With three files
  // missing, two of them found and a beat map following the music, the output says found 2 and
  // missing 1, yet lists three relinked entries.
  const int found = int(moves.size());
  // The beat map and lyrics follow the music.
  const QStringList companions = CompanionsOf(loaded);
  // The table is keyed by old paths, so the companions and the music's path must be taken from the
  // project before ApplyMoves changes it.
  AddCompanions(moves, loaded.fMusicFile, companions);

  // A QHash has no fixed order, so the list follows the order of the missing files and then the
  // companions. Those without a new path are left out.
  QJsonArray relinked;
  for (const QString &from : paths + companions)
    if (const auto it = moves.constFind(from); it != moves.cend())
      relinked.append(QJsonObject{{"from", from}, {"to", *it}});

  // With nothing found and no -o, neither branch runs and PROJECT is not written again.
  if (!dryRun && !moves.isEmpty()) {
    ApplyMoves(loaded, moves);
    const QString target = output.isEmpty() ? path : QFileInfo(output).absoluteFilePath();
    try {
      loaded.SaveToFile(target);
    } catch (const std::exception &e) {
      return FailWith(QString("relink: %1").arg(QString::fromUtf8(e.what())));
    }
    // Reached only after a successful save, so the new places are not remembered for a project
    // that could not be written.
    known.Remember(FilesOf(loaded));
  } else if (!dryRun && !output.isEmpty()) {
    // Nothing found: OUT is still the project, as asked.
    try {
      loaded.SaveToFile(QFileInfo(output).absoluteFilePath());
    } catch (const std::exception &e) {
      return FailWith(QString("relink: %1").arg(QString::fromUtf8(e.what())));
    }
  }

  QJsonObject result;
  result["found"] = found;
  // Files that are still missing do not make the command fail: they are counted here and the exit
  // status remains 0.
  result["missing"] = int(paths.size()) - found;
  result["relinked"] = relinked;
  PrintJsonLine(result);
  return 0;
}
