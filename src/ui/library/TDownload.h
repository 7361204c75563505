#pragma once
// The download window the new-project wizard opens for a track that is not
// yet on disk: no border, caption "Download", the text "Downloading: " and
// the song, a bar and the speed and times of the download. It is driven from
// outside (the download itself lives in the online layer) and closes with
// success or failure; its cancel button asks to stop.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TDownload : public QDialog {
  Q_OBJECT
public:
  explicit TDownload(const QString &rSongName, QWidget *rParent = nullptr);

  // rText: the window's progress text (speed, elapsed, remaining).
  void ShowProgress(qint64 rReceived, qint64 rTotal, const QString &rText);
  // A failed download is started again.
  void ShowRestart();
  // Ends the window: accepted on success, rejected otherwise.
  void Finish(bool rSucceeded);

  QLabel *Caption() const { return fCaption; }
  QProgressBar *ProgressBar() const { return fProgressBar; }
  QLabel *ProgressText() const { return fProgressText; }
  QPushButton *CancelButton() const { return fCancel; }

signals:
  // The cancel button or Escape: the owner stops the download and calls
  // Finish(false).
  void CancelRequested();

protected:
  void reject() override;

private:
  QLabel *fCaption;
  QProgressBar *fProgressBar;
  QLabel *fProgressText;
  QPushButton *fCancel;
  bool fFinishing = false;
};
