/*
 * Runs the window of one download, which other code drives through ShowProgress(), ShowRestart()
 * and Finish(). Cancelling closes nothing here: the button leads to reject(), which only sends
 * CancelRequested(), and the window stays until Finish() is called.
 */
#include "TDownload.h"

#include "ui/Accessible.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TDownload::TDownload(const QString &rSongName, QWidget *rParent)
    : QDialog(rParent, Qt::Dialog | Qt::FramelessWindowHint) {
  setWindowTitle("Download");
  ui::SetAccessible(this, "Download");
  setModal(true);
  auto *layout = new QVBoxLayout(this);
  fCaption = new QLabel("Downloading: " + rSongName, this);
  fProgressBar = new QProgressBar(this);
  fProgressBar->setRange(0, 1);
  fProgressBar->setValue(0);
  fProgressText = new QLabel(this);
  fCancel = new QPushButton(tr("Cancel"), this);
  ui::SetAccessible(fCaption, fCaption->text());
  ui::SetAccessible(fProgressBar, tr("Download progress"));
  ui::SetAccessible(fProgressText, tr("Download speed and time"));
  ui::SetAccessible(fCancel, fCancel->text(), tr("Stop this download"));
  layout->addWidget(fCaption);
  layout->addWidget(fProgressBar);
  layout->addWidget(fProgressText);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(fCancel);
  layout->addLayout(buttons);
  setMinimumWidth(360);
  connect(fCancel, &QPushButton::clicked, this, &TDownload::reject);
}

void TDownload::ShowProgress(qint64 rReceived, qint64 rTotal, const QString &rText) {
  // Counted in units of 1024 bytes to fit the bar's int range: 524288 of 1048576 bytes gives 512
  // of 1024. The maximum is at least 1, because Qt shows a range of 0 to 0 as a busy animation.
  fProgressBar->setRange(0, int(qMax<qint64>(1, rTotal / 1024)));
  fProgressBar->setValue(int(qBound<qint64>(0, rReceived, rTotal) / 1024));
  fProgressText->setText(rText);
  ui::SetAccessible(fProgressText, rText);
}

void TDownload::ShowRestart() {
  fProgressBar->setValue(0);
  fProgressText->setText("Restarting......");
  ui::SetAccessible(fProgressText, fProgressText->text());
}

void TDownload::Finish(bool rSucceeded) {
  // While this is set, reject() sends no cancel request. The window must outlive the signals sent
  // by the closing calls, since the flag is cleared after them.
  fFinishing = true;
  if (rSucceeded)
    accept();
  else
    QDialog::reject();
  fFinishing = false;
}

void TDownload::reject() {
  // The window closes only once the download has stopped.
  if (!fFinishing)
    emit CancelRequested();
}
