/*
 * Builds the explorer's group bar and its stack of pages, and passes signals and data between the
 * pages, the sign-in and the history. A group's enum value serves as its button id and its page
 * index, so one number moves both. ConnectService puts the library pages into the connecting
 * state, and the sign-in's Connected signal later brings SignInEnded and, on success, the listing.
 * The history is read into the menus once, then kept up to date by RememberImage and
 * AddRecentProject.
 */
#include "TExplorerFrame.h"

#include "PreviewPlayer.h"
#include "TLibraryPage.h"
#include "TPicturesPage.h"
#include "TProjectsPage.h"
#include "ThumbnailCache.h"
#include "online/SignIn.h"
#include "online/StoredAccount.h"
#include "ui/Accessible.h"
#include "ui/DialogService.h"

#include <QButtonGroup>
#include <QDrag>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TExplorerFrame::TExplorerFrame(QWidget *rParent, tThumbnailCacheC *rCache) : QWidget(rParent) {
  ui::SetAccessible(this, tr("Media Explorer"));
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);

  auto *bar = new QWidget(this);
  ui::SetAccessible(bar, tr("Groups"));
  auto *barLayout = new QVBoxLayout(bar);
  barLayout->setContentsMargins(2, 2, 2, 2);
  fGroups = new QButtonGroup(this);
  fGroups->setExclusive(true);
  fPages = new QStackedWidget(this);

  fMusic = new TLibraryPage(tr("My Music"), tr(" Select Music"), fPages);
  fPictures = new TPicturesPage(rCache ? *rCache : tThumbnailCacheC::Session(), fPages);
  fProjects = new TProjectsPage(fPages);
  fTemplates = new TLibraryPage(tr("Templates"), tr(" Quick-Start Templates"), fPages);
  const std::pair<QString, QString> groups[] = {
      {tr("Select Music"), tr("Pick the music of your video from the library")},
      {tr("Choose Pictures"), tr("Drag your photos onto the music timeline")},
      {tr("My Saved Projects"), tr("Open a project you saved")},
      {tr("Quick-Start Templates"), tr("Start from a ready-made project")}};
  // Both arrays follow the order of tGroupE, and i becomes the button id and the page index.
  // eSavedProjects is 2, so it must be the third entry in each; a group added or moved needs the
  // same change in all three places.
  QWidget *pages[] = {fMusic, fPictures, fProjects, fTemplates};
  for (int i = 0; i < 4; ++i) {
    auto *button = new QToolButton(bar);
    button->setText(groups[i].first);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui::SetAccessible(button, groups[i].first, groups[i].second);
    fGroups->addButton(button, i);
    barLayout->addWidget(button);
    fPages->addWidget(pages[i]);
  }
  barLayout->addStretch(1);
  layout->addWidget(bar);
  layout->addWidget(fPages, 1);
  // idClicked comes from clicks, not from setChecked, so OpenGroup can check the button without
  // being called again.
  connect(fGroups, &QButtonGroup::idClicked, this,
          [this](int rId) { OpenGroup(static_cast<tGroupE>(rId)); });

  // fDrag is a QPointer, so it turns null by itself once the drag is deleted.
  connect(fPictures, &TPicturesPage::PhotoDragStarted, this, [this](QDrag *rDrag) {
    // Kept while the drag runs; the drag's owner frees it when it ends.
    fDrag = rDrag;
  });
  connect(fPictures, &TPicturesPage::RememberRequested, this, &TExplorerFrame::RememberImage);
  connect(fPictures, &TPicturesPage::AddPhotosRequested, this, &TExplorerFrame::OnAddPhotos);
  connect(fProjects, &TProjectsPage::OnOpenProject, this, &TExplorerFrame::OnOpenProject);
  OpenGroup(eChoosePictures);

  fSignIn = new tSignInC(this);
  setUpLibrary();
  connect(fSignIn, &tSignInC::Connected, this, [this](bool rListing, bool rReconnect) {
    // The pages are marked connected before the listing starts to fill them.
    SignInEnded(rListing, rReconnect);
    if (rListing)
      startListing();
  });
  // A sign-in raised to Verified later (the sign-in dialog) shows on the
  // pages too.
  connect(fSignIn, &tSignInC::StateChanged, this, [this](tSignInStateE rState) {
    // While a connection is under way its own Connected signal reports the result, so state
    // changes are passed over here. The pages must already be connected: this only renews the name
    // they show and does not list again.
    if (rState == eVerified && !fSignIn->IsConnecting() && fMusic->IsConnected())
      SignInEnded(true, false);
  });
  connect(fSignIn, &tSignInC::Notice, this,
          [this](const QString &rText, const QString &rCaption, tNoticeIconE rIcon) {
            ui::tDialogServiceC::Ask(this, rText, tMessageButtonsE::eOk,
                                     rIcon == tNoticeIconE::eError ? tMessageIconE::eError
                                                                   : tMessageIconE::eWarning,
                                     rCaption);
          });
  for (TLibraryPage *page : {fMusic, fTemplates})
    connect(page, &TLibraryPage::ReconnectRequested, this, &TExplorerFrame::ConnectService);
}

