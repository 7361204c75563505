/*
 * Shows one library entry and reports clicks as signals; it downloads nothing itself. The owner
 * fills it with SetEntry(), then goes from StartDownload() through ShowProgress() and perhaps
 * ShowRestart() to EndDownload(), which restores the idle layout. The title is a plain label, so
 * an event filter gives it its hover look, its click and its delayed hint panel. The hint takes
 * its texts from the copies that SetEntry() keeps.
 */
#include "TEntryRow.h"

#include "THintFrame.h"
#include "ui/Accessible.h"

#include <QCursor>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

const QColor TEntryRow::cBackground(237, 243, 244);
const QColor TEntryRow::cHoverBackground(232, 232, 255);

namespace {
QPushButton *SmallButton(const QString &rText, const QString &rHint, QWidget *rParent) {
  auto *button = new QPushButton(rText, rParent);
  // Leaves 4 pixels of the idle row: 23 - 4 = 19.
  button->setFixedHeight(TEntryRow::cIdleHeight - 4);
  // Reached by the Tab key, but a mouse click doesn't move the focus to it.
  button->setFocusPolicy(Qt::TabFocus);
  ui::SetAccessible(button, rText, rHint);
  return button;
}
} // namespace

TEntryRow::TEntryRow(const QString &rKind, QWidget *rParent) : QFrame(rParent) {
  // Without this the row would not paint the palette's Window colour, which setHovered() changes.
  setAutoFillBackground(true);
  setHovered(false);
  ui::SetAccessible(this, rKind);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(1);
  auto *line = new QHBoxLayout;
  line->setSpacing(6);
  layout->addLayout(line);
  fTitle = new QLabel("musicfile", this);
  // Without tracking, the label would get mouse moves only while a button is held, and the hint
  // could not follow the cursor.
  fTitle->setMouseTracking(true);
  fTitle->setCursor(Qt::PointingHandCursor);
  fTitle->installEventFilter(this);
  fArtist = new QLabel(this);
  fLength = new QLabel(this);
  line->addWidget(fTitle, 3);
  line->addWidget(fArtist, 2);
  line->addWidget(fLength);
  fDownloadButton = SmallButton(tr("Download"), tr("Download it to this computer"), this);
  fMakeProjectButton = SmallButton(tr("Make a Project"), tr("Start a new project with it"), this);
  fMakeProjectButton->setEnabled(false);
  line->addWidget(fDownloadButton);
  line->addWidget(fMakeProjectButton);

  fDownloadPanel = new QWidget(this);
  auto *panel = new QVBoxLayout(fDownloadPanel);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->setSpacing(1);
  fSeparator = new QFrame(fDownloadPanel);
  fSeparator->setFrameShape(QFrame::HLine);
  fSeparator->setFrameShadow(QFrame::Sunken);
  panel->addWidget(fSeparator);
  auto *progress = new QHBoxLayout;
  panel->addLayout(progress);
  fDownloadingLabel = new QLabel("Downloading...", fDownloadPanel);
  fDownloadingLabel->hide();
  fProgressBar = new QProgressBar(fDownloadPanel);
  fProgressBar->setTextVisible(false);
  fProgressBar->setFixedHeight(12);
  fProgressBar->hide();
  fCancelButton = SmallButton(tr("Cancel"), tr("Stop this download"), fDownloadPanel);
  progress->addWidget(fDownloadingLabel);
  progress->addWidget(fProgressBar, 1);
  progress->addWidget(fCancelButton);
  fProgressText = new QLabel("Preparing...", fDownloadPanel);
  panel->addWidget(fProgressText);
  layout->addWidget(fDownloadPanel);
  fDownloadPanel->hide();
  for (QLabel *label : {fTitle, fDownloadingLabel, fProgressText})
    ui::SetAccessible(label, label->text());
  ui::SetAccessible(fProgressBar, tr("Download progress"));
  ui::SetAccessible(fArtist, tr("Artist"));
  ui::SetAccessible(fLength, tr("Playing time"));
  setFixedHeight(cIdleHeight);

  fHintTimer = new QTimer(this);
  fHintTimer->setSingleShot(true);
  fHintTimer->setInterval(cHintDelayMs);
  connect(fHintTimer, &QTimer::timeout, this, &TEntryRow::showHint);
  connect(fDownloadButton, &QPushButton::clicked, this, &TEntryRow::DownloadClicked);
  connect(fMakeProjectButton, &QPushButton::clicked, this, &TEntryRow::MakeProjectClicked);
  connect(fCancelButton, &QPushButton::clicked, this, [this] {
    // Disabled before the signal, so one download can't be cancelled twice from here;
    // StartDownload() enables it again.
    fCancelButton->setEnabled(false);
    emit CancelClicked();
  });
}

TEntryRow::~TEntryRow() {
  // The hint is created without a parent, so Qt doesn't delete it along with the row.
  delete fHint;
}

