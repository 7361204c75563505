#pragma once
// The explorer's memory across runs, kept in the account key of the settings
// store: the folders and photos used, the projects opened or saved, and the
// folders and photo last selected. No widgets: the pages ask it and show
// what it answers.
//
// Only CreateAccountKey() creates the key. While the key cannot be opened
// every list reads empty and nothing is written.
//
// The folders and photo last selected change with every click, and the
// store syncs its file to disk on each write: those writes run in order on
// a background thread, and every read here waits for them first.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class tExplorerHistoryC {
public:
  // At most this many folders in "PreviousImageFolder" and projects in
  // "PreviousProjects".
  static constexpr int kMaxEntries = 7;

  struct tUsedImageR {
    QString fPath;
    QString fWhen; // display text of the first use
  };
  struct tRememberedR {
    bool fKeyOpen = false;
    bool fFolderAdded = false; // the folder list changed
    bool fImageAdded = false;  // the photo was new
    QString fWhen;             // its date text, when new
  };

  // Opens the account key, creating it when missing; false when it cannot
  // be opened even so.
  bool CreateAccountKey() const;
  // Whether the account key can be opened (without creating it).
  bool CanOpen() const;

  QStringList ImageFolders() const;
  QStringList Projects() const;
  // "PreviousImages" paired with "ImageHistory" in list order; empty unless
  // both hold lines. Files that no longer exist are kept: the view skips them.
  QList<tUsedImageR> UsedImages() const;
  bool HasUsedImages() const;

  // Records a photo dropped on the timeline at rNow: its folder joins the
  // folder list (the oldest leaves past kMaxEntries); a photo not used
  // before joins both image lists.
  tRememberedR RememberImage(const QString &rPath, const QDateTime &rNow) const;
  // Records an opened or saved project; true when the list was written.
  bool AddRecentProject(const QString &rPath) const;
  // Deletes "PreviousImages" and "ImageHistory".
  void ClearUsedImages() const;

  QString StoredImagesFolder() const { return ReadText(QStringLiteral("StoredImagesFolder")); }
  void SetStoredImagesFolder(const QString &rFolder) const {
    WriteText(QStringLiteral("StoredImagesFolder"), rFolder);
  }
  QString StoredSelectedImage() const { return ReadText(QStringLiteral("StoredSelectedImage")); }
  void SetStoredSelectedImage(const QString &rPath) const {
    WriteText(QStringLiteral("StoredSelectedImage"), rPath);
  }
  QString StoredProjectsFolder() const { return ReadText(QStringLiteral("StoredProjectsFolder")); }
  void SetStoredProjectsFolder(const QString &rFolder) const {
    WriteText(QStringLiteral("StoredProjectsFolder"), rFolder);
  }

  // Waits until the background writes have reached the store.
  static void Flush();

  // The folder of a photo with its trailing separator, in native form.
  static QString FolderOf(const QString &rPath);
  // The system's short date followed by its long time.
  static QString WhenText(const QDateTime &rWhen);
  // Paths compare as the platform's file system does.
  static bool SamePath(const QString &rA, const QString &rB);

private:
  QString ReadText(const QString &rName) const;
  void WriteText(const QString &rName, const QString &rValue) const;
};