TExplorerFrame::~TExplorerFrame() {
  // The preview's sound stops before the frame's widgets go.
  fPreview.reset();
  tExplorerHistoryC::Flush();
}

void TExplorerFrame::OpenGroup(tGroupE rGroup) {
  // The button group is exclusive, so checking this button unchecks the one before. This also
  // keeps the bar right when code, not a click, opens a group.
  fGroups->button(rGroup)->setChecked(true);
  fPages->setCurrentIndex(rGroup);
}

TExplorerFrame::tGroupE TExplorerFrame::CurrentGroup() const {
  return static_cast<tGroupE>(fPages->currentIndex());
}

QAbstractButton *TExplorerFrame::GroupButton(tGroupE rGroup) const {
  return fGroups->button(rGroup);
}

void TExplorerFrame::ConnectService() {
  fDownloadsAllowed = true;
  fPictures->Tabs()->setCurrentIndex(0);
  OpenGroup(eSelectMusic);
  // The flag limits the history to the first call; a reconnect would otherwise add the used images
  // to the gallery a second time.
  if (!fHistoriesLoaded) {
    fHistoriesLoaded = true;
    LoadHistories();
  }
  for (TLibraryPage *page : {fMusic, fTemplates}) {
    // The button stays off until SignInEnded, so it can't start a second sign-in during this one.
    // Both pages are set before the sign-in starts, so that its result is what they show last.
    page->SetReconnectEnabled(false);
    page->SetState(TLibraryPage::eConnecting);
  }
  fSignIn->ConnectService();
}

void TExplorerFrame::SignInEnded(bool rListing, bool rReconnect) {
  // A guest gets no name, a verified sign-in shows the name it holds, and the other states fall
  // back on the stored user name.
  const QString who =
      fSignIn->SignInState() == eGuest
          ? tr("Connected to the library as a guest")
          : tr("Connected to the library as %1")
                .arg(fSignIn->SignInState() == eVerified ? fSignIn->UserName()
                                                         : storedaccount::ReadStoredUserName());
  for (TLibraryPage *page : {fMusic, fTemplates}) {
    page->SetState(rListing ? TLibraryPage::eConnected : TLibraryPage::eNotConnected, who);
    // Reconnect is offered only after a failure that allows it: (false, true) enables the button,
    // while (true, true) and (false, false) leave it off.
    page->SetReconnectEnabled(!rListing && rReconnect);
  }
}

void TExplorerFrame::LoadHistories() {
  const QStringList folders = fHistory.ImageFolders();
  // An empty history leaves the menu as the page built it.
  if (!folders.isEmpty())
    fPictures->RebuildFolderMenu(folders);
  const QStringList projects = fHistory.Projects();
  if (!projects.isEmpty())
    fProjects->RebuildProjectMenu(projects);
  // Each goes first, so the most recent ends up at the top.
  for (const tExplorerHistoryC::tUsedImageR &used : fHistory.UsedImages())
    if (QFileInfo(used.fPath).isFile())
      fPictures->AddUsedImage(used.fPath, used.fWhen);
  fPictures->UpdateClearButton();
}

void TExplorerFrame::SetUpFolders() {
  // Without the account key neither the pictures page nor the stored projects folder is set up;
  // projects then open in Documents.
  if (!fHistory.CreateAccountKey()) {
    fProjects->SelectFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    return;
  }
  fPictures->SetUpFolders();
  const QString projects = fHistory.StoredProjectsFolder();
  // The stored folder wins while it still exists. Otherwise Documents is chosen only if the page
  // has no folder yet, so showing the window again keeps the folder the page is on.
  if (!projects.isEmpty() && QFileInfo(projects).isDir())
    fProjects->SelectFolder(projects);
  else if (fProjects->Folder().isEmpty())
    fProjects->SelectFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void TExplorerFrame::RememberImage(const QString &rPath) {
  const tExplorerHistoryC::tRememberedR remembered =
      fHistory.RememberImage(rPath, QDateTime::currentDateTime());
  // The two results are independent: a new picture from a known folder adds a gallery entry but
  // leaves the folder menu alone, and one already remembered changes neither.
  if (remembered.fFolderAdded)
    fPictures->RebuildFolderMenu(fHistory.ImageFolders());
  if (remembered.fImageAdded)
    fPictures->AddUsedImage(rPath, remembered.fWhen);
}

void TExplorerFrame::AddRecentProject(const QString &rPath) {
  fHistory.AddRecentProject(rPath);
  // The list is read back after adding, so the menu shows the history's own order and contents,
  // not just the new path put on top.
  const QStringList projects = fHistory.Projects();
  if (!projects.isEmpty())
    fProjects->RebuildProjectMenu(projects);
}
