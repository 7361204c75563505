#pragma once
// Where the file dialogs start: each kind of file (music, photos, projects,
// videos) remembers the folder its dialog last used, in the options. A kind
// never used starts in the system's folder for it (Music, Pictures, Videos,
// Documents for projects), else in the home folder, and never in the
// program's own data folder, which holds the editor's files, not the
// person's.

#include <QString>

namespace ui {

enum class tFolderKindE { eMusic, ePhotos, eProjects, eVideos };

class tLastFoldersC {
public:
  // The folder the kind's dialogs last used, when it still exists; else empty.
  static QString Last(tFolderKindE rKind);
  // Remembers the folder of rPath (a file, or a folder itself).
  static void Remember(tFolderKindE rKind, const QString &rPath);
  // The system's folder for the kind when it exists, else the home folder.
  static QString Standard(tFolderKindE rKind);
  // Where a dialog of the kind starts: rPreferred when it is an existing
  // folder outside the program's data folder, else the last folder, else
  // the standard one.
  static QString StartFolder(tFolderKindE rKind, const QString &rPreferred = {});
  // Whether rPath is the program's data folder or lies inside it.
  static bool InProgramFolder(const QString &rPath);
};

} // namespace ui
