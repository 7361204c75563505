// The explorer's library side: listing templates, categories and tracks,
// previews, downloads and their rows, "Make a Project", and closing while
// downloads run.

#include "PreviewPlayer.h"
#include "TExplorerFrame.h"
#include "TLibraryContent.h"
#include "TLibraryPage.h"
#include "online/SignIn.h"
#include "online/downloads/DownloadProgress.h"
#include "online/downloads/LibraryDownloads.h"
#include "online/downloads/LibraryLists.h"
#include "project/ProgramFolder.h"
#include "ui/DialogService.h"
#include "ui/library/TDownload.h"
#include "ui/library/TDownloadManager.h"
#include "ui/library/TFrame1.h"
#include "ui/library/TFrameTEM.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeWidget>
#include <QUuid>
#include <utility>

namespace {
const char *const kRootCaption = "My Music Categories";
const char *const kServerCaption = "Vantorel Server Notification";
// The wizard's track list stores a list index under this same role, so only category trees hold a
// catid here.
constexpr int kCategoryRole = Qt::UserRole;
// How a download ended.
enum { eSucceeded, eCancelled, eFailed, eArchiveRefused };

void Tell(QWidget *rParent, const QString &rText, const QString &rCaption) {
  ui::tDialogServiceC::Ask(rParent, rText, tMessageButtonsE::eOk, tMessageIconE::eWarning,
                           rCaption);
}

// Walks the category map depth first. Each node is owned by its parent item and carries its catid,
// which ListCategory and listWizardCategory read back on a click. An empty subCategories ends the
// recursion.
void AddCategories(QTreeWidgetItem *rParent, const CategoryMapArrayType &rCategories) {
  for (const CategoryMapType &category : rCategories) {
    auto *node = new QTreeWidgetItem(rParent, {category.name});
    node->setData(0, kCategoryRole, category.catid);
    AddCategories(node, category.subCategories);
  }
}

// The icon shows what the next click will do: pause while a preview plays, play otherwise.
QIcon PlayIcon(QWidget *rWidget, bool rPause) {
  return rWidget->style()->standardIcon(rPause ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay);
}
} // namespace

// Gives 32 hexadecimal digits without braces or hyphens. An int id written in decimal is far
// shorter, so a key made here cannot be mistaken for the id that a manager row uses while it
// downloads.
QString NewEntryKey() {
  return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

void TExplorerFrame::setUpLibrary() {
  fMusicContent = new TLibraryContent(tr("My Music"), true, this);
  fTemplatesContent = new TLibraryContent(tr("Templates"), false, this);
  // Tracks and templates get a list each because both are looked up by a music id. With one list,
  // a template's music could be taken for the library track with the same id.
  fTrackDownloads = new tLibraryDownloadsC(ProgramFolder(), this);
  fTemplateDownloads = new tLibraryDownloadsC(ProgramFolder(), this);
  for (tLibraryDownloadsC *downloads : {fTrackDownloads, fTemplateDownloads})
    connect(downloads, &tLibraryDownloadsC::Added, this, &TExplorerFrame::watchDownload);
  // A click, or the keyboard moving to a category.
  connect(fMusicContent->Categories(), &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem *rNode) { ListCategory(rNode); });
  // One click can raise both signals. ListCategory drops the second, because the first has already
  // put the id in fListingCategory. The node is null when the tree is cleared, which ListCategory
  // also accepts.
  connect(fMusicContent->Categories(), &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *rNode) { ListCategory(rNode); });
  connect(fMusicContent->PlayButton(), &QToolButton::clicked, this, &TExplorerFrame::playClicked);
  connect(fMusicContent->StatusText(), &QToolButton::clicked, this, &TExplorerFrame::showPreviewed);
  for (TLibraryContent *content : {fMusicContent, fTemplatesContent}) {
    connect(content->Manager(), &TDownloadManager::RowDoubleClicked, this,
            [this, content](const QString &rKey) {
              if (content != fMusicContent)
                return;
              // A row has the track id as its key while it downloads and after it succeeds, for
              // example "57". After a cancel or a failure it has the entry's own key, so both are
              // tried. Nothing happens if the track's category is no longer listed.
              for (const tGroupX &entry : fTracks)
                if (QString::number(entry.Track.id) == rKey || entry.Key == rKey) {
                  if (entry.EntryFrame)
                    fMusicContent->ShowRow(entry.EntryFrame);
                  return;
                }
            });
  }
}

