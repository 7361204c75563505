#pragma once
// A library page's download manager: one row per download with the song's
// caption, a bar (orange in a white frame, its figure centred), a "Close"
// button that appears once the download ended, and a status text. Rows are
// found by a key (the track's id or the template's musicid); "Close"
// removes its row, a double click on a row asks to bring its entry into view.

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

class TDownloadRow : public QWidget {
  Q_OBJECT
public:
  static const QColor cBarColour;

  TDownloadRow(const QString &rKey, const QString &rCaption, QWidget *rParent = nullptr);

  const QString &Key() const { return fKey; }
  // An ended download's row goes by its entry's key, so that a new download
  // of the same item gets a row of its own.
  void SetKey(const QString &rKey) { fKey = rKey; }
  // After a block, unless the row says "  Cancelled::": the bar at rReceived
  // of rTotal, the status rStatus ("  Downloading: ...").
  void ShowProgress(qint64 rReceived, qint64 rTotal, const QString &rStatus);
  void ShowRestart();   // "  Restarting Download...", the bar at 0
  void ShowCancelled(); // the bar off, "Close", "  Cancelled::"
  void ShowFailed();    // the bar off, "Close", "  Failed:: "
  void ShowFinished();  // "Close", "  Finished "

  QLabel *Caption() const { return fCaption; }
  QProgressBar *Bar() const { return fBar; }
  QPushButton *CloseButton() const { return fClose; }
  QLabel *Status() const { return fStatus; }

signals:
  void CloseClicked();
  void DoubleClicked();

protected:
  void mouseDoubleClickEvent(QMouseEvent *rEvent) override;

private:
  void ended(const QString &rStatus, bool rBarOff);
  void setStatus(const QString &rStatus);

  QString fKey;
  QLabel *fCaption;
  QProgressBar *fBar;
  QPushButton *fClose;
  QLabel *fStatus;
};

class TDownloadManager : public QWidget {
  Q_OBJECT
public:
  explicit TDownloadManager(const QString &rName, QWidget *rParent = nullptr);

  TDownloadRow *AddRow(const QString &rKey, const QString &rCaption);
  // The row of rKey, nullptr when there is none.
  TDownloadRow *Row(const QString &rKey) const;
  QList<TDownloadRow *> Rows() const;

signals:
  void RowDoubleClicked(const QString &rKey);

private:
  QVBoxLayout *fRows;
};
