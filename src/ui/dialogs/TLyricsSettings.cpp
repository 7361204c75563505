/*
 * Builds the dialog from the caller's current choice and turns the widgets' state back into the
 * same two values. Nothing is stored or applied here: OK and Cancel just end the dialog with their
 * result, and Top and Font read the widgets afterwards. An empty font name stands for the default
 * family on the way in and on the way out.
 */
#include "ui/dialogs/TLyricsSettings.h"

#include "ui/Accessible.h"
#include "ui/kinds/RadioGroup.h"

#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TLyricsSettings::TLyricsSettings(bool rTop, const QString &rFont, QWidget *rParent)
    : QDialog(rParent) {
  setObjectName(QStringLiteral("TLyricsSettings"));
  setWindowTitle(tr("Lyrics in Video"));
  auto *layout = new QVBoxLayout(this);

  fPositionRg = new TRadioGroup(tr("Position"), {tr("Bottom"), tr("Top")},
                                tr("Where the line being sung stands in the video"), this);
  fPositionRg->setObjectName(QStringLiteral("fPositionRg"));
  // The index follows the order of the captions above, Bottom 0 and Top 1; Top() tests for 1, so
  // reordering them means changing both places.
  fPositionRg->SetItemIndex(rTop ? 1 : 0);
  layout->addWidget(fPositionRg);

  auto *form = new QFormLayout;
  fFontCb = new QFontComboBox(this);
  fFontCb->setObjectName(QStringLiteral("fFontCb"));
  fFontCb->setCurrentFont(QFont(rFont.isEmpty() ? DefaultFont() : rFont));
  ui::SetAccessible(fFontCb, tr("Font"), tr("The font the lyrics are drawn in"));
  auto *fontLabel = new QLabel(tr("&Font:"), this);
  // The buddy makes the label's shortcut, Alt+F, move the focus to the font box.
  fontLabel->setBuddy(fFontCb);
  form->addRow(fontLabel, fFontCb);
  layout->addLayout(form);

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  fOkBtn = buttons->button(QDialogButtonBox::Ok);
  fOkBtn->setObjectName(QStringLiteral("fOkBtn"));
  ui::SetAccessible(fOkBtn, tr("OK"), tr("Keep these settings"));
  fCancelBtn = buttons->button(QDialogButtonBox::Cancel);
  fCancelBtn->setObjectName(QStringLiteral("fCancelBtn"));
  ui::SetAccessible(fCancelBtn, tr("Cancel"), tr("Leave the settings as they were"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

bool TLyricsSettings::Top() const {
  return fPositionRg->ItemIndex() == 1;
}

QString TLyricsSettings::Font() const {
  const QString family = fFontCb->currentFont().family();
  // The default family goes back as an empty string, matching what the constructor accepts: opened
  // with an empty name and left on Liberation Sans, the dialog returns an empty name again.
  return family == DefaultFont() ? QString() : family;
}
