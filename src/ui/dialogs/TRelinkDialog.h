#pragma once
// Asked when a project opens with music or photos that cannot be found,
// before any is dropped: lists them (with the thumbnail kept of a photo,
// where there is one) and offers "Search Folder...", which finds them again
// by name below a folder, and "Skip". The files found are Moves(); the box
// closes by itself once none is missing.

#include "project/relink/Relink.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class tKnownFilesC;

class TRelinkDialog : public QDialog {
  Q_OBJECT
public:
  // rThumbnail: the picture kept of a path, or a null image. rKnown: what
  // was last seen of the files (may be null).
  TRelinkDialog(const QList<tMissingFileR> &rMissing,
                const std::function<QImage(const QString &)> &rThumbnail,
                const tKnownFilesC *rKnown, QWidget *rParent = nullptr);

  // Missing path -> the file found for it, over every search so far.
  const QHash<QString, QString> &Moves() const { return fMoves; }
  // The files still missing, in the order listed.
  QStringList StillMissing() const;

  QListWidget *MissingList() const { return fList; }
  QCheckBox *IgnoreCaseBox() const { return fIgnoreCase; }
  QPushButton *SearchButton() const { return fSearch; }
  QPushButton *SkipButton() const { return fSkip; }
  QLabel *MessageLabel() const { return fMessage; }

private:
  void Search();
  void ShowCount();

  const tKnownFilesC *fKnown;
  QString fLastFolder;
  QHash<QString, QString> fMoves;
  QLabel *fMessage;
  QListWidget *fList;
  QCheckBox *fIgnoreCase;
  QPushButton *fSearch;
  QPushButton *fSkip;
};
