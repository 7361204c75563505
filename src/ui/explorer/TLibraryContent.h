#pragma once
// What a library page shows once connected: for music the category tree
// beside the entries, the entries in a scrolling list, the preview bar
// (play button, progress, status text; music only) and the page's download
// manager below. While a listing runs the page is busy: its bar moves and
// the list takes no clicks.

#include <QWidget>

class QLabel;
class QProgressBar;
class QScrollArea;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class TDownloadManager;
class TEntryRow;

class TLibraryContent : public QWidget {
  Q_OBJECT
public:
  // rMusic: with the category tree and the preview bar.
  TLibraryContent(const QString &rName, bool rMusic, QWidget *rParent = nullptr);

  // Appends rRow to the list (the list becomes its parent). Rows added
  // after ClearRows are laid out and shown together by ShowRows: a thousand
  // rows shown one by one would each be polished and laid out on their own.
  void AddRow(TEntryRow *rRow);
  // Deletes every entry row.
  void ClearRows();
  void ShowRows();
  QList<TEntryRow *> Rows() const;
  // Scrolls the list to rRow.
  void ShowRow(TEntryRow *rRow);
  void SetBusy(bool rBusy);
  bool IsBusy() const { return fBusy; }

  QTreeWidget *Categories() const { return fCategories; }
  QScrollArea *List() const { return fScroll; }
  TDownloadManager *Manager() const { return fManager; }
  QToolButton *PlayButton() const { return fPlay; }
  QProgressBar *PreviewBar() const { return fPreviewBar; }
  QToolButton *StatusText() const { return fStatus; }
  QProgressBar *BusyBar() const { return fBusyBar; }

private:
  QTreeWidget *fCategories = nullptr;
  QScrollArea *fScroll;
  QWidget *fRowsPanel;
  QVBoxLayout *fRows;
  bool fDetached = false; // fRowsPanel is out of the scroll area
  TDownloadManager *fManager;
  QToolButton *fPlay = nullptr;
  QProgressBar *fPreviewBar = nullptr;
  QToolButton *fStatus = nullptr;
  QProgressBar *fBusyBar;
  bool fBusy = false;
};
