#pragma once
// Unsaved work that survives a crash. While the project has unsaved
// changes the window writes it now and then to this process's recovery file
// in the program's folder; a clean exit, a save or a discard removes it. A
// file whose process ended without removing it is found at the next start
// and offered back.
//
// The file is a project file with every path absolute and one more element
// under the root, Recovery, with FileName, the project's own file (empty for
// a new project), and RelativePaths, "1" when the project saves its paths
// relative to its folder; the project reader passes over it. Each file
// has a lock file held by its process while it runs, so a second running
// editor neither offers nor overwrites the first one's file.

#include "project/ProgramFolder.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLockFile>
#include <QString>
#include <memory>
#include <mutex>

class tProjectC;

class tRecoveryFileC {
public:
  // A recovery file whose process has ended.
  struct tLeftR {
    QString fPath;
    // The project's file when it was written; empty for a new project.
    QString fOriginalFileName;
    QDateTime fWritten;
    // The project saves its paths relative to its folder.
    bool fRelativePaths = false;
  };

  explicit tRecoveryFileC(const QString &rFolder = ProgramFolder());
  // Removes the file: only a process that ends cleanly gets here.
  ~tRecoveryFileC();
  tRecoveryFileC(const tRecoveryFileC &) = delete;
  tRecoveryFileC &operator=(const tRecoveryFileC &) = delete;

  // This process's recovery file (it exists only after a Write).
  QString Path() const { return fPath; }
  bool Exists() const;
  // Writes the project atomically: the file is either the previous state
  // or the new one, never a part. Throws std::runtime_error with the
  // message to show when it cannot be written.
  void Write(const tProjectC &rProject);
  // Write in two halves: the bytes are taken from the project on its own
  // thread, and written on any thread (writes and Remove are serialised).
  static QByteArray Bytes(const tProjectC &rProject);
  void WriteBytes(const QByteArray &rBytes);
  // The changes were saved or discarded: the file goes.
  void Remove();

  // Recovery files in rFolder left by processes that have ended, newest
  // first. Unreadable files are passed over.
  static QList<tLeftR> FindLeft(const QString &rFolder = ProgramFolder());
  // "Vantorel did not close properly. Restore the unsaved changes of
  // <name>?", the name being the project's file or "<new>".
  static QString Question(const tLeftR &rLeft);
  // Loads rLeft into rProject (cleared first) under its original file
  // name, then makes it this process's recovery file and removes rLeft's,
  // so the changes are on disk throughout. The caller treats the project
  // as changed. Throws like tProjectC::LoadFromFile, leaving rLeft alone.
  void Restore(const tLeftR &rLeft, tProjectC &rProject);
  // The user does not want rLeft's changes.
  static void Discard(const tLeftR &rLeft);

private:
  QString fPath;
  std::unique_ptr<QLockFile> fLock;
  QByteArray fWritten; // what the file holds, to skip writing it again
  mutable std::mutex fMutex;
};