// Runs in a chain: the templates first, then listCategories, then listingEnded or
// connectionFailed. Reconnect may start it again before the chain is over.
void TExplorerFrame::startListing() {
  // Each answer compares its captured run with fListRun. If a second start raises the count from 1
  // to 2, the answers to run 1 return without adding rows or ending the busy state of run 2.
  const int run = ++fListRun;
  fMusic->SetContent(fMusicContent);
  fTemplates->SetContent(fTemplatesContent);
  for (TLibraryContent *content : {fMusicContent, fTemplatesContent})
    content->SetBusy(true);
  // One wait cursor however often Reconnect is pressed meanwhile.
  if (!fListing)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  fListing = true;
  // Entries of an earlier run are listed again; downloads find their new
  // entries by id.
  fTemplatesContent->ClearRows();
  // The entries point to the rows, so both lists are emptied together.
  fTemplateEntries.clear();
  tVnCallC *call = fSignIn->Port().TemplatesList(fSignIn->auth(), 0, 1000, this);
  connect(call, &tVnCallC::Finished, this, [this, run](tVnCallC *rCall) {
    if (run != fListRun)
      return;
    const auto result = rCall->Result<ListTemplatesResultType>();
    // Takes the smaller of the two counts, so the loop stays inside the list. A total of 2500 with
    // 1000 results lists 1000, and a total of 3 with 5 results lists 3.
    const qsizetype count = std::min<qsizetype>(result.totalResults, result.results.size());
    for (qsizetype i = 0; i < count; ++i)
      addTemplate(result.results[i]);
    fTemplatesContent->ShowRows();
    listCategories(run);
  });
  connect(call, &tVnCallC::Failed, this, [this, run](tVnCallC *rCall) {
    if (run != fListRun)
      return;
    fTemplatesContent->ShowRows();
    // A fault costs only the templates, and the chain goes on to the categories. Any other failure
    // counts as a lost connection and ends the run.
    if (rCall->IsFault())
      listCategories(run);
    else
      connectionFailed();
  });
}

void TExplorerFrame::listCategories(int rRun) {
  tVnCallC *call = fSignIn->Port().CategoryList(fSignIn->auth(), "music", this);
  connect(call, &tVnCallC::Finished, this, [this, rRun](tVnCallC *rCall) {
    if (rRun != fListRun)
      return;
    QTreeWidget *tree = fMusicContent->Categories();
    tree->clear();
    // The nodes are new and none is listed yet. Without this, a click on the category listed
    // before would be dropped as already shown.
    fListedCategory = 0;
    // The root is only a heading without an id. ListCategory and CategoryNode recognise it by its
    // missing parent.
    auto *root = new QTreeWidgetItem(tree, {tr(kRootCaption)});
    AddCategories(root, rCall->Result<CategoryMapArrayType>());
    root->setExpanded(true);
    listingEnded();
  });
  connect(call, &tVnCallC::Failed, this, [this, rRun](tVnCallC *rCall) {
    if (rRun != fListRun)
      return;
    if (!rCall->IsFault()) {
      connectionFailed();
      return;
    }
    // The busy state and the wait cursor are taken back before the message opens, so the user does
    // not face it with a wait cursor.
    listingEnded();
    Tell(this, tSignInC::CheckLoginText(), tSignInC::CheckLoginCaption());
  });
}

void TExplorerFrame::listingEnded() {
  for (TLibraryContent *content : {fMusicContent, fTemplatesContent})
    content->SetBusy(false);
  // Qt stacks override cursors, so each one set needs exactly one restore. The exchange clears the
  // flag while reading it, which keeps a second call from removing a cursor that ListCategory has
  // set.
  if (std::exchange(fListing, false))
    QApplication::restoreOverrideCursor();
  emit LibraryListed();
}

// Ends a run like listingEnded, but also switches both pages to their not connected state, where
// Reconnect can start a new run.
void TExplorerFrame::connectionFailed() {
  fMusicContent->SetBusy(false);
  fTemplatesContent->SetBusy(false);
  if (std::exchange(fListing, false))
    QApplication::restoreOverrideCursor();
  // Otherwise a click on the category that was being fetched would still be dropped as under way.
  fListingCategory = 0;
  for (TLibraryPage *page : {fMusic, fTemplates}) {
    page->SetState(TLibraryPage::eNotConnected);
    page->SetReconnectEnabled(true);
  }
  Tell(this, tr("Connection to the server failed- Please try to reconnect to the service!"),
       kServerCaption);
  // Sent after a failure too: the signal means that the run is over, not that the lists are
  // filled.
  emit LibraryListed();
}

// Searches the whole tree, however deep the category lies. The parent test matters for id 0,
// because the root has no data and would read as 0. Returns null if the id is not in the tree.
QTreeWidgetItem *TExplorerFrame::CategoryNode(int rCatId) const {
  QTreeWidget *tree = fMusicContent->Categories();
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->parent() && (*it)->data(0, kCategoryRole).toInt() == rCatId)
      return *it;
  return nullptr;
}

