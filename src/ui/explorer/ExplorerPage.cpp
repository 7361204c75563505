#include "ExplorerPage.h"

#include "PopupButton.h"

#include "ui/Accessible.h"

#include <QFileSystemModel>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

tExplorerPagePartsR BuildExplorerPage(QWidget *rPage, const tExplorerPageTextsR &rTexts,
                                      QFileSystemModel *rTreeModel,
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

  parts.fHistoryButton = new QToolButton(rPage);
  parts.fHistoryButton->setText(rTexts.fHistory);
  parts.fHistoryButton->setPopupMode(QToolButton::InstantPopup);
  ui::SetAccessible(parts.fHistoryButton, rTexts.fHistory, rTexts.fHistoryHint);
  parts.fHistoryMenu = new QMenu(parts.fHistoryButton);
  parts.fHistoryMenu->addAction(rTexts.fHistoryEmpty);
  parts.fHistoryButton->setMenu(parts.fHistoryMenu);
  ui::LeaveRoomForArrow(parts.fHistoryButton);
  parts.fLayout->addWidget(parts.fHistoryButton, 0, Qt::AlignLeft);

  auto *split = new QSplitter(Qt::Horizontal, rPage);
  parts.fTree = new QTreeView(split);
  parts.fTree->setModel(rTreeModel);
  for (int column = 1; column < rTreeModel->columnCount(); ++column)
    parts.fTree->hideColumn(column);
  parts.fTree->setHeaderHidden(true);
  parts.fTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ui::SetAccessible(parts.fTree, rTexts.fTreeName, rTexts.fTreeHint);
  // The folders above the current one are read after it was chosen; the
  // tree scrolls to it again as each of them fills in (only those, so that
  // opening another folder never moves the tree).
  QTreeView *tree = parts.fTree;
  QObject::connect(rTreeModel, &QFileSystemModel::directoryLoaded, tree,
                   [tree, rTreeModel](const QString &rLoaded) {
                     const QModelIndex current = tree->currentIndex();
                     if (!current.isValid())
                       return;
                     const QString path = rTreeModel->filePath(current);
                     const QString above =
                         rLoaded.endsWith(QLatin1Char('/')) ? rLoaded : rLoaded + QLatin1Char('/');
                     if (path.startsWith(above))
                       tree->scrollTo(current);
                   });
  split->addWidget(parts.fTree);
  split->addWidget(rMakeView(split));
  split->setStretchFactor(1, 3);
  parts.fLayout->addWidget(split, 1);
  return parts;
}

bool PointTreeAt(QTreeView *rTree, QFileSystemModel *rTreeModel, const QString &rFolder) {
  const QModelIndex at = rTreeModel->index(rFolder);
  if (!at.isValid() || rTree->currentIndex() == at)
    return false;
  rTree->setCurrentIndex(at);
  rTree->scrollTo(at);
  return true;
}
