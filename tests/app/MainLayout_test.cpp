// How the editor looks on the sample project: at its first size and at a
// small one, every caption is whole and every control lies inside the
// window.

#include "support/MainFixture.h"
#include "support/TestApp.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>

class MainLayout : public tMainFixtureC {};

namespace {
// The width a button needs to show its caption whole. For push and tool
// buttons, the caption and the style's margins on both sides (their own
// requests add a minimum width), and for a button that opens its menu at
// once, its arrow, which the style's request leaves out; other buttons ask
// for what they need.
int NeededWidth(const QAbstractButton *rButton) {
  if (!qobject_cast<const QPushButton *>(rButton) && !qobject_cast<const QToolButton *>(rButton))
    return rButton->sizeHint().width();
  const QStyle *style = rButton->style();
  // The mnemonic's mark is not drawn.
  const QString caption = QString(rButton->text()).remove('&');
  int width = rButton->fontMetrics().horizontalAdvance(caption) +
              2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, rButton);
  const auto *tool = qobject_cast<const QToolButton *>(rButton);
  if (tool && tool->menu() && tool->popupMode() == QToolButton::InstantPopup) {
    QStyleOptionToolButton option;
    option.initFrom(tool);
    width += style->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, tool);
  }
  return width;
}
} // namespace

TEST_F(MainLayout, CaptionsAreWholeAndControlsInsideTheWindow) {
  TMain &main = MakeMain(CopySample());
  ASSERT_TRUE(WaitLoaded());
  for (const QSize size : {QSize(1000, 720), QSize(760, 560)}) {
    SCOPED_TRACE(size.width());
    main.resize(size);
    testapp::ProcessFor(100);
    const QRect window = main.rect();
    int checked = 0;
    for (QWidget *child : main.findChildren<QWidget *>()) {
      if (!child->isVisible() || child->window() != &main)
        continue;
      auto *button = qobject_cast<QAbstractButton *>(child);
      auto *label = qobject_cast<QLabel *>(child);
      if (!button && !(label && !label->text().isEmpty() && !label->wordWrap()))
        continue;
      const QString what =
          child->objectName() + " \"" + (button ? button->text() : label->text()) + "\"";
      ++checked;
      EXPECT_TRUE(window.contains(QRect(child->mapTo(&main, QPoint()), child->size())))
          << what.toStdString();
      if (button && !button->text().isEmpty())
        EXPECT_GE(button->width(), NeededWidth(button)) << what.toStdString();
      if (label)
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                  label->contentsRect().width())
            << what.toStdString();
    }
    EXPECT_GT(checked, 20);
  }
}
