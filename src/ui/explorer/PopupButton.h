#pragma once
// The explorer's buttons that open a menu at once.

class QToolButton;

namespace ui {
// Widens rButton, which has its menu and caption, by its menu arrow: an
// instant pop-up's size leaves no room for the arrow, which then covers the
// caption's last letters.
void LeaveRoomForArrow(QToolButton *rButton);
} // namespace ui
