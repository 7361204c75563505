/*
 * Lists downloads as rows that outside code adds, finds by key and updates. A row goes from
 * progress and restarts to one of three end states through ended(), which brings out its "Close"
 * button. No separate list of rows is kept: the manager's direct child widgets are the list, so a
 * deleted row drops out by itself.
 */
#include "TDownloadManager.h"

#include "ui/Accessible.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

const QColor TDownloadRow::cBarColour(255, 165, 74);

TDownloadRow::TDownloadRow(const QString &rKey, const QString &rCaption, QWidget *rParent)
    : QWidget(rParent), fKey(rKey) {
  ui::SetAccessible(this, rCaption);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 1, 2, 1);
  fCaption = new QLabel(rCaption, this);
  fBar = new QProgressBar(this);
  fBar->setAlignment(Qt::AlignCenter);
  fBar->setStyleSheet(QString("QProgressBar { border: 1px solid white; text-align: center; }"
                              "QProgressBar::chunk { background: %1; }")
                          .arg(cBarColour.name()));
  // An empty bar until the first block; a range of 0 to 0 would animate instead.
  fBar->setRange(0, 1);
  fBar->setValue(0);
  fClose = new QPushButton(tr("Close"), this);
  fClose->hide();
  fClose->setEnabled(false);
  fStatus = new QLabel(this);
  ui::SetAccessible(fCaption, rCaption);
  ui::SetAccessible(fBar, tr("Download progress"));
  ui::SetAccessible(fClose, fClose->text(), tr("Remove this download from the list"));
  ui::SetAccessible(fStatus, tr("Download status"));
  layout->addWidget(fCaption, 2);
  layout->addWidget(fBar, 2);
  layout->addWidget(fClose);
  layout->addWidget(fStatus, 3);
  connect(fClose, &QPushButton::clicked, this, &TDownloadRow::CloseClicked);
}

void TDownloadRow::setStatus(const QString &rStatus) {
  fStatus->setText(rStatus);
  // The spaces around the status only set it off on screen, so they are left out for screen
  // readers.
  ui::SetAccessible(fStatus, rStatus.trimmed());
}

void TDownloadRow::ShowProgress(qint64 rReceived, qint64 rTotal, const QString &rStatus) {
  // The label's text serves as the cancelled state, so a block reported late can't overwrite it.
  // The literal must match the one in ShowCancelled() exactly, spaces included.
  if (fStatus->text() == "  Cancelled::")
    return;
  fBar->setRange(0, int(qMax<qint64>(1, rTotal / 1024)));
  fBar->setValue(int(qBound<qint64>(0, rReceived, rTotal) / 1024));
  setStatus(rStatus);
}

void TDownloadRow::ShowRestart() {
  fBar->setValue(0);
  setStatus("  Restarting Download...");
}

void TDownloadRow::ended(const QString &rStatus, bool rBarOff) {
  if (rBarOff)
    fBar->hide();
  fClose->show();
  fClose->setEnabled(true);
  setStatus(rStatus);
}

void TDownloadRow::ShowCancelled() {
  ended("  Cancelled::", true);
}
void TDownloadRow::ShowFailed() {
  ended("  Failed:: ", true);
}
void TDownloadRow::ShowFinished() {
  ended("  Finished ", false);
}

void TDownloadRow::mouseDoubleClickEvent(QMouseEvent *rEvent) {
  emit DoubleClicked();
  QWidget::mouseDoubleClickEvent(rEvent);
}

TDownloadManager::TDownloadManager(const QString &rName, QWidget *rParent) : QWidget(rParent) {
  ui::SetAccessible(this, rName);
  fRows = new QVBoxLayout(this);
  fRows->setContentsMargins(0, 0, 0, 0);
  fRows->setSpacing(0);
  fRows->addStretch();
}

TDownloadRow *TDownloadManager::AddRow(const QString &rKey, const QString &rCaption) {
  auto *row = new TDownloadRow(rKey, rCaption, this);
  // The stretch stays the last item and keeps the rows at the top: with no rows the count is 1 and
  // the row goes in at 0, the next one at 1.
  fRows->insertWidget(fRows->count() - 1, row);
  // Deleted later because the row's own button is still sending the signal; until then Rows() and
  // Row() still find it.
  connect(row, &TDownloadRow::CloseClicked, row, &QObject::deleteLater);
  // The key is read at the time of the click, so a change through SetKey() is respected.
  connect(row, &TDownloadRow::DoubleClicked, this,
          [this, row] { emit RowDoubleClicked(row->Key()); });
  return row;
}

TDownloadRow *TDownloadManager::Row(const QString &rKey) const {
  // If several rows share a key, the first among the children is returned.
  for (TDownloadRow *row : Rows())
    if (row->Key() == rKey)
      return row;
  return nullptr;
}

QList<TDownloadRow *> TDownloadManager::Rows() const {
  return findChildren<TDownloadRow *>(Qt::FindDirectChildrenOnly);
}
