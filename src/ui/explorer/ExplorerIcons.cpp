#include "ExplorerIcons.h"

#include "ThumbnailModel.h"

#include <QCoreApplication>
#include <QFileInfo>

static void InitExplorerResources() {
  Q_INIT_RESOURCE(ui_explorer);
}

tExplorerIconsC &tExplorerIconsC::Shared() {
  // Never freed: a folder model's reading thread may still ask while the
  // program ends.
  static tExplorerIconsC *icons = new tExplorerIconsC;
  return *icons;
}

tExplorerIconsC::tExplorerIconsC() {
  InitExplorerResources();
  fFolder = QIcon(QStringLiteral(":/explorer/folder.png"));
  fDrive = QIcon(QStringLiteral(":/explorer/drive.png"));
  fPicture = QIcon(QStringLiteral(":/explorer/picture.png"));
  fProject = QIcon(QStringLiteral(":/explorer/project.png"));
  fFile = QIcon(QStringLiteral(":/explorer/file.png"));
}

QIcon tExplorerIconsC::icon(IconType rType) const {
  switch (rType) {
  case Computer:
  case Drive:
  case Network:
    return fDrive;
  case Folder:
  case Trashcan:
    return fFolder;
  case Desktop:
  case File:
    break;
  }
  return fFile;
}

QIcon tExplorerIconsC::icon(const QFileInfo &rInfo) const {
  if (rInfo.isRoot())
    return fDrive;
  if (rInfo.isDir())
    return fFolder;
  if (IsListedPhoto(rInfo.fileName()))
    return fPicture;
  if (rInfo.suffix().compare(QLatin1String("cpf"), Qt::CaseInsensitive) == 0)
    return fProject;
  return fFile;
}

QString tExplorerIconsC::type(const QFileInfo &rInfo) const {
  const auto text = [](const char *rText) {
    return QCoreApplication::translate("tExplorerIconsC", rText);
  };
  if (rInfo.isRoot())
    return text("Drive");
  if (rInfo.isDir())
    return text("Folder");
  const QString suffix = rInfo.suffix().toUpper();
  if (suffix == QLatin1String("CPF"))
    return text("Project");
  if (IsListedPhoto(rInfo.fileName()))
    return text("%1 Image").arg(suffix);
  return suffix.isEmpty() ? text("File") : text("%1 File").arg(suffix);
}
