/*
 * One box serves video after video: the constructor builds the widgets and connections once, and
 * ShowFor fills in path and texts and brings the box up. The Play and folder buttons work from
 * fPath, so they act on the video of the latest ShowFor. Both go through Open, which reports a
 * failure over the box and leaves it on show.
 */
#include "TVideoReady.h"

#include "TProgress.h"
#include "ui/Accessible.h"
#include "ui/DialogService.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TVideoReady::TVideoReady(QWidget *rParent) : QDialog(rParent) {
  setWindowTitle(QStringLiteral("Video Ready"));
  setAccessibleName(QStringLiteral("Your video is ready"));
  fTitle = ui::NewHeading(QStringLiteral("Your video is ready"), this);
  fFile = new QLabel(this);
  fFile->setWordWrap(true);
  // File names may hold characters that look like markup; as plain text they are shown as they
  // are.
  fFile->setTextFormat(Qt::PlainText);
  fFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
  fTime = new QLabel(this);

  fPlay = new QPushButton(QStringLiteral("&Play"), this);
  ui::SetAccessible(fPlay, QStringLiteral("Play"), QStringLiteral("Play the video"));
  fFolder = new QPushButton(QStringLiteral("Show in &Folder"), this);
  ui::SetAccessible(fFolder, QStringLiteral("Show in Folder"),
                    QStringLiteral("Open the folder that holds the video"));
  fClose = new QPushButton(QStringLiteral("&Close"), this);
  ui::SetAccessible(fClose, QStringLiteral("Close"), QStringLiteral("Close this box"));
  fPlay->setDefault(true);
  // fPath is read at the click, so the connection made here stays right for each later ShowFor.
  connect(fPlay, &QPushButton::clicked, this, [this] {
    Open(fPath, QStringLiteral("Could not play %1: no program to play it was found.")
                    .arg(QFileInfo(fPath).fileName()));
  });
  connect(fFolder, &QPushButton::clicked, this, [this] {
    // absolutePath leaves out the file name, so the system is given the folder rather than the
    // video.
    Open(QFileInfo(fPath).absolutePath(),
         QStringLiteral("Could not open the folder of %1: no program to show folders was found.")
             .arg(QFileInfo(fPath).fileName()));
  });
  connect(fClose, &QPushButton::clicked, this, &QDialog::accept);

  auto *buttons = new QHBoxLayout;
  buttons->addWidget(fPlay);
  buttons->addWidget(fFolder);
  buttons->addStretch();
  buttons->addWidget(fClose);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 14);
  layout->setSpacing(10);
  layout->addWidget(fTitle);
  layout->addWidget(fFile);
  layout->addWidget(fTime);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  setMinimumWidth(380);
}

void TVideoReady::ShowFor(const QString &rPath, qint64 rMilliseconds) {
  fPath = rPath;
  const QFileInfo info(rPath);
  // Both values go into one arg call: chained calls would take a "%2" inside the file name for a
  // place to fill.
  fFile->setText(QStringLiteral("%1 is in %2.").arg(info.fileName(), info.absolutePath()));
  ui::SetAccessible(fFile, fFile->text(), QStringLiteral("The video's name and folder"));
  // 65000 ms reads "Made in 1:05."
  fTime->setText(QStringLiteral("Made in %1.").arg(TProgress::FormatDuration(rMilliseconds)));
  ui::SetAccessible(fTime, fTime->text(), QStringLiteral("How long making the video took"));
  // The texts must be set first, as the new size is worked out from them.
  adjustSize();
  show();
  // The box may still be open from an earlier video, perhaps behind other windows; show alone
  // would not bring it forward.
  raise();
  activateWindow();
  // Focus may have been left on another button the last time; Play gets it again.
  fPlay->setFocus();
}

// fromLocalFile takes the text as a path, so a "#" or "%" in a name is not read as part of an
// address's syntax.
void TVideoReady::Open(const QString &rPath, const QString &rFailure) {
  // The box stays: the person may want the folder after watching.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(rPath)))
    ui::tDialogServiceC::Message(this, rFailure);
}