void TEntryRow::SetEntry(const QString &rSongName, const QString &rArtist, const QString &rLength,
                         const QString &rDescription) {
  fSongName = rSongName;
  fDescription = rDescription;
  fLengthText = rLength;
  fTitle->setText(rSongName);
  fArtist->setText("   " + rArtist);
  fLength->setText(rLength);
  ui::SetAccessible(fTitle, rSongName);
  ui::SetAccessible(fArtist, rArtist.isEmpty() ? tr("Artist") : rArtist);
  ui::SetAccessible(fLength, rLength.isEmpty() ? tr("Playing time") : rLength);
  // Keeps the part before the first colon and replaces the rest, so repeated calls don't pile up:
  // "Track: A" becomes "Track" and then "Track: B". The kind itself must therefore hold no colon.
  setAccessibleName(accessibleName().section(':', 0, 0) + ": " + rSongName);
}

void TEntryRow::SetDownloaded(bool rDownloaded) {
  // The two buttons are opposites: an entry can be either downloaded or made into a project.
  fMakeProjectButton->setEnabled(rDownloaded);
  fDownloadButton->setEnabled(!rDownloaded);
}

void TEntryRow::StartDownload() {
  fDownloading = true;
  // The height is fixed, so it has to grow for the panel to have room.
  setFixedHeight(cDownloadingHeight);
  fDownloadPanel->show();
  fProgressText->setText("Preparing...");
  fCancelButton->setEnabled(true);
  fDownloadButton->setEnabled(false);
}

void TEntryRow::ShowProgress(qint64 rReceived, qint64 rTotal, const QString &rText) {
  // StartDownload() only disables this button; it gives up its place once the first progress
  // arrives.
  fDownloadButton->hide();
  fDownloadingLabel->setText("Downloading....");
  fDownloadingLabel->show();
  // The bar counts in Kb, so that files beyond 2 GB fit its int range.
  fProgressBar->setRange(0, int(qMax<qint64>(1, rTotal / 1024)));
  // Clamped to the total, so too high a count shows a full bar: 5000 of 4096 bytes gives 4 of 4.
  fProgressBar->setValue(int(qBound<qint64>(0, rReceived, rTotal) / 1024));
  fProgressBar->show();
  fProgressText->setText(rText);
  ui::SetAccessible(fProgressText, rText);
}

void TEntryRow::ShowRestart() {
  fDownloadingLabel->setText("Restarting...");
  // The range stays as it was; the next ShowProgress() sets it and the label's text again.
  fProgressBar->setValue(0);
  fProgressText->setText("Preparing Restart....");
  ui::SetAccessible(fProgressText, fProgressText->text());
}

void TEntryRow::EndDownload(bool rDownloaded) {
  fDownloading = false;
  setFixedHeight(cIdleHeight);
  fDownloadPanel->hide();
  fDownloadButton->show();
  // Hidden one by one as well as with their panel, so that the next download opens with just
  // "Preparing..." and the cancel button.
  fProgressBar->hide();
  fDownloadingLabel->hide();
  // After a failed or cancelled download this enables the download button again, which
  // StartDownload() had disabled.
  SetDownloaded(rDownloaded);
}

void TEntryRow::enterEvent(QEnterEvent *rEvent) {
  setHovered(true);
  QFrame::enterEvent(rEvent);
}

void TEntryRow::leaveEvent(QEvent *rEvent) {
  setHovered(false);
  QFrame::leaveEvent(rEvent);
}

void TEntryRow::setHovered(bool rHovered) {
  fHovered = rHovered;
  QPalette colours = palette();
  colours.setColor(QPalette::Window, rHovered ? cHoverBackground : cBackground);
  setPalette(colours);
}

void TEntryRow::setTitleHovered(bool rHovered) {
  QFont face = fTitle->font();
  face.setBold(rHovered);
  face.setUnderline(rHovered);
  fTitle->setFont(face);
}

// Only watches the title: its events are passed on to the base class and not swallowed here.
bool TEntryRow::eventFilter(QObject *rWatched, QEvent *rEvent) {
  if (rWatched != fTitle)
    return QFrame::eventFilter(rWatched, rEvent);
  switch (rEvent->type()) {
  case QEvent::Enter:
    setTitleHovered(true);
    // Starting a running timer begins the delay anew, so each entry into the title waits the full
    // 1.5 s.
    fHintTimer->start();
    break;
  case QEvent::Leave:
    setTitleHovered(false);
    hideHint();
    break;
  case QEvent::MouseMove:
    // Null until the delay has passed and again after hideHint(), since the QPointer clears
    // itself.
    if (fHint)
      fHint->Follow(static_cast<QMouseEvent *>(rEvent)->globalPosition().toPoint());
    break;
  case QEvent::MouseButtonRelease:
    // A press that is dragged off the title and released outside it doesn't count as a click.
    if (static_cast<QMouseEvent *>(rEvent)->button() == Qt::LeftButton &&
        fTitle->rect().contains(static_cast<QMouseEvent *>(rEvent)->position().toPoint()))
      emit TitleClicked();
    break;
  default:
    break;
  }
  return QFrame::eventFilter(rWatched, rEvent);
}

void TEntryRow::showHint() {
  // Removes a panel still showing, so that there is at most one per row.
  hideHint();
  // A window of its own, so that it is not clipped by the list.
  fHint = new THintFrame(fSongName, fDescription, fLengthText);
  // Takes the cursor's present position, as moves made during the delay were not recorded.
  fHint->Follow(QCursor::pos());
  fHint->show();
}

void TEntryRow::hideHint() {
  // Also cancels a hint still waiting, so leaving the title within 1.5 s shows nothing.
  fHintTimer->stop();
  delete fHint;
}
