#pragma once
// One entry of a library page, the row layout that tracks (TFrame1) and
// templates (TFrameTEM) share: the title (a click on it previews a track),
// the artist, the playing time, the download button, "Make a Project"
// (disabled until the entry is on disk), and below them, while a download
// runs, its progress bar, the "Downloading..." label, the cancel button and
// the progress text. 23 pixels high while idle, 70 while downloading; its
// background and the title's face change while the mouse is over them, and
// resting on the title shows the hint panel after 1.5 s.

#include <QFrame>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
#include "THintFrame.h"

class TEntryRow : public QFrame {
  Q_OBJECT
public:
  static constexpr int cIdleHeight = 23;
  static constexpr int cDownloadingHeight = 70;
  static constexpr int cHintDelayMs = 1500;
  static const QColor cBackground;
  static const QColor cHoverBackground;

  // rKind names the entry for screen readers ("Track", "Template").
  TEntryRow(const QString &rKind, QWidget *rParent = nullptr);
  ~TEntryRow() override;

  // The texts the listing gives: the artist label is three spaces and the
  // artist.
  void SetEntry(const QString &rSongName, const QString &rArtist, const QString &rLength,
                const QString &rDescription);

  // The entry's files are on disk (or not): "Make a Project" and the
  // download button say so.
  void SetDownloaded(bool rDownloaded);
  // A download starts: the row grows, "Preparing...", the cancel button
  // enabled, the download button disabled.
  void StartDownload();
  // After a block: the download button hidden, "Downloading....", the bar
  // at rReceived of rTotal, rText (the entry's progress text).
  void ShowProgress(qint64 rReceived, qint64 rTotal, const QString &rText);
  // The restart of a failed download.
  void ShowRestart();
  // The download ended: the row shrinks, the download button shown (enabled
  // unless rDownloaded), "Make a Project" enabled when rDownloaded.
  void EndDownload(bool rDownloaded);

  bool IsDownloading() const { return fDownloading; }
  bool IsHovered() const { return fHovered; }
  QLabel *Title() const { return fTitle; }
  QLabel *Artist() const { return fArtist; }
  QLabel *Length() const { return fLength; }
  QPushButton *DownloadButton() const { return fDownloadButton; }
  QPushButton *CancelButton() const { return fCancelButton; }
  QPushButton *MakeProjectButton() const { return fMakeProjectButton; }
  QProgressBar *ProgressBar() const { return fProgressBar; }
  QLabel *DownloadingLabel() const { return fDownloadingLabel; }
  QLabel *ProgressText() const { return fProgressText; }
  QFrame *Separator() const { return fSeparator; }
  // The title's hint panel while it shows.
  THintFrame *Hint() const { return fHint; }

signals:
  void TitleClicked();
  void DownloadClicked();
  // The cancel button disables itself before this.
  void CancelClicked();
  void MakeProjectClicked();

protected:
  void enterEvent(QEnterEvent *rEvent) override;
  void leaveEvent(QEvent *rEvent) override;
  bool eventFilter(QObject *rWatched, QEvent *rEvent) override;

private:
  void setHovered(bool rHovered);
  void setTitleHovered(bool rHovered);
  void showHint();
  void hideHint();

  QLabel *fTitle;
  QLabel *fArtist;
  QLabel *fLength;
  QPushButton *fDownloadButton;
  QPushButton *fMakeProjectButton;
  QWidget *fDownloadPanel;
  QProgressBar *fProgressBar;
  QLabel *fDownloadingLabel;
  QPushButton *fCancelButton;
  QLabel *fProgressText;
  QFrame *fSeparator;
  QTimer *fHintTimer;
  QPointer<THintFrame> fHint;
  QString fSongName, fDescription, fLengthText;
  bool fDownloading = false;
  bool fHovered = false;
};
