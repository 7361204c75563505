#pragma once
// The bundled sample project copied into a test's folder, so that a test
// may change it and its media.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace testfiles {

// Copies the sample's music, beat map, lyrics and photos into rFolder/rName
// and writes its project file there as rName.cpf, each (pattern,
// replacement) applied to it as a regular expression; returns its path.
// Header-only: the source folder is the including test's.
inline QString CopySample(const QString &rFolder,
                          const std::vector<std::pair<QString, QString>> &rEdits = {},
                          const QString &rName = "sample") {
  const QDir source(QStringLiteral(VANTOREL_SOURCE_DIR "/resources/sample"));
  QDir target(rFolder);
  target.mkpath(rName + "/photos");
  target.cd(rName);
  for (const QString &file : source.entryList(QDir::Files))
    if (!file.endsWith(".cpf"))
      QFile::copy(source.filePath(file), target.filePath(file));
  const QDir photos(source.filePath("photos"));
  for (const QString &file : photos.entryList(QDir::Files))
    QFile::copy(photos.filePath(file), target.filePath("photos/" + file));
  QFile in(source.filePath("sample.cpf"));
  EXPECT_TRUE(in.open(QIODevice::ReadOnly));
  QString text = QString::fromLatin1(in.readAll());
  for (const auto &[from, to] : rEdits) {
    const QRegularExpression pattern(from, QRegularExpression::DotMatchesEverythingOption);
    EXPECT_TRUE(text.contains(pattern)) << from.toStdString();
    text.replace(pattern, to);
  }
  const QString path = target.filePath(rName + ".cpf");
  QFile out(path);
  EXPECT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(text.toLatin1());
  return path;
}

} // namespace testfiles