// Replaces the rows of the music page with one category's tracks. The request is answered later,
// so callers that need the rows wait for TracksListed.
void TExplorerFrame::ListCategory(QTreeWidgetItem *rNode) {
  if (!rNode || !rNode->parent())
    return;
  const int catid = rNode->data(0, kCategoryRole).toInt();
  if (catid == fListedCategory || catid == fListingCategory)
    return;
  // Set before setCurrentItem, which emits currentItemChanged and so enters this method again. The
  // inner call then sees the same id and returns, where otherwise the category would be requested
  // twice.
  fListingCategory = catid;
  fMusicContent->Categories()->setCurrentItem(rNode);
  fMusicContent->SetBusy(true);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  fMusicContent->ClearRows();
  // Downloads of the tracks dropped here go on. Their signals then find no entry and update only
  // the manager's row, until the category is listed again.
  fTracks.clear();
  const int run = fListRun;
  tVnCallC *call = fSignIn->Port().MusicList(fSignIn->auth(), catid, 0, 1000, this);
  // Undoes what was set before the request. Each path of both answers must call it once, since
  // every request has put its own wait cursor on the stack.
  auto ended = [this] {
    fListingCategory = 0;
    fMusicContent->SetBusy(false);
    QApplication::restoreOverrideCursor();
  };
  connect(call, &tVnCallC::Finished, this, [this, run, catid, ended](tVnCallC *rCall) {
    // The tree may have been rebuilt since the request, so the tracks are dropped, but the cursor
    // still has to be restored.
    if (run != fListRun) {
      ended();
      return;
    }
    for (const MusicType &track : rCall->Result<ListMusicResultType>().results)
      addTrack(track, catid);
    fMusicContent->ShowRows();
    // Entries, rows and fListedCategory are all in place before TracksListed goes out, because its
    // receivers look the tracks up at once.
    fListedCategory = catid;
    ended();
    emit TracksListed(catid);
  });
  connect(call, &tVnCallC::Failed, this, [this, run, catid, ended](tVnCallC *rCall) {
    fMusicContent->ShowRows();
    ended();
    if (run != fListRun)
      return;
    if (rCall->IsFault()) {
      Tell(this, rCall->Message(), kServerCaption);
    } else {
      Tell(this, tr("Connection to the server failed- Please try to reconnect to the service!"),
           kServerCaption);
      // The pages' Reconnect buttons show with the state.
      for (TLibraryPage *page : {fMusic, fTemplates}) {
        page->SetState(TLibraryPage::eNotConnected);
        page->SetReconnectEnabled(true);
      }
    }
    // Sent after a failure as well, so that a waiting showPreviewed gets its one call and lets go.
    emit TracksListed(catid);
  });
}

// Builds the row and its entry. The connections capture ids instead of a pointer to the entry,
// because the list can move its elements when it grows and is emptied by each new listing.
void TExplorerFrame::addTemplate(const TemplateType &rTemplate) {
  auto *row = new TFrameTEM;
  row->SetEntry(rTemplate.songname, rTemplate.artist, rTemplate.songlength, rTemplate.description);
  tTemplateX entry;
  entry.Key = NewEntryKey();
  entry.EntryFrame = row;
  entry.TemplateId = rTemplate.id;
  entry.Template = rTemplate;
  // TemplateProjectFile answers with the word "none" when there is no project file for the id.
  entry.Downloaded = TemplateProjectFile(rTemplate.id) != "none";
  fTemplatesContent->AddRow(row);
  const int id = rTemplate.id;
  const int musicId = rTemplate.musicid;
  // After a reconnect the row is new while its download may still be running. The row then shows
  // the running state and receives the next progress through templateEntry.
  if (tLibraryDownloadC *running = fTemplateDownloads->Find(musicId);
      running && running->IsRunning())
    row->StartDownload();
  else
    row->SetDownloaded(entry.Downloaded);
  fTemplateEntries.append(entry);
  connect(row, &TEntryRow::DownloadClicked, this, [this, id] { downloadTemplate(id); });
  connect(row, &TEntryRow::CancelClicked, this, [this, musicId] {
    if (tTemplateX *found = templateEntry(musicId)) {
      // The click only asks for the cancel. The row is put back when the download reports its end
      // to downloadEnded, which also clears this mark.
      found->CancelRequested = 1;
      if (tLibraryDownloadC *download = fTemplateDownloads->Find(musicId))
        download->Cancel();
    }
  });
  // The path is looked up at the click, so a project downloaded after the row was made is found.
  connect(row, &TEntryRow::MakeProjectClicked, this,
          [this, id] { emit OnOpenProject(TemplateProjectFile(id), 1); });
}

