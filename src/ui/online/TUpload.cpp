/*
 * Collects the details of one video and hands them back; the upload itself is not started here.
 * The constructor ties the fields to refreshOk, which offers "OK" while there is a title and a
 * chosen category. SetCategories has to come before the showing, because showEvent picks the
 * starting category from the list. Details then reads the fields as they stand.
 */
#include "TUpload.h"

#include "ServiceLink.h"
#include "ui/Accessible.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel *Caption(QWidget *rParent, const QString &rText, QWidget *rBuddy) {
  auto *label = new QLabel(rText, rParent);
  label->setBuddy(rBuddy);
  ui::SetAccessible(label, rText);
  return label;
}
} // namespace

TUpload::TUpload(QWidget *rParent) : QDialog(rParent) {
  setObjectName("TUpload");
  setWindowTitle("Vantorel");
  // Set before the first showing, since changing a window flag hides a window already shown.
  setWindowFlag(Qt::WindowStaysOnTopHint);
  ui::SetAccessible(this, tr("Server Upload Manager"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(ui::NewHeading(tr("  Server Upload Manager"), this));
  // The introduction's line break is a carriage return, as the text was
  // written; a label breaks at a line feed.
  const QString introText = tr("Upload your Movie Directly to the server for immediate Online "
                               "Viewing!\rYour Movie will then be uploaded to our server-");
  auto *intro = new QLabel(QString(introText).replace('\r', '\n'), this);
  intro->setWordWrap(true);
  ui::SetAccessible(intro, introText);
  layout->addWidget(intro);

  // The fields are made before their captions, as a caption takes its field as buddy; the
  // addWidget calls further down set the order on screen.
  fTitle = new QLineEdit(this);
  fTitle->setMaxLength(kTitleLimit);
  ui::SetAccessible(fTitle, tr("Movie Title"), tr("A unique title for this movie"));
  fDescription = new QPlainTextEdit(this);
  // Without this, Tab would type a tab character and keyboard users could not leave the field with
  // it.
  fDescription->setTabChangesFocus(true);
  ui::SetAccessible(fDescription, tr("Description"), tr("A description of your movie"));
  fCategory = new QComboBox(this);
  fCategory->setEditable(false);
  ui::SetAccessible(fCategory, tr("Category"), tr("The general category that fits your movie"));
  fKeywords = new QLineEdit(this);
  fKeywords->setMaxLength(kKeywordsLimit);
  ui::SetAccessible(fKeywords, tr("Keywords"), tr("Words that describe your movie"));
  fPrivate = new QCheckBox(tr("This video is private"), this);
  ui::SetAccessible(fPrivate, fPrivate->text(), tr("Only you can see the video on the service"));

  layout->addWidget(Caption(this, tr("Movie Title: (Unique Title for this Movie)"), fTitle));
  layout->addWidget(fTitle);
  layout->addWidget(
      Caption(this, tr("Description:  (Enter a description of your Movie)"), fDescription));
  layout->addWidget(fDescription);
  layout->addWidget(
      Caption(this, tr("Category: (General category that will fit your Movie)"), fCategory));
  layout->addWidget(fCategory);
  layout->addWidget(Caption(this, tr("Keywords: (Words that describe your Movie)"), fKeywords));
  layout->addWidget(fKeywords);
  layout->addWidget(fPrivate);

  fSupport = new TServiceLink(tr("Problems - Contact Support"), "/support",
                              tr("Open the service's support page"), this);
  layout->addWidget(fSupport);
  auto *buttons = new QHBoxLayout;
  fOkBtn = new QPushButton(tr("OK"), this);
  fOkBtn->setDefault(true);
  fOkBtn->setEnabled(false);
  ui::SetAccessible(fOkBtn, tr("OK"), tr("Upload the movie with these details"));
  fCancelBtn = new QPushButton(tr("Cancel"), this);
  fCancelBtn->setAutoDefault(false);
  ui::SetAccessible(fCancelBtn, tr("Cancel"), tr("Do not upload the movie"));
  buttons->addStretch(1);
  buttons->addWidget(fOkBtn);
  buttons->addWidget(fCancelBtn);
  layout->addLayout(buttons);

  // A description past its limit is cut back to it.
  connect(fDescription, &QPlainTextEdit::textChanged, this, [this] {
    // The cut is made at the end, wherever the text was added: with 500 characters present, one
    // typed in the middle pushes out the last, and a paste making 620 loses the final 120.
    const QString text = fDescription->toPlainText();
    if (text.size() <= kDescriptionLimit)
      return;
    // setPlainText would emit textChanged inside this very slot; the block spares the second run.
    const QSignalBlocker block(fDescription);
    fDescription->setPlainText(text.left(kDescriptionLimit));
    // setPlainText puts the cursor at the start, where further typing would go.
    fDescription->moveCursor(QTextCursor::End);
  });
  for (QWidget *field : {static_cast<QWidget *>(fTitle), static_cast<QWidget *>(fDescription),
                         static_cast<QWidget *>(fCategory), static_cast<QWidget *>(fKeywords),
                         static_cast<QWidget *>(fPrivate)})
    field->installEventFilter(this);
  // Text that arrives without keys (pasted with the mouse, set by a screen
  // reader or dictation) is judged at once too.
  connect(fTitle, &QLineEdit::textChanged, this, &TUpload::refreshOk);
  connect(fCategory, &QComboBox::currentIndexChanged, this, &TUpload::refreshOk);
  connect(fOkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(fCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Adding items to an empty box selects the first one by itself; the -1 undoes that, so nothing
// counts as chosen until showEvent or the user picks.
void TUpload::SetCategories(const QStringList &rNames) {
  fCategory->clear();
  fCategory->addItems(rNames);
  fCategory->setCurrentIndex(-1);
}

// With no category chosen the position is -1 and the name empty; refreshOk keeps "OK" disabled in
// that state.
tUploadDetailsR TUpload::Details() const {
  tUploadDetailsR details;
  details.fTitle = fTitle->text();
  details.fDescription = fDescription->toPlainText();
  details.fTags = fKeywords->text();
  details.fPrivate = fPrivate->isChecked();
  details.fCategoryIndex = fCategory->currentIndex();
  details.fCategoryName = fCategory->currentText();
  return details;
}

// Position 0 is a valid category and only -1 means none. The title is not trimmed, so a single
// space is enough.
void TUpload::refreshOk() {
  fOkBtn->setEnabled(!fTitle->text().isEmpty() && fCategory->currentIndex() >= 0);
}

bool TUpload::eventFilter(QObject *rWatched, QEvent *rEvent) {
  // Key releases in the four fields and the focus leaving any of them (or
  // the private box) decide "OK".
  const bool keyField = rWatched != fPrivate && rEvent->type() == QEvent::KeyRelease;
  if (keyField || rEvent->type() == QEvent::FocusOut)
    refreshOk();
  return QDialog::eventFilter(rWatched, rEvent);
}

// Replaces a choice made before the showing. findText needs the exact text and gives -1 without
// it: "Music, Humor" starts at 1, while "Music, News" gets -1 and then falls back to 0. An empty
// list stays at -1, so "OK" stays disabled.
void TUpload::showEvent(QShowEvent *rEvent) {
  if (fCategory->count() > 0) {
    fCategory->setCurrentIndex(fCategory->findText("Humor"));
    if (fCategory->currentIndex() < 0)
      fCategory->setCurrentIndex(0);
  }
  QDialog::showEvent(rEvent);
}
