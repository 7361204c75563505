/*
 * Lays out the start page and reports clicks as signals; it opens nothing itself. The three fixed
 * buttons are made once, while SetRecentProjects rebuilds the recent ones from scratch. fRecent
 * and fRecentBtns are filled in step, so an index stands for the same project in both.
 */
#include "TWelcomePanel.h"

#include "ui/Accessible.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPushButton *MakeWelcomeButton(QWidget *rParent, const QString &rName, const QString &rText,
                               const QString &rHint) {
  auto *button = new QPushButton(rText, rParent);
  button->setObjectName(rName);
  // The mnemonic's mark is no part of the name a screen reader says.
  ui::SetAccessible(button, QString(rText).remove('&'), rHint);
  return button;
}
} // namespace

TWelcomePanel::TWelcomePanel(QWidget *rParent) : QWidget(rParent) {
  setObjectName("TWelcomePanel");
  ui::SetAccessible(this, "Welcome", "Ways to start a video");
  QLabel *title = ui::NewHeading("Make a video of your photos to your song", this);
  title->setObjectName("fWelcomeTitle");
  title->setAlignment(Qt::AlignCenter);

  fSongBtn = MakeWelcomeButton(this, "fSongBtn", "Start with my so&ng...",
                               "Choose a music file; its beats are where the photos go");
  fSampleBtn = MakeWelcomeButton(this, "fSampleBtn", "Open the sa&mple project",
                                 "Open the project that comes with the editor");
  fWizardBtn = MakeWelcomeButton(this, "fWizardBtn", "New Project &Wizard...",
                                 "Let the wizard build a project step by step");
  connect(fSongBtn, &QPushButton::clicked, this, &TWelcomePanel::StartWithSong);
  connect(fSampleBtn, &QPushButton::clicked, this, &TWelcomePanel::OpenSample);
  connect(fWizardBtn, &QPushButton::clicked, this, &TWelcomePanel::StartWizard);

  fRecentLbl = new QLabel("Recent projects", this);
  fRecentLbl->setObjectName("fRecentLbl");
  ui::SetAccessible(fRecentLbl, fRecentLbl->text());
  fRecentLbl->hide();

  auto *column = new QVBoxLayout;
  column->setSpacing(6);
  column->addWidget(title);
  column->addSpacing(8);
  for (QPushButton *button : {fSongBtn, fSampleBtn, fWizardBtn})
    column->addWidget(button);
  column->addSpacing(8);
  column->addWidget(fRecentLbl);
  fRecentLayout = new QVBoxLayout;
  fRecentLayout->setSpacing(2);
  column->addLayout(fRecentLayout);

  // The column stays together in the middle at any size.
  auto *rows = new QVBoxLayout(this);
  rows->addStretch(1);
  auto *middle = new QHBoxLayout;
  middle->addStretch(1);
  middle->addLayout(column);
  middle->addStretch(1);
  rows->addLayout(middle);
  rows->addStretch(1);
}

// Keeps the given order but drops paths that are no existing file and exact repeats: "a, gone, a,
// b" leaves a and b. With nothing left the caption is hidden too.
void TWelcomePanel::SetRecentProjects(const QStringList &rPaths) {
  // Deleting a widget also takes it out of its layout, so fRecentLayout needs no clearing.
  qDeleteAll(fRecentBtns);
  fRecentBtns.clear();
  fRecent.clear();
  for (const QString &path : rPaths)
    if (QFileInfo(path).isFile() && !fRecent.contains(path))
      fRecent << path;
  for (int i = 0; i < fRecent.size(); ++i) {
    const QString &path = fRecent[i];
    // Only the last suffix goes: "trip.2.abc" shows as "trip.2". In the text below the number is
    // filled in before the name, so a "%1" within a name is not taken for a place to fill.
    const QString name = QFileInfo(path).completeBaseName();
    // Digits for the mnemonics: no letter of the window's buttons is taken.
    const QString text = i < 9 ? QString("&%1  %2").arg(i + 1).arg(name) : name;
    QPushButton *button = MakeWelcomeButton(this, QString("fRecentBtn%1").arg(i), text, path);
    // Replaces the name derived from the button's text: "Open Holiday" instead of "1  Holiday".
    ui::SetAccessible(button, "Open " + name, path);
    button->setFlat(true);
    // The lambda holds its own copy of the path, as fRecent is cleared at the next rebuild.
    connect(button, &QPushButton::clicked, this, [this, path] { emit OpenRecent(path); });
    fRecentLayout->addWidget(button);
    fRecentBtns << button;
  }
  fRecentLbl->setVisible(!fRecent.isEmpty());
}

// Counts the buttons shown, not the paths given; any other index yields null.
QPushButton *TWelcomePanel::RecentButton(int rIndex) const {
  return rIndex >= 0 && rIndex < fRecentBtns.size() ? fRecentBtns[rIndex] : nullptr;
}

void TWelcomePanel::SetWizardAvailable(bool rAvailable, const QString &rWhyNot) {
  fWizardBtn->setEnabled(rAvailable);
  // A disabled button still shows its tool tip, which says why.
  fWizardBtn->setToolTip(rAvailable ? QString("Let the wizard build a project step by step")
                                    : rWhyNot);
  // Screen readers get the same words as the tool tip, including the reason while the button is
  // disabled.
  fWizardBtn->setAccessibleDescription(fWizardBtn->toolTip());
}

// Hidden rather than disabled: the layout closes the gap.
void TWelcomePanel::SetSampleAvailable(bool rAvailable) {
  fSampleBtn->setVisible(rAvailable);
}