// Follows the pattern of addTemplate, except that a track uses one id for the entry, the download
// and the file.
void TExplorerFrame::addTrack(const MusicType &rTrack, int rCatId) {
  auto *row = new TFrame1;
  row->SetEntry(rTrack.songname, rTrack.artist, rTrack.songlength, rTrack.description);
  tGroupX entry;
  entry.Key = NewEntryKey();
  entry.EntryFrame = row;
  // Despite its name, this field holds the category's id and not a tree node. CategoryNode() turns
  // it into one.
  entry.CategoryNode = rCatId;
  entry.Track = rTrack;
  entry.Downloaded = TrackFile(rTrack.id).has_value();
  fMusicContent->AddRow(row);
  const int id = rTrack.id;
  if (tLibraryDownloadC *running = fTrackDownloads->Find(id); running && running->IsRunning())
    row->StartDownload();
  else
    row->SetDownloaded(entry.Downloaded);
  fTracks.append(entry);
  connect(row, &TEntryRow::TitleClicked, this, [this, id] {
    if (tGroupX *found = trackEntry(id))
      startPreview(found->Track, found->CategoryNode);
  });
  connect(row, &TEntryRow::DownloadClicked, this, [this, id] { downloadTrack(id); });
  connect(row, &TEntryRow::CancelClicked, this, [this, id] {
    if (tGroupX *found = trackEntry(id)) {
      found->CancelRequested = 1;
      if (tLibraryDownloadC *download = fTrackDownloads->Find(id))
        download->Cancel();
    }
  });
  connect(row, &TEntryRow::MakeProjectClicked, this, [this, id] {
    if (tGroupX *found = trackEntry(id))
      emit OnSelectMusicFile(TrackMusicPath(ProgramFolder(), found->Track.url), id);
  });
}

// The pointer is good only until fTracks changes, so look it up afresh in each handler and do not
// keep it. Null means that the track is not in the category now listed.
tGroupX *TExplorerFrame::trackEntry(int rId) {
  for (tGroupX &entry : fTracks)
    if (entry.Track.id == rId)
      return &entry;
  return nullptr;
}

// Searches by music id, which is what a template's download is known by, and not by TemplateId. If
// two templates share the same music, the first one is returned.
tTemplateX *TExplorerFrame::templateEntry(int rMusicId) {
  for (tTemplateX &entry : fTemplateEntries)
    if (entry.Template.musicid == rMusicId)
      return &entry;
  return nullptr;
}

// Downloads ---------------------------------------------------------------

void TExplorerFrame::downloadTrack(int rId) {
  tGroupX *entry = trackEntry(rId);
  // fDownloadsAllowed is cleared once the user has agreed to close, and no download may begin
  // after that.
  if (!entry || !fDownloadsAllowed)
    return;
  entry->EntryFrame->StartDownload();
  TDownloadManager *manager = fMusicContent->Manager();
  const QString key = QString::number(rId);
  // Removes the row left by an earlier successful download, which still has the id as its key. A
  // cancelled or failed row was given another key and stays as a record. Deleting null does
  // nothing.
  delete manager->Row(key);
  manager->AddRow(key, entry->Track.songname);
  manager->show();
  fMusicContent->ShowRow(entry->EntryFrame);
  // Started last, so that both rows exist when the first signal of the download arrives.
  fTrackDownloads->Start(tLibraryItemR::From(entry->Track));
}

// The click brings the template's id, but the manager's row and the download go by its music id,
// because their signals are matched by that.
void TExplorerFrame::downloadTemplate(int rId) {
  tTemplateX *entry = nullptr;
  for (tTemplateX &candidate : fTemplateEntries)
    if (candidate.TemplateId == rId)
      entry = &candidate;
  if (!entry || !fDownloadsAllowed)
    return;
  entry->EntryFrame->StartDownload();
  TDownloadManager *manager = fTemplatesContent->Manager();
  const QString key = QString::number(entry->Template.musicid);
  delete manager->Row(key);
  manager->AddRow(key, entry->Template.songname);
  manager->show();
  fTemplatesContent->ShowRow(entry->EntryFrame);
  fTemplateDownloads->Start(tLibraryItemR::From(entry->Template));
}

// Runs for each download that either list announces. The captured pointer tells the shared
// handlers which download is speaking, and its Item() tells them whether it is a track or a
// template.
void TExplorerFrame::watchDownload(tLibraryDownloadC *rDownload) {
  connect(rDownload, &tLibraryDownloadC::Progress, this,
          [this, rDownload](const tDownloadProgressR &rProgress) {
            downloadProgress(rDownload, rProgress);
          });
  connect(rDownload, &tLibraryDownloadC::Downloaded, this, [this](int rMusicId) {
    // Counted with the service; nobody waits for the answer.
    fSignIn->Port().RecordMusicStat(fSignIn->auth(), rMusicId, "dl", this);
  });
  connect(rDownload, &tLibraryDownloadC::Finished, this,
          [this, rDownload] { downloadEnded(rDownload, eSucceeded, {}); });
  connect(rDownload, &tLibraryDownloadC::Cancelled, this,
          [this, rDownload] { downloadEnded(rDownload, eCancelled, {}); });
  connect(rDownload, &tLibraryDownloadC::Failed, this,
          [this, rDownload](const QString &rReason, bool rRefused) {
            downloadEnded(rDownload, rRefused ? eArchiveRefused : eFailed, rReason);
          });
}

