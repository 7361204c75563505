#pragma once
// The icons of the explorer's trees and file lists, from the program's own
// pictures: folder, drive, photo, project and any other file. The kind is
// told from the name alone, so asking never reads a file or an icon theme;
// the folder models ask from their reading threads as well as from the
// window thread.

#include <QAbstractFileIconProvider>
#include <QIcon>

class tExplorerIconsC : public QAbstractFileIconProvider {
public:
  // The one provider of the program, made on first use on the window
  // thread.
  static tExplorerIconsC &Shared();

  QIcon icon(IconType rType) const override;
  QIcon icon(const QFileInfo &rInfo) const override;
  // The "Type" column's text, from the name's ending.
  QString type(const QFileInfo &rInfo) const override;

  QIcon FolderIcon() const { return fFolder; }
  QIcon DriveIcon() const { return fDrive; }

private:
  tExplorerIconsC();

  QIcon fFolder, fDrive, fPicture, fProject, fFile;
};
