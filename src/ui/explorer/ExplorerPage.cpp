#include "ExplorerPage.h"

#include "PlacesModel.h"
#include "PopupButton.h"

#include "ui/Accessible.h"

#include <QFileSystemModel>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <memory>
#include <utility>

tExplorerPagePartsR BuildExplorerPage(QWidget *rPage, const tExplorerPageTextsR &rTexts,
                                      tPlacesModelC *rTreeModel,
                                      const std::function<QWidget *(QWidget *rParent)> &rMakeView) {
  tExplorerPagePartsR parts;
  parts.fLayout = new QVBoxLayout(rPage);
  parts.fLayout->setContentsMargins(0, 0, 0, 0);
  parts.fLayout->setSpacing(2);
  auto *header = new QLabel(rTexts.fHeader, rPage);
  QFont bold = header->font();
  bold.setBold(true);
  header->setFont(bold);
  ui::SetAccessible(header, rTexts.fHeaderName);
  parts.fLayout->addWidget(header);

  parts.fHistoryButton = new TPopupButton(rPage);
  parts.fHistoryButton->setText(rTexts.fHistory);
  ui::SetAccessible(parts.fHistoryButton, rTexts.fHistory, rTexts.fHistoryHint);
  parts.fHistoryMenu = new QMenu(parts.fHistoryButton);
  // A screen reader names the menu after its button.
  ui::SetAccessible(parts.fHistoryMenu, rTexts.fHistory);
  parts.fHistoryMenu->addAction(rTexts.fHistoryEmpty);
  parts.fHistoryButton->setMenu(parts.fHistoryMenu);
  ui::LeaveRoomForArrow(parts.fHistoryButton);
  parts.fLayout->addWidget(parts.fHistoryButton, 0, Qt::AlignLeft);

  auto *split = new QSplitter(Qt::Horizontal, rPage);
  parts.fTree = new QTreeView(split);
  parts.fTree->setModel(rTreeModel);
  parts.fTree->setHeaderHidden(true);
  parts.fTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ui::SetAccessible(parts.fTree, rTexts.fTreeName, rTexts.fTreeHint);
  // The folders above the current one are read after it was chosen; the
  // tree scrolls to it again as each of them fills in, and once more when the
  // model has sorted what came in (only those folders, so that opening
  // another folder never moves the tree).
  QTreeView *tree = parts.fTree;
  const auto isAbove = [tree, rTreeModel](const QString &rFolder) {
    const QModelIndex current = tree->currentIndex();
    if (!current.isValid() || rFolder.isEmpty())
      return false;
    const QString above = rFolder.endsWith(QLatin1Char('/')) ? rFolder : rFolder + QLatin1Char('/');
    return rTreeModel->FilePath(current).startsWith(above);
  };
  const auto keepInView = [tree] {
    tree->scrollTo(tree->currentIndex(), QAbstractItemView::PositionAtCenter);
  };
  auto sortPending = std::make_shared<bool>(false);
  QFileSystemModel *folders = rTreeModel->Source();
  QObject::connect(folders, &QFileSystemModel::directoryLoaded, tree,
                   [isAbove, keepInView](const QString &rLoaded) {
                     if (isAbove(rLoaded))
                       keepInView();
                   });
  QObject::connect(folders, &QAbstractItemModel::rowsInserted, tree,
                   [isAbove, keepInView, sortPending, folders](const QModelIndex &rParent) {
                     if (!isAbove(folders->filePath(rParent)))
                       return;
                     *sortPending = true;
                     keepInView();
                   });
  QObject::connect(folders, &QAbstractItemModel::layoutChanged, tree, [keepInView, sortPending] {
    if (!std::exchange(*sortPending, false))
      return;
    keepInView();
  });
  split->addWidget(parts.fTree);
  split->addWidget(rMakeView(split));
  split->setStretchFactor(1, 3);
  parts.fLayout->addWidget(split, 1);
  return parts;
}

bool PointTreeAt(QTreeView *rTree, tPlacesModelC *rTreeModel, const QString &rFolder) {
  const QModelIndex at = rTreeModel->IndexOf(rFolder);
  if (!at.isValid() || rTree->currentIndex() == at)
    return false;
  rTree->setCurrentIndex(at);
  // In the middle, the row stays in view when a scroll bar appears or a
  // few more folders come in above it.
  rTree->scrollTo(at, QAbstractItemView::PositionAtCenter);
  return true;
}
