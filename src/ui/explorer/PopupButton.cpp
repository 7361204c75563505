/*
 * Opens a button's menu without blocking and shows that menu to assistive tools. The first button
 * built registers an accessibility factory, which wraps TPopupButton objects in an interface that
 * adds the menu as one extra child after the ordinary ones. An accessibility action ends in
 * PopUpMenu, whose down state the interface reports back as pressed. A separate helper widens a
 * button for its arrow.
 */
#include "PopupButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionToolButton>

namespace {
// Qt's own tool button performs "ShowMenu" only for buttons that are not
// instant pop-ups, and opens the menu in a loop of its own, which would hold
// the screen reader's call until the menu closes.
class tPopupButtonAccessibleC : public QAccessibleWidget {
public:
  explicit tPopupButtonAccessibleC(TPopupButton *rButton)
      : QAccessibleWidget(rButton, QAccessible::ButtonMenu) {}

  QString text(QAccessible::Text rText) const override {
    QString text = QAccessibleWidget::text(rText);
    // A button without an accessible name is read by its caption, less the & that marks the
    // mnemonic.
    if (rText == QAccessible::Name && text.isEmpty())
      text = Button()->text().remove(QLatin1Char('&'));
    return text;
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.hasPopup = true;
    state.pressed = Button()->isDown();
    state.expanded = Menu() && Menu()->isVisible();
    state.collapsed = !state.expanded;
    state.expandable = true;
    return state;
  }
  int childCount() const override { return QAccessibleWidget::childCount() + (Menu() ? 1 : 0); }
  // The menu takes the index just past the base children: with none of those it is child 0 and
  // childCount is 1. childCount, child and indexOfChild must agree on this.
  QAccessibleInterface *child(int rIndex) const override {
    if (Menu() && rIndex == QAccessibleWidget::childCount())
      return QAccessible::queryAccessibleInterface(Menu());
    return QAccessibleWidget::child(rIndex);
  }
  int indexOfChild(const QAccessibleInterface *rChild) const override {
    if (Menu() && rChild && rChild->object() == Menu())
      return QAccessibleWidget::childCount();
    return QAccessibleWidget::indexOfChild(rChild);
  }
  QStringList actionNames() const override {
    if (!widget()->isEnabled() || !Menu())
      return {};
    return {showMenuAction(), pressAction()};
  }
  void doAction(const QString &rAction) override {
    // Checking against actionNames also turns away a disabled button or one without a menu.
    if (actionNames().contains(rAction))
      Button()->PopUpMenu();
  }
  QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
  TPopupButton *Button() const { return static_cast<TPopupButton *>(widget()); }
  QMenu *Menu() const { return Button()->menu(); }
};

QAccessibleInterface *PopupButtonAccessible(const QString &rClass, QObject *rObject) {
  if (rClass == QLatin1String("TPopupButton"))
    if (auto *button = qobject_cast<TPopupButton *>(rObject))
      return new tPopupButtonAccessibleC(button);
  return nullptr;
}
} // namespace

TPopupButton::TPopupButton(QWidget *rParent) : QToolButton(rParent) {
  // A function-local static runs its initialiser once, so later buttons don't install the factory
  // again.
  static const bool installed = [] {
    QAccessible::installFactory(&PopupButtonAccessible);
    return true;
  }();
  (void)installed;
  setPopupMode(QToolButton::InstantPopup);
}

void TPopupButton::PopUpMenu() {
  QMenu *shown = menu();
  if (!shown || shown->isVisible())
    return;
  setDown(true);
  // Single-shot, so repeated openings don't pile up connections.
  connect(
      shown, &QMenu::aboutToHide, this, [this] { setDown(false); }, Qt::SingleShotConnection);
  shown->popup(mapToGlobal(rect().bottomLeft()));
}

namespace ui {
void LeaveRoomForArrow(QToolButton *rButton) {
  QStyleOptionToolButton option;
  option.initFrom(rButton);
  const int arrow = rButton->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, rButton);
  // A hint of 120 and an arrow of 12 give a minimum of 132.
  rButton->setMinimumWidth(rButton->sizeHint().width() + arrow);
}
} // namespace ui
