#pragma once
// Every control of the editor carries an accessible name (its caption, or its
// hint where it has none) and its hint as description and tool tip: screen
// readers read them, and the end-to-end tests find controls by them.

#include <QString>

class QAction;
class QWidget;

class QLabel;

namespace ui {
// Names rWidget rName; rHint, when given, becomes its description and tool tip.
void SetAccessible(QWidget *rWidget, const QString &rName, const QString &rHint = {});
// A window's heading: rText in bold at 1.3 times the label's size, named
// by its text without the leading blanks some headings are written with.
QLabel *NewHeading(const QString &rText, QWidget *rParent);
// A menu item or tool button is named by its action's text; its hint becomes
// the tool tip and status tip.
void SetHint(QAction *rAction, const QString &rHint);
} // namespace ui
