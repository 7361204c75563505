#pragma once
// The media explorer: a vertical bar of four groups, each opening its page
// on the right. "Choose Pictures" and "My Saved Projects" work on the local
// disk; "Select Music" and "Quick-Start Templates" list the service's
// library and stay "Not connected" until the explorer reaches it.

#include "ExplorerHistory.h"

#include <QDrag>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

class QStackedWidget;
class TLibraryPage;
class tSignInC;
class TPicturesPage;
class TProjectsPage;
class tThumbnailCacheC;

class TExplorerFrame : public QWidget {
  Q_OBJECT
public:
  enum tGroupE { eSelectMusic, eChoosePictures, eSavedProjects, eTemplates };

  // rCache: the thumbnails' cache; the session's when null.
  explicit TExplorerFrame(QWidget *rParent = nullptr, tThumbnailCacheC *rCache = nullptr);
  // The selections still being written reach the store before the frame
  // (and with it, usually, the program) ends.
  ~TExplorerFrame() override;

  // Opens the group's page.
  void OpenGroup(tGroupE rGroup);
  tGroupE CurrentGroup() const;
  QAbstractButton *GroupButton(tGroupE rGroup) const;

  // Signs in (in the background: the library pages say they are connecting
  // until it ends) and lists the library. The first call of a run also
  // loads the histories into the menus and into "Previously Used Images".
  // The pages' "Reconnect" buttons run it again.
  void ConnectService();
  // The sign-in: its token, state, name and password.
  tSignInC &SignIn() const { return *fSignIn; }
  // Each time the main window is shown.
  void SetUpFolders();
  // A photo dragged from here was dropped on the photo timeline.
  void RememberImage(const QString &rPath);
  // A project was opened or saved.
  void AddRecentProject(const QString &rPath);

  TPicturesPage *PicturesPage() const { return fPictures; }
  TProjectsPage *ProjectsPage() const { return fProjects; }
  TLibraryPage *MusicPage() const { return fMusic; }
  TLibraryPage *TemplatesPage() const { return fTemplates; }
  // The photo drag under way, if any.
  QDrag *CurrentDrag() const { return fDrag; }

signals:
  // A saved project (rFromTemplate 0) or an unpacked template (1) to open.
  void OnOpenProject(const QString &rFileName, int rFromTemplate);
  // The person asked from the keyboard (Return or Insert on the gallery or
  // the file view) to add these photos at the play position.
  void OnAddPhotos(const QStringList &rPaths);

private:
  void LoadHistories();
  void SignInEnded(bool rListing, bool rReconnect);

  tExplorerHistoryC fHistory;
  bool fHistoriesLoaded = false;
  QPointer<QDrag> fDrag;
  QButtonGroup *fGroups;
  QStackedWidget *fPages;
  TLibraryPage *fMusic;
  TPicturesPage *fPictures;
  TProjectsPage *fProjects;
  TLibraryPage *fTemplates;
  tSignInC *fSignIn;
};
