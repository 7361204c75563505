/*
 * Rebuilds a menu of paths from scratch on each call and reads the full path back from an item.
 */
#include "PathMenu.h"

#include <QDir>
#include <QFontMetrics>
#include <QMenu>

void FillPathMenu(QMenu *rMenu, const QStringList &rPaths,
                  const std::function<void(const QString &)> &rChosen) {
  rMenu->clear();
  const QFontMetrics metrics(rMenu->font());
  for (const QString &path : rPaths) {
    const QString shown = QDir::toNativeSeparators(path);
    // Shortened before the "&" is doubled, so that the doubling neither counts towards the width
    // nor gets cut in half.
    QString caption = metrics.elidedText(shown, Qt::ElideMiddle, kPathMenuWidth);
    // "&" would mark a shortcut letter.
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    QAction *item = rMenu->addAction(caption);
    item->setData(path);
    item->setToolTip(shown);
    QObject::connect(item, &QAction::triggered, rMenu, [rChosen, path] { rChosen(path); });
  }
}

QString PathOfMenuItem(const QMenu *rMenu, int rItem) {
  const QList<QAction *> items = rMenu->actions();
  // A position outside the menu gives an empty string.
  return rItem >= 0 && rItem < items.size() ? items[rItem]->data().toString() : QString();
}
