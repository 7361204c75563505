#pragma once
// A thumbnail view of the explorer ("Gallery", "Previously Used Images"):
// 175x175 cells in as many columns as the gallery tab is wide, or one row
// when the tab is 250 pixels high or less. Several photos can be selected
// (Ctrl, Shift, Ctrl+A) and dragged at once; photos are opened with a double
// click, offered in a menu on the right button, and added to the video with
// Return or Insert.

#include <QDrag>
#include <QListView>
#include <QPoint>
#include <QPointer>

class tThumbnailModelC;

class TThumbnailView : public QListView {
  Q_OBJECT
public:
  static constexpr int kCell = 175;
  static constexpr int kSingleRowHeight = 250;
  // A press turns into a drag once the mouse is farther than this.
  static constexpr int kDragDistance = 10;

  TThumbnailView(tThumbnailModelC *rModel, const QString &rName, QWidget *rParent = nullptr);

  // The widget whose size decides the layout (the "Gallery" tab).
  void SetLayoutSource(QWidget *rSource);
  bool IsSingleRow() const { return !isWrapping(); }
  tThumbnailModelC *Thumbnails() const { return fModel; }
  QString SelectedPath() const;
  // The selected photos in the order shown; the current one when none is
  // selected.
  QStringList SelectedPaths() const;
  void SelectPath(const QString &rPath);

signals:
  void PhotoDragStarted(QDrag *rDrag);
  void RememberRequested(const QString &rPath);
  // Return or Insert: these photos go into the video.
  void AddRequested(const QStringList &rPaths);
  void OpenRequested(const QString &rPath);
  void PropertiesRequested(const QString &rPath);
  void PhotoSelected(const QString &rPath);

protected:
  bool eventFilter(QObject *rObject, QEvent *rEvent) override;
  void mousePressEvent(QMouseEvent *rEvent) override;
  void mouseMoveEvent(QMouseEvent *rEvent) override;
  void mouseReleaseEvent(QMouseEvent *rEvent) override;
  void mouseDoubleClickEvent(QMouseEvent *rEvent) override;
  void keyPressEvent(QKeyEvent *rEvent) override;
  void contextMenuEvent(QContextMenuEvent *rEvent) override;

private:
  void ApplyLayout();
  void StartDrag();

  tThumbnailModelC *fModel;
  QPointer<QWidget> fLayoutSource;
  QPoint fPressPos;
  int fPressRow = -1;
};
