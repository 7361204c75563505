#pragma once
// The explorer's buttons that open a menu at once ("Previously Opened
// Folders", "Previous Projects", "View").

#include <QToolButton>

// A button that opens its menu when pressed, and for a screen reader: its
// accessibility action "ShowMenu" (and "Press") opens the menu without
// waiting for it to close, and the menu is the button's child in the
// accessibility tree, where a popup is not found otherwise.
class TPopupButton : public QToolButton {
  Q_OBJECT
public:
  explicit TPopupButton(QWidget *rParent = nullptr);

  // Shows the menu below the button and returns at once.
  void PopUpMenu();
};

namespace ui {
// Widens rButton, which has its menu and caption, by its menu arrow: an
// instant pop-up's size leaves no room for the arrow, which then covers the
// caption's last letters.
void LeaveRoomForArrow(QToolButton *rButton);
} // namespace ui
