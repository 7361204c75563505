#include "Document.h"
#include "FileMessages.h"

#include "media/AudioDecoder.h"
#include "media/TrackFiles.h"
#include "project/Project.h"
#include "project/XmlText.h"
#include "project/history/RecoveryFile.h"
#include "project/history/RecoveryWriter.h"
#include "project/history/UndoHistory.h"
#include "project/paths/NativePaths.h"
#include "project/relink/KnownFiles.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <stdexcept>

namespace app {

namespace {
// Counts a scope in which the document rewrites the project itself.
class tQuietC {
public:
  // A count and not a flag, because scopes nest: Open calls New inside its own scope after a
  // failed load, and the count goes from 1 to 2 and back to 1, so Open is still quiet.
  explicit tQuietC(int &rCount) : fCount(rCount) { ++fCount; }
  ~tQuietC() { --fCount; }
  tQuietC(const tQuietC &) = delete;
  tQuietC &operator=(const tQuietC &) = delete;

private:
  int &fCount;
};

// The music file a project document names, resolved as the project
// resolves it; empty when it names none.
QString MusicFileOf(const QDomDocument &rDocument, const QString &rProjectPath) {
  const QDomElement content =
      rDocument.documentElement().firstChildElement(QStringLiteral("Content"));
  const QString text = XmlElementText(content.firstChildElement(QStringLiteral("MusicFile")));
  return text.isEmpty() ? text : NativeMakeAbsolute(NativeFolderOf(rProjectPath), text);
}

// The words after the last "\". " of a project-file message: Qt's reason.
QString TailOf(const QString &rMessage) {
  const qsizetype at = rMessage.lastIndexOf(QLatin1String("\". "));
  return at < 0 ? QString() : PlainSystemText(rMessage.mid(at + 3));
}

// A file that does not open: the message to show, and its reason alone for
// callers that say it in words of their own.
tOpenResultR Refused(tOpenE rResult, const QString &rPath, const QString &rReason) {
  return {rResult, CouldNotOpen(rPath, rReason), rReason};
}

// Why the recovery file rPath could not be written, in plain words, from
// what the writer reported.
QString RecoveryProblem(const QString &rPath, const QString &rReported) {
  return WriteProblem(rPath, TailOf(rReported));
}

void ClearUploadDetails(tProjectC &rProject) {
  rProject.fUploadDescription.clear();
  rProject.fUploadCategory.clear();
  rProject.fUploadMusicID = 0;
  rProject.fUploadPrivate = false;
  rProject.fUploadTags.clear();
  rProject.fUploadTitle.clear();
  rProject.fUploadVidID.clear();
}
} // namespace

tDocumentC::tDocumentC(const QString &rRecoveryFolder, QObject *rParent)
    : QObject(rParent), fOwnProject(std::make_unique<tProjectC>()), fProject(*fOwnProject),
      fHistory(std::make_unique<tUndoHistoryC>(fProject)),
      fRecoveryFile(std::make_unique<tRecoveryFileC>(rRecoveryFolder)),
      fProgramFolder(rRecoveryFolder) {
  fRecoveryWriter =
      std::make_unique<tRecoveryWriterC>(*fRecoveryFile, fProject, [this] { return IsChanged(); });
  connect(fHistory.get(), &tUndoHistoryC::OnHistoryChange, this, [this] { historyChanged(); });
  connect(fRecoveryWriter.get(), &tRecoveryWriterC::OnWriteFailed, this,
          [this](tRecoveryWriterC *, const QString &rMessage) {
            emit RecoveryFailed(this, RecoveryProblem(fRecoveryFile->Path(), rMessage));
          });
  connect(&fProject, &tProjectC::OnChange, this, [this] { projectChanged(); });
  // A photo that cannot be read leaves the project: not an edit to undo, but
  // the project now differs from its file.
  connect(&fProject, &tProjectC::OnPhotoFailed, this, [this] {
    if (fQuiet == 0)
      Amend();
  });
}

tDocumentC::~tDocumentC() {
  // The writer's worker holds the file; it ends first.
  fRecoveryWriter.reset();
  fRecoveryFile.reset();
  fHistory.reset();
}

bool tDocumentC::IsChanged() const {
  // A waiting step counts as a change before the history knows of it. SetRelative records no step,
  // so the path setting is compared with its saved value separately; switching it back makes the
  // document unchanged again.
  return fStepDue || !fHistory->IsUnchanged() || fProject.fRelativePaths != fSavedRelative;
}

bool tDocumentC::NeedsName() const {
  return fFileName.isEmpty() || fFromTemplate || !fPendingOpen.isEmpty();
}

bool tDocumentC::IsRelative() const {
  return fProject.fRelativePaths;
}

void tDocumentC::reset(bool rSaved) {
  // Timers already queued by Changed carry an older generation and will do nothing, so a step from
  // the old project cannot be recorded in the new one.
  ++fStepGeneration;
  fStepDue = false;
  fStepName.clear();
  // A drag cut short by this may still call EndGesture later, which then finds zero and returns.
  fGesture = 0;
  fSavedRelative = rSaved ? fProject.fRelativePaths : false;
  fHistory->Reset(rSaved);
  if (rSaved)
    fRecoveryWriter->Remove();
  else
    fRecoveryWriter->Changed();
}

void tDocumentC::New() {
  {
    tQuietC quiet(fQuiet);
    fProject.Clear();
    ClearUploadDetails(fProject);
  }
  fFileName.clear();
  fFromTemplate = false;
  fPendingOpen.clear();
  fPendingDefaults.clear();
  reset(true);
  emit StateChanged(this);
}

tOpenResultR tDocumentC::Open(const QString &rPath, bool rFromTemplate,
                              const std::function<void()> &rBeforeReplace,
                              const tRelinkF &rRelink) {
  // Everything that can refuse the file is checked before the project is
  // touched: a file that does not open leaves the work as it was.
  QFile file(rPath);
  if (!file.open(QIODevice::ReadOnly))
    return Refused(tOpenE::eFailed, rPath, ReadProblem(rPath, PlainSystemText(file.errorString())));
  const QByteArray bytes = file.readAll();
  file.close();
  QDomDocument document;
  if (const QString error = XmlParseDocument(bytes, document); !error.isEmpty())
    return Refused(tOpenE::eFailed, rPath, DamagedReason(error));
  if (document.documentElement().tagName() != QLatin1String("CorvestaProject"))
    return Refused(tOpenE::eFailed, rPath, QStringLiteral("it is not a Vantorel project"));
  // Moved files are found again before anything is dropped.
  QHash<QString, QString> moves;
  if (rRelink)
    if (const QList<tMissingFileR> missing = MissingFilesOf(document, rPath); !missing.isEmpty()) {
      moves = rRelink(missing);
      AddCompanions(moves, MusicFileOf(document, rPath), CompanionsOf(document, rPath));
    }
  if (QString music = MusicFileOf(document, rPath); !music.isEmpty()) {
    music = moves.value(music, music);
    const QString shown = QDir::toNativeSeparators(music);
    if (!QFileInfo(music).isFile())
      return Refused(tOpenE::eGaveUp, rPath,
                     QStringLiteral("its music %1 cannot be found").arg(shown));
    if (const QString problem = MusicOpenProblem(music); !problem.isEmpty())
      return Refused(tOpenE::eGaveUp, rPath,
                     QStringLiteral("its music %1 cannot be read (%2)").arg(shown, problem));
  }

  if (rBeforeReplace)
    rBeforeReplace();
  fPendingOpen.clear();
  {
    tQuietC quiet(fQuiet);
    fProject.Clear();
    ClearUploadDetails(fProject);
    try {
      fProject.fFileName = rPath;
      // The photos that moved are asked for where they are now.
      if (!moves.isEmpty())
        fProject.HoldPhotoRequests();
      fProject.LoadFromBytes(bytes, NativeFolderOf(rPath));
    } catch (const std::exception &rError) {
      // Checked above; only a fault the check does not know of comes here.
      fProject.ReleasePhotoRequests();
      New();
      return Refused(tOpenE::eFailed, rPath, DamagedReason(QString::fromUtf8(rError.what())));
    }
  }
  fFileName = rPath;
  fFromTemplate = rFromTemplate;
  fPendingDefaults.clear();
  reset(true);
  if (!moves.isEmpty()) {
    Apply(QStringLiteral("Relink Files"),
          [&moves](tProjectC &rProject) { ApplyMoves(rProject, moves); });
    fProject.ReleasePhotoRequests();
  }
  // What is here now tells namesakes apart should the files move later.
  tKnownFilesC(fProgramFolder).Remember(FilesOf(fProject));
  emit StateChanged(this);
  return {};
}

tOpenResultR tDocumentC::Recover(const QString &rRecoveryPath, const QString &rOriginalFileName,
                                 bool rRelativePaths) {
  tOpenResultR result = Open(rRecoveryPath);
  if (!result.Opened()) {
    // The person knows the project, not the recovery file's own name.
    const QString project = rOriginalFileName.isEmpty() ? QStringLiteral("the new project")
                                                        : ShownName(rOriginalFileName);
    result.fMessage = QStringLiteral("The unsaved changes of %1 could not be restored: %2.")
                          .arg(project, result.fReason);
    return result;
  }
  fFileName = rOriginalFileName;
  fProject.fFileName = rOriginalFileName;
  fProject.fRelativePaths = rRelativePaths;
  fFromTemplate = false;
  // Not saved: the work differs from the file it names, and is on disk at
  // once under this editor's own recovery file.
  reset(false);
  try {
    fRecoveryFile->Write(fProject);
  } catch (const std::exception &rError) {
    emit RecoveryFailed(this,
                        RecoveryProblem(fRecoveryFile->Path(), QString::fromUtf8(rError.what())));
  }
  emit StateChanged(this);
  return result;
}

void tDocumentC::SaveTo(const QString &rPath) {
  TakeStep();
  try {
    fProject.SaveToFile(rPath);
  } catch (const std::exception &rError) {
    const QString reason = WriteProblem(rPath, TailOf(QString::fromUtf8(rError.what())));
    throw std::runtime_error(CouldNotSave(rPath, reason).toStdString());
  }
  fFileName = rPath;
  // The recovery file names the project by it.
  fProject.fFileName = rPath;
  fFromTemplate = false;
  fPendingOpen.clear();
  fSavedRelative = fProject.fRelativePaths;
  fHistory->SetSaved();
  fRecoveryWriter->Remove();
  emit StateChanged(this);
}

void tDocumentC::SetMusic(const QString &rPath, int rID) {
  {
    tQuietC quiet(fQuiet);
    fProject.fMusicFile = rPath;
    fProject.fMusicID = rID;
    FindTrackFiles(rPath, fProject);
  }
  fFileName.clear();
  fProject.fFileName.clear();
  fFromTemplate = false;
  fPendingOpen.clear();
  // Comes after the new music is in place, so the fresh history starts from it.
  reset(false);
  emit StateChanged(this);
}

void tDocumentC::SetPendingOpen(const QString &rPath) {
  fPendingOpen = rPath;
  emit StateChanged(this);
}

QString tDocumentC::TakePendingOpen() {
  // The wish is emptied before the signal, so a listener asking NeedsName gets the new answer.
  const QString path = std::exchange(fPendingOpen, QString());
  emit StateChanged(this);
  return path;
}

void tDocumentC::Apply(const QString &rName, const std::function<void(tProjectC &)> &rEdit) {
  // A step a control's change is still waiting for is its own.
  TakeStep();
  {
    tQuietC quiet(fQuiet);
    rEdit(fProject);
  }
  // Inside a gesture the step is only named and left due; the outermost EndGesture records it.
  if (fGesture > 0) {
    fStepName = rName;
    fStepDue = true;
    emit StateChanged(this);
    return;
  }
  // StateChanged is sent here only when Record returns false; otherwise it is left to the
  // history's own change signal.
  if (!fHistory->Record(rName))
    emit StateChanged(this);
  fRecoveryWriter->Changed();
}

void tDocumentC::NameNextStep(const QString &rName) {
  fStepName = rName;
}

void tDocumentC::projectChanged() {
  if (fQuiet > 0)
    return;
  Changed();
}

void tDocumentC::Changed() {
  if (fQuiet > 0)
    return;
  fRecoveryWriter->Changed();
  const bool wasDue = fStepDue;
  fStepDue = true;
  if (!wasDue)
    emit StateChanged(this);
  if (fGesture > 0)
    return;
  // Several changes in one action merge here. Three of them might draw generations 5, 6 and 7 and
  // queue three timers; when these fire, only the one holding 7 matches and takes the step. The
  // zero delay lets the current event handler finish first.
  const quint64 generation = ++fStepGeneration;
  QTimer::singleShot(0, this, [this, generation] {
    if (generation == fStepGeneration)
      TakeStep();
  });
}

void tDocumentC::BeginGesture() {
  ++fGesture;
}

void tDocumentC::EndGesture() {
  if (fGesture == 0)
    return;
  // Gestures may nest, and only the outermost end takes the step.
  if (--fGesture == 0)
    TakeStep();
}

void tDocumentC::TakeStep() {
  if (!fStepDue)
    return;
  // Makes a timer still queued for this step find a newer generation and do nothing.
  ++fStepGeneration;
  fStepDue = false;
  const QString name = fStepName.isEmpty() ? QStringLiteral("Edit") : fStepName;
  fStepName.clear();
  if (!fHistory->Record(name))
    emit StateChanged(this); // nothing changed after all: the title says so
}

void tDocumentC::Amend() {
  fHistory->Amend();
  fRecoveryWriter->Changed();
}

void tDocumentC::AmendSaved() {
  // The state as loaded, settled by the views, is the saved one only when
  // it was before.
  if (IsChanged())
    Amend();
  else
    fHistory->SetSaved();
}

void tDocumentC::Settle(const std::function<void()> &rViews) {
  {
    tQuietC quiet(fQuiet);
    rViews();
  }
  AmendSaved();
}

void tDocumentC::SetRelative(bool rRelative) {
  if (fProject.fRelativePaths == rRelative)
    return;
  fProject.fRelativePaths = rRelative;
  fRecoveryWriter->Changed();
  emit StateChanged(this);
}

bool tDocumentC::CanUndo() const {
  return fHistory->CanUndo() || fStepDue;
}

bool tDocumentC::CanRedo() const {
  // While a step waits, redo is not offered, since Redo would first record that step on top of the
  // history.
  return fHistory->CanRedo() && !fStepDue;
}

QString tDocumentC::UndoText() const {
  // Uses the same fallback name as TakeStep, so the text does not change once the step is
  // recorded.
  if (fStepDue)
    return fStepName.isEmpty() ? QStringLiteral("Edit") : fStepName;
  return fHistory->UndoText();
}

QString tDocumentC::RedoText() const {
  return fHistory->RedoText();
}

void tDocumentC::Undo() {
  // A step still waiting is taken first, so that it is the one undone.
  TakeStep();
  {
    tQuietC quiet(fQuiet);
    fHistory->Undo();
  }
  restored();
}

void tDocumentC::Redo() {
  TakeStep();
  {
    tQuietC quiet(fQuiet);
    fHistory->Redo();
  }
  restored();
}

void tDocumentC::restored() {
  // The restore's own notifications found nothing new to record.
  ++fStepGeneration;
  fStepDue = false;
  fStepName.clear();
  fRecoveryWriter->Changed();
  {
    // The views' copies of the range follow; that is no edit.
    tQuietC quiet(fQuiet);
    // The quiet scope covers listeners that run during the emit; one connected through a queue
    // would run after it has ended, and its changes would count as edits.
    emit Restored(this);
  }
  emit StateChanged(this);
}

void tDocumentC::historyChanged() {
  emit StateChanged(this);
}

void tDocumentC::AddPendingDefaults(int rEventId) {
  if (!fPendingDefaults.contains(rEventId))
    fPendingDefaults.append(rEventId);
}

bool tDocumentC::ApplyPendingDefaults(const std::function<void(tEventC &)> &rApply) {
  bool applied = false;
  // Runs backwards because entries are removed on the way: with ids 4, 7 and 9, removing index 1
  // shifts only 9, which has been handled already.
  for (qsizetype i = fPendingDefaults.size() - 1; i >= 0; --i) {
    tEventC *event = nullptr;
    bool loaded = false;
    {
      // The lookup and the loaded flag are read under one lock, so both describe the same moment.
      fProject.Lock();
      event = fProject.FindEvent(fPendingDefaults[i]);
      loaded = event && event->fLoaded;
      fProject.Unlock();
    }
    if (!event) {
      fPendingDefaults.removeAt(i); // removed, or its photo failed
      continue;
    }
    // Still loading: the id stays in the list for a later call.
    if (!loaded)
      continue;
    {
      tQuietC quiet(fQuiet);
      rApply(*event);
    }
    fPendingDefaults.removeAt(i);
    applied = true;
  }
  // The defaults belong to the drop's step.
  if (applied)
    Amend();
  return applied;
}

void tDocumentC::DiscardRecovery() {
  fRecoveryWriter->Remove();
}

} // namespace app
