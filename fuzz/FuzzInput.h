#pragma once
// What every harness needs around the reader it drives: a Qt application
// (created once per process, as the readers expect one) and a file that
// holds the current input, since the readers take a path.

#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

class tFuzzInputC {
public:
  // rFileName: the name the input is written under, in a folder of its own.
  explicit tFuzzInputC(const QString &rFileName);

  // Replaces the file's contents with the input and returns its path.
  QString Write(const uint8_t *rData, size_t rSize) const;
  // Another file in the same folder (for what a harness writes itself).
  QString Path(const QString &rFileName) const { return fFolder.filePath(rFileName); }

private:
  QTemporaryDir fFolder;
  QString fPath;
};
