/*
 * Collects the facts about one file once, while the dialog is constructed, and lays them out as
 * rows of label and value. The pixel size and the date taken get a row only if they can be read.
 * Each value widget carries its row's label as object name, and Field relies on that to find the
 * text again.
 */
#include "TImagePropertiesDialog.h"

#include "imaging/Exif.h"
#include "ui/Accessible.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

TImagePropertiesDialog::TImagePropertiesDialog(const QString &rPath, QWidget *rParent)
    : QDialog(rParent) {
  const QFileInfo info(rPath);
  setWindowTitle(tr("Image Properties"));
  ui::SetAccessible(this, tr("Image Properties"));
  auto *layout = new QVBoxLayout(this);
  fForm = new QFormLayout;
  layout->addLayout(fForm);
  const QLocale locale;
  AddRow(tr("Name"), info.fileName());
  AddRow(tr("Folder"), QDir::toNativeSeparators(info.absolutePath()));
  AddRow(tr("Size"), tr("%1 bytes").arg(locale.toString(info.size())));
  // A path that is no file still gets the other rows; for a missing file the size reads 0.
  if (info.isFile()) {
    QImageReader reader(rPath);
    reader.setAutoTransform(true);
    QSize pixels = reader.size();
    // The reader gives the stored size, before any rotation. The tested bit is set for turns by 90
    // and by 270 degrees, so a photo stored as 4000 x 3000 with such a turn is listed as 3000 x
    // 4000.
    if (pixels.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
      pixels.transpose();
    if (pixels.isValid())
      AddRow(tr("Dimensions"), tr("%1 x %2 pixels").arg(pixels.width()).arg(pixels.height()));
    const QDateTime taken = ExifDateTaken(rPath);
    if (taken.isValid())
      AddRow(tr("Date Taken"), locale.toString(taken, QLocale::ShortFormat));
  }
  AddRow(tr("Modified"), locale.toString(info.lastModified(), QLocale::ShortFormat));
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  ui::SetAccessible(buttons->button(QDialogButtonBox::Ok), tr("OK"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

void TImagePropertiesDialog::AddRow(const QString &rLabel, const QString &rValue) {
  auto *value = new QLabel(rValue, this);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The label arrives here already translated, so Field must be asked with the translated text.
  // Two rows with the same label could not be told apart.
  value->setObjectName(rLabel);
  ui::SetAccessible(value, rLabel + QStringLiteral(": ") + rValue);
  fForm->addRow(rLabel + QLatin1Char(':'), value);
}

QString TImagePropertiesDialog::Field(const QString &rLabel) const {
  const auto *value = findChild<QLabel *>(rLabel);
  return value ? value->text() : QString();
}
