// The details dialog of a share, offscreen and typed into with real keys:
// which category it selects, when "OK" is offered, the fields' limits, and
// what it gives back.

#include "support/TestApp.h"

#include "ui/online/ServiceLink.h"
#include "ui/online/TUpload.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The third case relies on the combo box convention that an empty list has current index -1, which
// also keeps "OK" off after a title is typed.
TEST(UploadDialog, SelectsHumorElseTheFirstCategory) {
  struct tCaseR {
    const char *fName;
    QStringList fCategories;
    int fSelected;
  } cases[] = {
      {"Humor offered", {"Travel", "Humor", "Music"}, 1},
      {"Humor absent", {"Travel", "Family"}, 0},
      {"no categories", {}, -1},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    // A fresh dialog per case keeps the title typed for one list from enabling the button in the
    // next.
    TUpload dialog;
    dialog.SetCategories(c.fCategories);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.CategoryBox()->currentIndex(), c.fSelected);
    EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "OK starts disabled";
    // A title makes "OK" available exactly when a category is selected.
    QTest::keyClicks(dialog.TitleEdit(), "Beach");
    EXPECT_EQ(dialog.OkButton()->isEnabled(), c.fSelected >= 0);
  }
}

// "Humor" is preselected from this list, so the category condition already holds and the title
// alone decides whether "OK" is enabled.
TEST(UploadDialog, OkNeedsATitle) {
  TUpload dialog;
  dialog.SetCategories({"Travel", "Humor"});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTest::keyClicks(dialog.DescriptionEdit(), "A day out");
  QTest::keyClicks(dialog.KeywordsEdit(), "sea sand");
  dialog.PrivateBox()->setFocus();
  // Space toggles the focused check box as a user would; fPrivate further down shows that the
  // change reached the result.
  QTest::keyClick(dialog.PrivateBox(), Qt::Key_Space);
  // The focus passes through the title without any typing, so a mere visit to the field must not
  // count as a title.
  dialog.TitleEdit()->setFocus();
  dialog.KeywordsEdit()->setFocus(); // the title loses the focus
  EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "every field but the title is filled";

  QTest::keyClicks(dialog.TitleEdit(), "B");
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  // One Backspace removes the single letter, which shows that the button follows each edit in both
  // directions and does not stay enabled once it was.
  QTest::keyClick(dialog.TitleEdit(), Qt::Key_Backspace);
  EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "emptied again";
  QTest::keyClicks(dialog.TitleEdit(), "Beach");

  // The dialog gives back the fields and the category's list position.
  QTest::keyClick(dialog.CategoryBox(), Qt::Key_Up);
  // The Up key moved the selection from "Humor" at index 1 to "Travel" at index 0, so the index
  // and the name below must both have changed.
  const tUploadDetailsR details = dialog.Details();
  EXPECT_EQ(details.fTitle, "Beach");
  EXPECT_EQ(details.fDescription, "A day out");
  EXPECT_EQ(details.fTags, "sea sand");
  EXPECT_TRUE(details.fPrivate);
  EXPECT_EQ(details.fCategoryIndex, 0);
  EXPECT_EQ(details.fCategoryName, "Travel");
  // The click is accepted only because "Beach" was typed again after the title had been emptied; a
  // disabled button ignores clicks.
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Each field gets more than it may hold: 45 letters against 40, 70 against 64, and 498 plus 5
// against 500, where only "12" of "12345" still fits.
TEST(UploadDialog, FieldsKeepToTheirLimits) {
  TUpload dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTest::keyClicks(dialog.TitleEdit(), QString(45, 't'));
  QTest::keyClicks(dialog.KeywordsEdit(), QString(70, 'k'));
  dialog.DescriptionEdit()->setPlainText(QString(498, 'd'));
  // Setting the text leaves the cursor at the start, so without this move the digits would land in
  // front of the letters and the comparison below would fail.
  dialog.DescriptionEdit()->moveCursor(QTextCursor::End);
  QTest::keyClicks(dialog.DescriptionEdit(), "12345");
  EXPECT_EQ(dialog.TitleEdit()->text().size(), 40);
  EXPECT_EQ(dialog.KeywordsEdit()->text().size(), 64);
  EXPECT_EQ(dialog.DescriptionEdit()->toPlainText(), QString(498, 'd') + "12");
  EXPECT_FALSE(dialog.PrivateBox()->isChecked());
  EXPECT_FALSE(dialog.CategoryBox()->isEditable());
}

// The dialog is never shown here, since texts, flags and accessible names can be read from the
// widget tree alone.
TEST(UploadDialog, CaptionTextsAndAccessibleNames) {
  TUpload dialog;
  EXPECT_EQ(dialog.windowTitle(), "Vantorel");
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
  QStringList texts;
  // The label texts are compared whole, including leading blanks, double spaces and the line
  // break, so any change in the wording has to be made here too.
  for (const QLabel *label : dialog.findChildren<QLabel *>())
    texts << label->text();
  for (const char *text :
       {"  Server Upload Manager",
        "Upload your Movie Directly to the server for immediate Online Viewing!\nYour Movie will "
        "then be uploaded to our server-",
        "Movie Title: (Unique Title for this Movie)",
        "Description:  (Enter a description of your Movie)",
        "Category: (General category that will fit your Movie)",
        "Keywords: (Words that describe your Movie)"})
    EXPECT_TRUE(texts.contains(text)) << text;
  EXPECT_EQ(dialog.SupportLink()->text(), "Problems - Contact Support");
  EXPECT_EQ(dialog.SupportLink()->Path(), "/support");
  for (QWidget *control : dialog.findChildren<QWidget *>()) {
    if (qobject_cast<QLineEdit *>(control) || qobject_cast<QPlainTextEdit *>(control) ||
        qobject_cast<QComboBox *>(control) || qobject_cast<QAbstractButton *>(control)) {
      // The search is recursive and also finds widgets that Qt builds inside a control. Only
      // direct children of the dialog are checked, so a control moved into a container would be
      // skipped as well.
      if (control->parent() != &dialog)
        continue; // the parts inside a control
      EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
      EXPECT_FALSE(control->accessibleDescription().isEmpty())
          << control->accessibleName().toStdString();
    }
  }
}

} // namespace
