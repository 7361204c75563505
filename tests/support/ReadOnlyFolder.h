#pragma once
// A folder in which nothing can be created, for the messages about it: a
// read-only file system mounted there when the tests run as the
// administrator (whom permissions do not stop), else a folder without write
// permission.

#include <QString>

namespace testfiles {
class tReadOnlyFolderC {
public:
  explicit tReadOnlyFolderC(const QString &rPath);
  ~tReadOnlyFolderC();
  tReadOnlyFolderC(const tReadOnlyFolderC &) = delete;
  tReadOnlyFolderC &operator=(const tReadOnlyFolderC &) = delete;

  // False when no such folder could be made here (the test is skipped).
  bool IsValid() const { return fValid; }
  QString Path() const { return fPath; }

private:
  QString fPath;
  bool fMounted = false;
  bool fValid = false;
};
} // namespace testfiles