// Shows the same numbers in the manager's row and in the library's row, each with its own wording.
// Either row may be missing, for example when another category has been listed meanwhile.
void TExplorerFrame::downloadProgress(tLibraryDownloadC *rDownload,
                                      const tDownloadProgressR &rProgress) {
  const tLibraryItemR &item = rDownload->Item();
  const bool track = item.fKind == tLibraryKindE::eTrack;
  TLibraryContent *content = track ? fMusicContent : fTemplatesContent;
  if (TDownloadRow *row = content->Manager()->Row(QString::number(item.fMusicId)))
    row->ShowProgress(rProgress.fReceived, rProgress.fTotal, ManagerProgressText(rProgress));
  TEntryRow *entryRow = nullptr;
  if (track) {
    if (tGroupX *entry = trackEntry(item.fId))
      entryRow = entry->EntryFrame;
  } else if (tTemplateX *entry = templateEntry(item.fMusicId)) {
    entryRow = entry->EntryFrame;
  }
  if (entryRow)
    entryRow->ShowProgress(rProgress.fReceived, rProgress.fTotal, EntryProgressText(rProgress));
}

// The one place where a download from either list ends. It updates the entry first, then both
// rows, and for a failure asks the user whether to go on.
void TExplorerFrame::downloadEnded(tLibraryDownloadC *rDownload, int rOutcome,
                                   const QString &rReason) {
  // Copied, unlike in downloadProgress, because the item is needed after the message box and for
  // Remove and Start, and should not depend on rDownload by then.
  const tLibraryItemR item = rDownload->Item();
  const bool track = item.fKind == tLibraryKindE::eTrack;
  TLibraryContent *content = track ? fMusicContent : fTemplatesContent;
  tLibraryDownloadsC *downloads = track ? fTrackDownloads : fTemplateDownloads;
  TDownloadRow *row = content->Manager()->Row(QString::number(item.fMusicId));
  TEntryRow *entryRow = nullptr;
  quint8 *cancelRequested = nullptr;
  if (track) {
    if (tGroupX *entry = trackEntry(item.fId)) {
      entryRow = entry->EntryFrame;
      cancelRequested = &entry->CancelRequested;
      // Only success and cancel change the mark. A failure leaves it as it was, since a restart
      // may follow.
      if (rOutcome == eSucceeded)
        entry->Downloaded = true;
      else if (rOutcome == eCancelled)
        entry->Downloaded = false;
    }
  } else if (tTemplateX *entry = templateEntry(item.fMusicId)) {
    entryRow = entry->EntryFrame;
    cancelRequested = &entry->CancelRequested;
    if (rOutcome == eSucceeded)
      entry->Downloaded = 1;
    else if (rOutcome == eCancelled)
      entry->Downloaded = 0;
  }
  if (cancelRequested)
    *cancelRequested = 0;
  QString entryKey;
  if (track) {
    if (tGroupX *entry = trackEntry(item.fId))
      entryKey = entry->Key;
  } else if (tTemplateX *entry = templateEntry(item.fMusicId)) {
    entryKey = entry->Key;
  }
  // Gives the ended row the entry's key, which frees the id for the next attempt. If track 57 is
  // cancelled and downloaded again, the old row stays and a new one gets "57". Without a listed
  // entry there is no key to give, and the row keeps the id.
  auto rekey = [row, entryKey] {
    if (row && !entryKey.isEmpty())
      row->SetKey(entryKey);
  };
  switch (rOutcome) {
  case eSucceeded:
    if (entryRow)
      entryRow->EndDownload(true);
    // No rekey here: the finished row keeps the id, and downloadTrack or downloadTemplate replaces
    // it if the item is downloaded again.
    if (row)
      row->ShowFinished();
    break;
  case eCancelled:
    if (entryRow)
      entryRow->EndDownload(false);
    if (row)
      row->ShowCancelled();
    rekey();
    break;
  case eArchiveRefused:
    // The archive came whole but was refused: downloading it again gives
    // the same archive.
    downloads->Remove(item.fMusicId);
    if (entryRow)
      entryRow->EndDownload(false);
    if (row)
      row->ShowFailed();
    rekey();
    ui::tDialogServiceC::Ask(this, rReason, tMessageButtonsE::eOk, tMessageIconE::eError,
                             tr("Download Failed"));
    break;
  case eFailed: {
    const ui::tAnswerE answer = ui::tDialogServiceC::Ask(
        this,
        "Failed to complete Download -\r\nPlease check that you are connected to the Internet "
        "-\r\nWould you like to restart this download?",
        tMessageButtonsE::eYesNo, tMessageIconE::eError, tr("Download Failed"));
    // The flag is read after the answer, because closing may have been agreed to while the
    // question was open.
    if (answer == ui::tAnswerE::eYes && fDownloadsAllowed) {
      if (entryRow)
        entryRow->ShowRestart();
      if (row)
        row->ShowRestart();
      // Returns without a rekey, so the row keeps the id and the progress of the new attempt still
      // finds it.
      downloads->Start(item);
      return;
    }
    downloads->Remove(item.fMusicId);
    if (entryRow)
      entryRow->EndDownload(false);
    if (row)
      row->ShowFailed();
    rekey();
    break;
  }
  }
}

// Closing -----------------------------------------------------------------

