#pragma once
// The media explorer: a vertical bar of four groups, each opening its page
// on the right. "Choose Pictures" and "My Saved Projects" work on the local
// disk; "Select Music" and "Quick-Start Templates" list the service's
// library and stay "Not connected" until the explorer reaches it.

#include "ExplorerHistory.h"
#include "LibraryEntries.h"

#include <memory>

#include <QDrag>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QTreeWidget;
class QButtonGroup;

class QStackedWidget;
class QTreeWidgetItem;
class TDownload;
class TDownloadRow;
class TLibraryContent;
class TLibraryPage;
class tLibraryDownloadC;
class tLibraryDownloadsC;
class tPreviewPlayerC;
struct tDownloadProgressR;
struct tLibraryFilesR;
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

  // The library pages' contents, the listed entries and their downloads.
  TLibraryContent *MusicContent() const { return fMusicContent; }
  TLibraryContent *TemplatesContent() const { return fTemplatesContent; }
  const QList<tGroupX> &Tracks() const { return fTracks; }
  const QList<tTemplateX> &Templates() const { return fTemplateEntries; }
  tLibraryDownloadsC &TrackDownloads() const { return *fTrackDownloads; }
  tLibraryDownloadsC &TemplateDownloads() const { return *fTemplateDownloads; }
  // The catid of the category listed last; 0 before the first.
  int ListedCategory() const { return fListedCategory; }
  // Lists the tracks of the category of rNode (a click on it).
  void ListCategory(QTreeWidgetItem *rNode);
  // The tree node of catid rCatId, nullptr when absent.
  QTreeWidgetItem *CategoryNode(int rCatId) const;
  bool DownloadsAllowed() const { return fDownloadsAllowed; }

  // Stops the preview ("Stopped:: " and the song).
  void StopPreview();
  // The preview's player, while one exists.
  tPreviewPlayerC *PreviewPlayer() const { return fPreview.get(); }
  // Whether the program may close: with downloads running the person is
  // asked, and Yes stops them all and deletes their partial files.
  bool CanClose();

  // The wizard's music page borrows the category tree, the listing, the
  // preview and a download window.
  struct tWizardR {
    QTreeWidget *fCategories = nullptr;
    QTreeWidget *fTracks = nullptr; // columns: songname, artist, songlength
    QAbstractButton *fPlayButton = nullptr;
    QProgressBar *fProgressBar = nullptr;
    QLabel *fDescription = nullptr;
  };
  void AttachWizard(const tWizardR &rWizard);
  // The explorer's own page acts on its controls again.
  void DetachWizard();
  bool WizardMode() const { return fWizardMode; }
  // The tracks listed into the wizard's list.
  const QList<tGroupX> &WizardTracks() const { return fWizardTracks; }
  // The track on disk: at once when it is, else through the download window
  // (modal). True when the track ended up on disk.
  bool DownloadForWizard(const MusicType &rTrack);
  // The download window while DownloadForWizard shows it.
  TDownload *WizardDownload() const { return fWizardDownload; }

signals:
  // A saved project (rFromTemplate 0) or an unpacked template (1) to open.
  void OnOpenProject(const QString &rFileName, int rFromTemplate);
  // The person asked from the keyboard (Return or Insert on the gallery or
  // the file view) to add these photos at the play position.
  void OnAddPhotos(const QStringList &rPaths);
  // A downloaded track chosen as the music of a new project.
  void OnSelectMusicFile(const QString &rMusicFile, int rID);
  // The templates and the category tree were listed (or the listing ended
  // without them); the tracks of a category were listed.
  void LibraryListed();
  void TracksListed(int rCatId);

private:
  void LoadHistories();
  void SignInEnded(bool rListing, bool rReconnect);

  // Library side (TExplorerLibrary.cpp).
  void setUpLibrary();
  void startListing();
  void listCategories(int rRun);
  void listingEnded();
  void connectionFailed();
  void addTemplate(const TemplateType &rTemplate);
  void addTrack(const MusicType &rTrack, int rCatId);
  tGroupX *trackEntry(int rId);
  tTemplateX *templateEntry(int rMusicId);
  void downloadTrack(int rId);
  void downloadTemplate(int rId);
  void watchDownload(tLibraryDownloadC *rDownload);
  void downloadProgress(tLibraryDownloadC *rDownload, const tDownloadProgressR &rProgress);
  void downloadEnded(tLibraryDownloadC *rDownload, int rOutcome, const QString &rReason);
  void startPreview(const MusicType &rTrack, int rCatId);
  QAbstractButton *previewButton() const;
  QProgressBar *previewBar() const;
  void setPreviewStatus(const QString &rText);
  void listWizardCategory(QTreeWidgetItem *rNode);
  void playClicked();
  void previewStateChanged();
  void showPreviewed();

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

  TLibraryContent *fMusicContent;
  TLibraryContent *fTemplatesContent;
  QList<tGroupX> fTracks;
  QList<tTemplateX> fTemplateEntries;
  tLibraryDownloadsC *fTrackDownloads;
  tLibraryDownloadsC *fTemplateDownloads;
  bool fDownloadsAllowed = false;
  int fListRun = 0;
  bool fListing = false; // templates and categories are being listed
  int fListedCategory = 0;
  int fListingCategory = 0; // the catid being listed, 0 when none
  // The track previewed and its category.
  MusicType fPreviewTrack;
  int fPreviewCategory = 0;
  std::unique_ptr<tPreviewPlayerC> fPreview;
  // True while the track lists and preview controls act on the explorer's
  // own page, false while on the wizard's.
  bool fWizardMode = true;
  tWizardR fWizard;
  QList<tGroupX> fWizardTracks;
  TDownload *fWizardDownload = nullptr; // while DownloadForWizard shows it
  QList<QMetaObject::Connection> fWizardLinks;
};
