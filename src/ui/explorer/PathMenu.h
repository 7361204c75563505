#pragma once
// The drop-down menus of remembered paths ("Previously Opened Folders",
// "Previous Projects"): one item per path in list order, its caption the
// path shortened to 300 pixels in the menu's font, its data the full path.

#include <QStringList>
#include <functional>

class QMenu;

inline constexpr int kPathMenuWidth = 300;

void FillPathMenu(QMenu *rMenu, const QStringList &rPaths,
                  const std::function<void(const QString &)> &rChosen);
// The path an item of such a menu carries.
QString PathOfMenuItem(const QMenu *rMenu, int rItem);