bool TExplorerFrame::CanClose() {
  // The preview stops even if the user then decides to keep the window open.
  StopPreview();
  if (!fTrackDownloads->IsBusy() && !fTemplateDownloads->IsBusy())
    return true;
  const ui::tAnswerE answer = ui::tDialogServiceC::Ask(
      this,
      "You currently have files that are downloading - do you want to stop these downloads and "
      "close?",
      tMessageButtonsE::eYesNo, tMessageIconE::eInformation, tr("Music Files Downloading"));
  if (answer != ui::tAnswerE::eYes)
    return false;
  // Cleared before the downloads are stopped, so that none can be started or restarted from here
  // on.
  fDownloadsAllowed = false;
  // Each item's partial file goes with it; an unpacking under way is
  // finished first, so that nothing is left half listed.
  fTrackDownloads->StopAll();
  fTemplateDownloads->StopAll();
  return true;
}

// Preview -----------------------------------------------------------------

QAbstractButton *TExplorerFrame::previewButton() const {
  // fWizardMode is false while a wizard is attached and true otherwise: AttachWizard clears it and
  // DetachWizard sets it. A wizard without a play button falls back to the explorer's own.
  if (!fWizardMode && fWizard.fPlayButton)
    return fWizard.fPlayButton;
  return fMusicContent->PlayButton();
}

QProgressBar *TExplorerFrame::previewBar() const {
  if (!fWizardMode && fWizard.fProgressBar)
    return fWizard.fProgressBar;
  return fMusicContent->PreviewBar();
}

void TExplorerFrame::setPreviewStatus(const QString &rText) {
  fMusicContent->StatusText()->setText(rText);
}

// Replaces any running preview. The track is copied into fPreviewTrack, so the preview and its
// status text do not depend on the listed category. playClicked passes that same member back in to
// start over.
void TExplorerFrame::startPreview(const MusicType &rTrack, int rCatId) {
  fPreview.reset();
  fPreviewTrack = rTrack;
  fPreviewCategory = rCatId;
  fPreview = std::make_unique<tPreviewPlayerC>(QUrl(fPreviewTrack.previewUrl));
  connect(fPreview.get(), &tPreviewPlayerC::Progress, this, [this](int rPosition, int rLength) {
    // The bar is looked up at each report, because a wizard may be attached or detached between
    // two of them.
    QProgressBar *bar = previewBar();
    // A QProgressBar with the range 0 to 0 shows a busy animation, so an unknown length of 0
    // becomes 1.
    bar->setRange(0, std::max(1, rLength));
    bar->setValue(rPosition);
    setPreviewStatus("Playing:: " + fPreviewTrack.songname);
  });
  connect(fPreview.get(), &tPreviewPlayerC::Ended, this, [this] {
    previewButton()->setIcon(PlayIcon(this, false));
    previewBar()->setValue(0);
    setPreviewStatus("Stopped:: " + fPreviewTrack.songname);
  });
  connect(fPreview.get(), &tPreviewPlayerC::Failed, this, [this, player = fPreview.get()] {
    // Ignores a report from a player that has since been replaced or dropped, which must not end
    // the current preview.
    if (fPreview.get() != player)
      return;
    // Freed once its report is over.
    fPreview.release()->deleteLater();
    previewButton()->setIcon(PlayIcon(this, false));
    // The message comes last because events go on while it is open. fPreview is already empty
    // then, so a click on play starts a new player.
    Tell(this, "Failed to prepare preview-  please try your file again-",
         tr("Vantorel Notification"));
  });
  previewButton()->setEnabled(true);
  previewButton()->setIcon(PlayIcon(this, true));
  setPreviewStatus("Playing:: " + fPreviewTrack.songname);
  // Started after the signals are connected and the icon is set, so that a failure reported at
  // once still ends with the play icon.
  fPreview->Start();
}

// Serves both the explorer's button and the wizard's. With no player, or a failed one, it starts
// the remembered track from the beginning, and an id of 0 means that none has been chosen yet.
void TExplorerFrame::playClicked() {
  if (!fPreview || fPreview->State() == tPreviewPlayerC::eFailed) {
    if (fPreviewTrack.id)
      startPreview(fPreviewTrack, fPreviewCategory);
    return;
  }
  switch (fPreview->State()) {
  case tPreviewPlayerC::eStopped:
    fPreview->PlayAgain();
    previewButton()->setIcon(PlayIcon(this, true));
    break;
  case tPreviewPlayerC::ePaused:
    fPreview->Resume();
    previewButton()->setIcon(PlayIcon(this, true));
    setPreviewStatus("Playing:: " + fPreviewTrack.songname);
    break;
  case tPreviewPlayerC::ePlaying:
    fPreview->Pause();
    previewButton()->setIcon(PlayIcon(this, false));
    setPreviewStatus("Paused:: " + fPreviewTrack.songname);
    break;
  default:
    break;
  }
}

// Drops the player but keeps fPreviewTrack, so that the play button can start the same track again
// and the status text can still name it.
void TExplorerFrame::StopPreview() {
  if (!fPreview)
    return;
  fPreview.reset();
  previewButton()->setIcon(PlayIcon(this, false));
  previewBar()->setValue(0);
  setPreviewStatus("Stopped:: " + fPreviewTrack.songname);
}

