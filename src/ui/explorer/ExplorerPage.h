#pragma once
// The frame both local pages of the explorer share ("My Pictures", "My
// Projects"): a bold header, the history button with its drop-down menu, and
// the folder tree beside the page's own view in a splitter that gives the
// view the spare width.

#include <QString>
#include <functional>

class QMenu;
class QSplitter;
class QTreeView;
class QVBoxLayout;
class QWidget;
class TPopupButton;
class tPlacesModelC;

struct tExplorerPageTextsR {
  QString fHeader;     // as shown, leading spaces included
  QString fHeaderName; // its accessible name
  QString fHistory;    // the history button's caption
  QString fHistoryHint;
  QString fHistoryEmpty; // the menu's only line while nothing is remembered
  QString fTreeName;
  QString fTreeHint;
};

struct tExplorerPagePartsR {
  QVBoxLayout *fLayout = nullptr; // the page's own; more may be added below
  TPopupButton *fHistoryButton = nullptr;
  QMenu *fHistoryMenu = nullptr;
  QTreeView *fTree = nullptr;
};

// Lays out rPage: header, history button, then the tree of rTreeModel to the
// left of the page's own view, which rMakeView
// makes as a child of the parent it is given. The widgets are made in that
// order, which is also the order Tab moves through them.
tExplorerPagePartsR BuildExplorerPage(QWidget *rPage, const tExplorerPageTextsR &rTexts,
                                      tPlacesModelC *rTreeModel,
                                      const std::function<QWidget *(QWidget *rParent)> &rMakeView);

// Makes rFolder the current item of a page's tree (made by BuildExplorerPage)
// and scrolls to it; false when the tree does not know the folder or is
// there already.
bool PointTreeAt(QTreeView *rTree, tPlacesModelC *rTreeModel, const QString &rFolder);
