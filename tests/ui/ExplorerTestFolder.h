#pragma once
// A temporary world for the explorer's widget tests: the settings file, a
// home folder with its "Pictures" and "Documents", and small real photos.

#include "project/options/ExRegistry.h"
#include "support/SilentService.h"
#include "ui/explorer/ExplorerHistory.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

class tExplorerWorldC {
public:
  tExplorerWorldC() {
    EXPECT_TRUE(fDir.isValid());
    fOldHome = qgetenv("HOME");
    fOldConfig = qgetenv("XDG_CONFIG_HOME");
    QDir(fDir.path()).mkpath("home/Pictures");
    QDir(fDir.path()).mkpath("home/Documents");
    QDir(fDir.path()).mkpath("config");
    // The user's folders come from here, never from the real home.
    qputenv("HOME", Path("home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", Path("config").toLocal8Bit());
    SetSettingsFile(Path("settings.ini"));
    // ConnectService reaches a service that never answers: the library
    // pages stay "connecting", and no message interrupts the test.
    fService.emplace();
  }
  ~tExplorerWorldC() {
    tExplorerHistoryC::Flush();
    SetSettingsFile(QString());
    qputenv("HOME", fOldHome);
    qputenv("XDG_CONFIG_HOME", fOldConfig);
  }

  QString Path(const QString &rRelative) const { return fDir.filePath(rRelative); }
  // Missing parents are made too, and an existing folder is fine. The cleaned path is the form
  // that tests compare with.
  QString Folder(const QString &rRelative) const {
    QDir(fDir.path()).mkpath(rRelative);
    return QDir::cleanPath(fDir.filePath(rRelative));
  }
  // A solid-coloured JPEG of rSize.
  QString Photo(const QString &rRelative, QColor rColour, QSize rSize = {64, 48}) const {
    const QString path = Path(rRelative);
    QImage image(rSize, QImage::Format_RGB32);
    image.fill(rColour);
    EXPECT_TRUE(image.save(path, "JPEG", 95)) << path.toStdString();
    return path;
  }
  // The parent folder must exist already, since opening a file for writing creates no folders.
  void File(const QString &rRelative, const QByteArray &rBytes = "x") const {
    QFile file(Path(rRelative));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rBytes);
  }
  void WriteString(const char *rName, const QString &rValue) const {
    tExplorerHistoryC::Flush();
    TExRegistry store;
    EXPECT_TRUE(store.OpenKey(QString::fromLatin1(kAccountKey), true));
    store.WriteString(QString::fromLatin1(rName), rValue);
  }
  void WriteList(const char *rName, const QStringList &rValue) const {
    tExplorerHistoryC::Flush();
    TExRegistry store;
    EXPECT_TRUE(store.OpenKey(QString::fromLatin1(kAccountKey), true));
    store.WriteStringList(QString::fromLatin1(rName), rValue);
  }
  // Reads see what the explorer has written so far.
  bool ValueExists(const char *rName) const {
    tExplorerHistoryC::Flush();
    TExRegistry store;
    return store.OpenKey(QString::fromLatin1(kAccountKey), false) &&
           store.ValueExists(QString::fromLatin1(rName));
  }
  QString ReadString(const char *rName) const {
    tExplorerHistoryC::Flush();
    TExRegistry store;
    if (!store.OpenKey(QString::fromLatin1(kAccountKey), false))
      return {};
    return store.ReadString(QString::fromLatin1(rName));
  }

private:
  QTemporaryDir fDir;
  QByteArray fOldHome;
  QByteArray fOldConfig;
  std::optional<tSilentServiceC> fService;
};