// Scrolls to the track being previewed. If another category is on show, its own category is listed
// first and the scrolling waits for TracksListed.
void TExplorerFrame::showPreviewed() {
  if (!fPreviewTrack.id)
    return;
  const int id = fPreviewTrack.id;
  auto scroll = [this, id] {
    if (tGroupX *entry = trackEntry(id); entry && entry->EntryFrame)
      fMusicContent->ShowRow(entry->EntryFrame);
  };
  if (fPreviewCategory == fListedCategory) {
    scroll();
    return;
  }
  QTreeWidgetItem *node = CategoryNode(fPreviewCategory);
  if (!node)
    return;
  // A context object for a single use: deleting it cuts the connection after the first signal. If
  // no signal comes, it goes with the frame.
  auto *once = new QObject(this);
  connect(this, &TExplorerFrame::TracksListed, once, [once, scroll](int) {
    // Deleted later, because this handler is still running as a slot of that object.
    once->deleteLater();
    scroll();
  });
  // Called after connecting, so the signal cannot be missed. If the category is already being
  // fetched, the call returns at once and the answer under way sends the signal.
  ListCategory(node);
}

// The wizard's music page ------------------------------------------------

void TExplorerFrame::AttachWizard(const tWizardR &rWizard) {
  // Cuts the links to an earlier wizard first, so that no click is handled twice. Each widget of
  // the new one may be null and is then left out.
  DetachWizard();
  fWizard = rWizard;
  if (QTreeWidget *tree = fWizard.fCategories) {
    tree->clear();
    QTreeWidget *own = fMusicContent->Categories();
    // An item can belong to one tree only, so the wizard gets clones. A clone takes its children
    // and the stored catid with it, which listWizardCategory needs.
    for (int i = 0; i < own->topLevelItemCount(); ++i)
      tree->addTopLevelItem(own->topLevelItem(i)->clone());
    tree->expandAll();
    fWizardLinks << connect(tree, &QTreeWidget::itemClicked, this,
                            [this](QTreeWidgetItem *rNode) { listWizardCategory(rNode); });
  }
  if (QTreeWidget *list = fWizard.fTracks) {
    list->setColumnCount(3);
    // Without mouse tracking the list would not emit itemEntered as the pointer passes over the
    // rows, and the description would not follow it.
    list->setMouseTracking(true);
    fWizardLinks << connect(list, &QTreeWidget::currentItemChanged, this,
                            [this](QTreeWidgetItem *rItem) {
                              // The current item becomes null when listWizardCategory clears the
                              // list.
                              if (!rItem)
                                return;
                              const int at = rItem->data(0, Qt::UserRole).toInt();
                              if (at < 0 || at >= fWizardTracks.size())
                                return;
                              // Stopped before fPreviewTrack is overwritten, so that the
                              // "Stopped::" text names the track that was playing. The new track
                              // is only made ready here and plays when the button is clicked.
                              StopPreview();
                              fPreview.reset();
                              fPreviewTrack = fWizardTracks[at].Track;
                              fPreviewCategory = fWizardTracks[at].CategoryNode;
                              if (fWizard.fPlayButton)
                                fWizard.fPlayButton->setEnabled(true);
                              if (fWizard.fProgressBar)
                                fWizard.fProgressBar->setEnabled(true);
                            });
    fWizardLinks << connect(list, &QTreeWidget::itemEntered, this, [this](QTreeWidgetItem *rItem) {
      const int at = rItem->data(0, Qt::UserRole).toInt();
      if (fWizard.fDescription && at >= 0 && at < fWizardTracks.size())
        fWizard.fDescription->setText(fWizardTracks[at].Track.description);
    });
  }
  if (fWizard.fPlayButton)
    fWizardLinks << connect(fWizard.fPlayButton, &QAbstractButton::clicked, this,
                            &TExplorerFrame::playClicked);
  StopPreview();
  for (QAbstractButton *button :
       {static_cast<QAbstractButton *>(fMusicContent->PlayButton()), fWizard.fPlayButton})
    if (button)
      button->setIcon(PlayIcon(this, false));
  for (QProgressBar *bar : {fMusicContent->PreviewBar(), fWizard.fProgressBar})
    if (bar)
      bar->setValue(0);
  // Set last: from here on previewButton() and previewBar() return the wizard's widgets, after
  // both sets have been reset above.
  fWizardMode = false;
}

// Call it while the wizard's widgets still exist, because StopPreview resets its button and bar.
// That is also why fWizard is emptied only afterwards. Without a wizard attached, the explorer's
// own preview plays on.
void TExplorerFrame::DetachWizard() {
  for (const QMetaObject::Connection &link : fWizardLinks)
    disconnect(link);
  fWizardLinks.clear();
  if (!fWizardMode)
    StopPreview();
  fWizard = {};
  fWizardMode = true;
}

