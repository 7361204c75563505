/*
 * Asks for one line of text in a modal dialog with fixed geometry. The constructor builds the
 * controls once, and Prompt fills them for each question, so one dialog can serve several prompts
 * in turn. The buttons only end the dialog; Prompt alone copies the text out.
 */
#include "ui/kinds/TextPrompt.h"

#include "ui/Accessible.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TTextPrompt::TTextPrompt(QWidget *rParent) : QDialog(rParent) {
  setFixedSize(445, 135);
  setModal(true);
  fPromptLbl = new QLabel(this);
  fPromptLbl->setWordWrap(true);
  fPromptLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  fPromptLbl->setGeometry(16, 16, 417, 33);
  fTextEdt = new QLineEdit(this);
  fTextEdt->setGeometry(16, 56, 417, 21);
  fPromptLbl->setBuddy(fTextEdt);
  fOkBtn = new QPushButton(QStringLiteral("OK"), this);
  fOkBtn->setGeometry(360, 88, 75, 25);
  fOkBtn->setDefault(true);
  fCancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  fCancelBtn->setGeometry(272, 88, 75, 25);
  // Escape rejects any dialog; Cancel is the button that does the same.
  connect(fOkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(fCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  ui::SetAccessible(fOkBtn, fOkBtn->text(), QStringLiteral("Keep the text"));
  ui::SetAccessible(fCancelBtn, fCancelBtn->text(), QStringLiteral("Leave the text as it was"));
}

bool TTextPrompt::Prompt(const QString &rTitle, const QString &rPrompt, QString &rText) {
  setWindowTitle(rTitle);
  fPromptLbl->setText(rPrompt);
  fTextEdt->setText(rText);
  // The edit's name is the prompt that asks for it.
  ui::SetAccessible(fTextEdt, rPrompt);
  // With everything selected, the first key typed replaces the offered text.
  fTextEdt->selectAll();
  fTextEdt->setFocus();
  // Blocks in a nested event loop until the dialog ends. A reject() called from other code during
  // that loop ends it just as Cancel does, with rText untouched.
  if (exec() != QDialog::Accepted)
    return false;
  rText = fTextEdt->text();
  return true;
}
