// The text prompt driven by real keys: its layout, Enter keeping the edited
// text and Escape leaving the caller's text as it was.

#include "KindTestSupport.h"

#include "ui/kinds/TextPrompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kindtest;

// Checks the prompt at rest, by reading its geometry, and then in use, by running it modally. For
// a run, a callback is armed first and Prompt then blocks; the callback fires from the dialog's
// own event loop, notes what is shown, types and presses the closing key. The notes are compared
// once Prompt has returned.
TEST(KindTextPrompt, HasItsFixedLayout) {
  TTextPrompt prompt;
  // Equal minimum and maximum sizes keep the user from resizing the dialog.
  EXPECT_EQ(prompt.minimumSize(), QSize(445, 135));
  EXPECT_EQ(prompt.maximumSize(), QSize(445, 135));
  EXPECT_EQ(prompt.fPromptLbl->geometry(), QRect(16, 16, 417, 33));
  EXPECT_TRUE(prompt.fPromptLbl->wordWrap());
  EXPECT_EQ(prompt.fTextEdt->geometry(), QRect(16, 56, 417, 21));
  EXPECT_EQ(prompt.fOkBtn->pos(), QPoint(360, 88));
  EXPECT_EQ(prompt.fCancelBtn->pos(), QPoint(272, 88));
  EXPECT_EQ(prompt.fOkBtn->text(), QString("OK"));
  EXPECT_EQ(prompt.fCancelBtn->text(), QString("Cancel"));
  EXPECT_TRUE(prompt.fOkBtn->isDefault());
  EXPECT_FALSE(prompt.fCancelBtn->isDefault());
}

TEST(KindTextPrompt, EnterKeepsTheEditAndEscapeLeavesTheText) {
  QWidget window;
  window.setGeometry(100, 100, 800, 600);
  window.show();
  // Both cases share this one prompt, so the escape round also proves that the edit is refilled
  // with "old" after "Ωmega – 東京" was typed.
  TTextPrompt prompt(&window);

  const struct {
    const char *fName;
    Qt::Key fKey;
    bool fConfirmed;
    QString fAfter;
  } cases[] = {
      {"enter", Qt::Key_Return, true, QString::fromUtf8("Ωmega – 東京")},
      {"escape", Qt::Key_Escape, false, QString("old")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    QString seen, shownTitle, shownPrompt;
    bool centred = false;
    AnswerNextModal([&](QWidget *rDialog) {
      ASSERT_EQ(rDialog, &prompt);
      shownTitle = prompt.windowTitle();
      shownPrompt = prompt.fPromptLbl->text();
      seen = prompt.fTextEdt->text();
      // Allows for rounding of the centres: an offset of (1, 1) sums to 2 and passes, (2, 1) sums
      // to 3 and fails.
      centred =
          (prompt.frameGeometry().center() - window.frameGeometry().center()).manhattanLength() <=
          2;
      // The old text is selected, so typing replaces it.
      TypeText(prompt.fTextEdt, QString::fromUtf8("Ωmega – 東京"));
      QTest::keyClick(prompt.fTextEdt, c.fKey);
    });
    QString text = "old";
    EXPECT_EQ(prompt.Prompt("A title", "Say something.", text), c.fConfirmed);
    EXPECT_EQ(text, c.fAfter);
    EXPECT_EQ(seen, QString("old"));
    EXPECT_EQ(shownTitle, QString("A title"));
    EXPECT_EQ(shownPrompt, QString("Say something."));
    EXPECT_TRUE(centred);
    EXPECT_FALSE(prompt.isVisible());
  }
}
