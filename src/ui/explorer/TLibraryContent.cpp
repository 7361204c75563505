/*
 * Lays out a library page and swaps its list of entries as a whole. A listing is replaced by
 * ClearRows, then AddRow for each entry, then ShowRows: ClearRows deletes the old panel with its
 * rows and starts a new one outside the scroll area, and ShowRows puts that one in. Until then the
 * scroll area is empty, which fDetached records. SetBusy(true) disables the list and the
 * categories, but not the downloads or the preview bar.
 */
#include "TLibraryContent.h"

#include "ui/Accessible.h"
#include "ui/library/TDownloadManager.h"
#include "ui/library/TEntryRow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TLibraryContent::TLibraryContent(const QString &rName, bool rMusic, QWidget *rParent)
    : QWidget(rParent) {
  ui::SetAccessible(this, rName);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);

  fBusyBar = new QProgressBar(this);
  fBusyBar->setRange(0, 0);
  fBusyBar->setTextVisible(false);
  fBusyBar->setFixedHeight(6);
  fBusyBar->hide();
  ui::SetAccessible(fBusyBar, tr("Listing"), tr("The library is being listed"));
  layout->addWidget(fBusyBar);

  auto *split = new QSplitter(Qt::Vertical, this);
  layout->addWidget(split, 1);
  auto *top = new QWidget(split);
  auto *topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  // Without rMusic the category tree and the preview widgets stay null, so their getters return
  // null on a template page.
  if (rMusic) {
    fCategories = new QTreeWidget(top);
    fCategories->setHeaderHidden(true);
    fCategories->setMaximumWidth(220);
    ui::SetAccessible(fCategories, tr("Music categories"),
                      tr("Choose a category to list its tracks"));
    topLayout->addWidget(fCategories);
  }
  auto *listSide = new QWidget(top);
  auto *listLayout = new QVBoxLayout(listSide);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(1);
  fScroll = new QScrollArea(listSide);
  fScroll->setWidgetResizable(true);
  ui::SetAccessible(fScroll, rMusic ? tr("Tracks") : tr("Templates"));
  fRowsPanel = new QWidget;
  fRows = new QVBoxLayout(fRowsPanel);
  fRows->setContentsMargins(0, 0, 0, 0);
  fRows->setSpacing(0);
  fRows->addStretch(1);
  fScroll->setWidget(fRowsPanel);
  listLayout->addWidget(fScroll, 1);
  if (rMusic) {
    auto *bar = new QHBoxLayout;
    fPlay = new QToolButton(listSide);
    fPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    fPlay->setEnabled(false);
    ui::SetAccessible(fPlay, tr("Play"), tr("Play, pause or resume the preview"));
    fPreviewBar = new QProgressBar(listSide);
    fPreviewBar->setTextVisible(false);
    fPreviewBar->setFixedHeight(10);
    fPreviewBar->setMaximumWidth(160);
    // Not 0 to 0, which would make an idle bar move as fBusyBar does.
    fPreviewBar->setRange(0, 1);
    fPreviewBar->setValue(0);
    ui::SetAccessible(fPreviewBar, tr("Preview progress"));
    fStatus = new QToolButton(listSide);
    fStatus->setAutoRaise(true);
    fStatus->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ui::SetAccessible(fStatus, tr("Preview status"), tr("Show the previewed track"));
    bar->addWidget(fPlay);
    bar->addWidget(fPreviewBar);
    bar->addWidget(fStatus, 1);
    listLayout->addLayout(bar);
  }
  topLayout->addWidget(listSide, 1);
  fManager = new TDownloadManager(rMusic ? tr("Music downloads") : tr("Template downloads"), split);
  fManager->hide();
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
}

void TLibraryContent::AddRow(TEntryRow *rRow) {
  rRow->setParent(fRowsPanel);
  // The last layout item is the stretch that keeps rows at the top, so rows go in before it: with
  // three rows count() is 4 and the new one gets position 3.
  fRows->insertWidget(fRows->count() - 1, rRow);
}

void TLibraryContent::ClearRows() {
  // takeWidget hands the panel over, so it must be deleted here. A panel still detached is not in
  // the scroll area and takeWidget would not return it, hence the second branch. Pointers to the
  // old rows are dead after this.
  if (!fDetached)
    delete fScroll->takeWidget();
  else
    delete fRowsPanel;
  fRowsPanel = new QWidget;
  fRows = new QVBoxLayout(fRowsPanel);
  fRows->setContentsMargins(0, 0, 0, 0);
  fRows->setSpacing(0);
  fRows->addStretch(1);
  fDetached = true;
}

void TLibraryContent::ShowRows() {
  if (!fDetached)
    return;
  fDetached = false;
  fScroll->setWidget(fRowsPanel);
}

QList<TEntryRow *> TLibraryContent::Rows() const {
  return fRowsPanel->findChildren<TEntryRow *>(Qt::FindDirectChildrenOnly);
}

void TLibraryContent::ShowRow(TEntryRow *rRow) {
  // The scroll area can scroll to a row only once the panel is inside it.
  ShowRows();
  fScroll->ensureWidgetVisible(rRow, 0, 0);
}

void TLibraryContent::SetBusy(bool rBusy) {
  fBusy = rBusy;
  fBusyBar->setVisible(rBusy);
  fScroll->setEnabled(!rBusy);
  if (fCategories)
    fCategories->setEnabled(!rBusy);
}
