#pragma once
// Said once a video has been made: its name and folder, how long it took,
// and the way to it: "Play" opens it in the system's player, "Show in
// Folder" the folder that holds it. Not modal: the window goes on meanwhile.

#include <QDialog>

class QLabel;
class QPushButton;

class TVideoReady : public QDialog {
  Q_OBJECT
public:
  explicit TVideoReady(QWidget *rParent = nullptr);

  // Shows the box for the video at rPath, made in rMilliseconds.
  void ShowFor(const QString &rPath, qint64 rMilliseconds);
  QString Path() const { return fPath; }

  QLabel *TitleLabel() const { return fTitle; }
  QLabel *FileLabel() const { return fFile; }
  QLabel *TimeLabel() const { return fTime; }
  QPushButton *PlayButton() const { return fPlay; }
  QPushButton *FolderButton() const { return fFolder; }
  QPushButton *CloseButton() const { return fClose; }

private:
  // Opens rPath with the system's program for it; says so when none does.
  void Open(const QString &rPath, const QString &rFailure);

  QString fPath;
  QLabel *fTitle;
  QLabel *fFile;
  QLabel *fTime;
  QPushButton *fPlay;
  QPushButton *fFolder;
  QPushButton *fClose;
};