// Works like ListCategory, but fills the wizard's list and fWizardTracks, and leaves fTracks and
// the explorer's rows alone.
void TExplorerFrame::listWizardCategory(QTreeWidgetItem *rNode) {
  if (!rNode || !rNode->parent() || !fWizard.fTracks)
    return;
  const int catid = rNode->data(0, kCategoryRole).toInt();
  fWizard.fTracks->clear();
  fWizardTracks.clear();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  tVnCallC *call = fSignIn->Port().MusicList(fSignIn->auth(), catid, 0, 1000, this);
  connect(call, &tVnCallC::Finished, this, [this, catid](tVnCallC *rCall) {
    QApplication::restoreOverrideCursor();
    // DetachWizard empties fWizard, so an answer that comes after the wizard has gone ends here,
    // with the cursor already restored.
    if (!fWizard.fTracks)
      return;
    for (const MusicType &track : rCall->Result<ListMusicResultType>().results) {
      tGroupX entry;
      entry.Key = NewEntryKey();
      entry.CategoryNode = catid;
      entry.Track = track;
      entry.Downloaded = TrackFile(track.id).has_value();
      auto *item =
          new QTreeWidgetItem(fWizard.fTracks, {track.songname, track.artist, track.songlength});
      // The size before the append is the index the entry is about to get: 0 for the first track,
      // 1 for the second. The selection and hover handlers use it to find the entry.
      item->setData(0, Qt::UserRole, int(fWizardTracks.size()));
      fWizardTracks.append(entry);
    }
    emit TracksListed(catid);
  });
  connect(call, &tVnCallC::Failed, this, [this, catid](tVnCallC *rCall) {
    QApplication::restoreOverrideCursor();
    Tell(this,
         rCall->IsFault()
             ? rCall->Message()
             : tr("Connection to the server failed- Please try to reconnect to the service!"),
         kServerCaption);
    emit TracksListed(catid);
  });
}

// Blocks in the window's own event loop until the download ends, and returns true only if the
// track's file is there. rTrack must stay valid for that whole time, since the handlers refer to
// it.
bool TExplorerFrame::DownloadForWizard(const MusicType &rTrack) {
  StopPreview();
  if (TrackFile(rTrack.id))
    return true;
  TDownload window(rTrack.songname, this);
  // Points to a local window, so it has to be set back to null before this method returns.
  fWizardDownload = &window;
  // Stands outside fTrackDownloads, so watchDownload does not see it and the signals are connected
  // here by hand.
  tLibraryDownloadC download(tLibraryItemR::From(rTrack), ProgramFolder(), {}, {});
  connect(&download, &tLibraryDownloadC::Progress, &window,
          [&window](const tDownloadProgressR &rProgress) {
            window.ShowProgress(rProgress.fReceived, rProgress.fTotal,
                                WindowProgressText(rProgress));
          });
  connect(&download, &tLibraryDownloadC::Downloaded, this, [this](int rMusicId) {
    fSignIn->Port().RecordMusicStat(fSignIn->auth(), rMusicId, "dl", this);
  });
  connect(&download, &tLibraryDownloadC::Finished, &window, [this, &window, &rTrack] {
    // The same track may be listed in the explorer behind the wizard, and its row then has to show
    // it as downloaded too.
    if (tGroupX *entry = trackEntry(rTrack.id)) {
      entry->Downloaded = true;
      if (entry->EntryFrame)
        entry->EntryFrame->EndDownload(true);
    }
    window.Finish(true);
  });
  connect(&download, &tLibraryDownloadC::Failed, &window,
          [this, &window, &download](const QString &rReason, bool rRefused) {
            // A refusal is final, and the window closes after the message. Any other failure
            // offers a restart, which uses the same download object and keeps the window open.
            if (rRefused) {
              ui::tDialogServiceC::Ask(this, rReason, tMessageButtonsE::eOk, tMessageIconE::eError,
                                       tr("Download Error"));
              window.Finish(false);
              return;
            }
            const ui::tAnswerE answer = ui::tDialogServiceC::Ask(
                this,
                "Download failed to complete due to errors- Would you like to restart this "
                "download?",
                tMessageButtonsE::eYesNo, tMessageIconE::eError, tr("Download Error"));
            if (answer == ui::tAnswerE::eYes) {
              window.ShowRestart();
              download.Start();
            } else {
              window.Finish(false);
            }
          });
  connect(&download, &tLibraryDownloadC::Cancelled, &window, [&window] { window.Finish(false); });
  // Cancel takes a round trip: the window asks the download to stop, and only its Cancelled signal
  // closes the window.
  connect(&window, &TDownload::CancelRequested, &download, &tLibraryDownloadC::Cancel);
  download.Start();
  const bool succeeded = window.exec() == QDialog::Accepted;
  fWizardDownload = nullptr;
  // An accepted window is not enough: the file is looked up again, so the caller can rely on it
  // being found.
  return succeeded && TrackFile(rTrack.id).has_value();
}
