/*
 * Runs one share as a chain of callbacks: sign-in, details, rendering by the receiver of Ready,
 * the post, the HTTP upload, two confirming calls and the clean-up. Execute must come first, since
 * it stores the sign-in that the later steps use. Replace decides whether those steps work from
 * History or from fDetails, and PostResult carries the upload address and video id from the post
 * to the upload. The operation's end is reported through finish, which lets only the first result
 * out.
 */
#include "TUploadMX.h"

#include "online/SignIn.h"
#include "online/VnConnectCall.h"
#include "project/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMetaMethod>

namespace {
// "%.2n": two decimals with thousands separators.
QString N2(double rValue) {
  // The locale is fixed so that the text does not vary with the machine's settings: 1234.5 gives
  // "1,234.50".
  return QLocale(QLocale::English, QLocale::UnitedStates).toString(rValue, 'f', 2);
}

// The top-level categories' names, in the service's order.
QStringList Names(const CategoryMapArrayType &rCategories) {
  // No entry is skipped, because a name's position here is later sent to the service as the
  // category.
  QStringList names;
  for (const CategoryMapType &category : rCategories)
    names << category.name;
  return names;
}
} // namespace

TUploadMX::TUploadMX(IUploadHostC &rHost, IMessageBox *rBox, QObject *rParent)
    : QObject(rParent), LocalFile(QDir(ProgramFolder()).filePath("upload.wmv")), fHost(rHost),
      fBox(rBox) {}

TUploadMX::~TUploadMX() {
  if (fUploader) {
    // Disconnected first, so that no signal of the upload reaches this object while it is being
    // destroyed.
    fUploader->disconnect(this);
    delete fUploader;
  }
}

IMessageBox &TUploadMX::box() const {
  // Without a box of its own, the manager looks up the current one each time it asks.
  return fBox ? *fBox : CurrentMessageBox();
}

void TUploadMX::finish(int rResult, const QString &rError) {
  // Nothing resets the flag, so one manager reports the end of one operation.
  if (fFinished)
    return;
  fFinished = true;
  emit Finished(rResult, rError);
}

void TUploadMX::call(tVnCallC *rCall, std::function<void(tVnCallC *)> rDone,
                     std::function<void(const QString &)> rFault) {
  connect(rCall, &tVnCallC::Finished, this, [rDone](tVnCallC *rReply) { rDone(rReply); });
  connect(rCall, &tVnCallC::Failed, this, [this, rFault](tVnCallC *rReply) {
    // Only a fault reply with a handler lets the operation go on; everything else ends it with kOk
    // and the message as the error text.
    if (rReply->IsFault() && rFault)
      rFault(rReply->Message());
    else
      finish(kOk, rReply->Message());
  });
}

void TUploadMX::Execute(tSignInC &rExplorer) {
  fExplorer = &rExplorer;
  // The host may answer after the manager is gone, so guard is tested before any member is
  // touched.
  fHost.EnsureUploadSignIn(rExplorer, [this, guard = QPointer<TUploadMX>(this)](bool rSuccess) {
    if (!guard)
      return;
    if (fExplorer)
      LastError = fExplorer->LastError();
    if (!rSuccess) {
      finish(kFail);
      return;
    }
    UploadDetails([this](bool rDetails) {
      if (!rDetails) {
        finish(kFail);
        return;
      }
      // Without a receiver nobody would render the file, so the operation ends here with kOk.
      if (isSignalConnected(QMetaMethod::fromSignal(&TUploadMX::Ready)))
        emit Ready();
      else
        finish(kOk);
    });
  });
}

void TUploadMX::UploadDetails(std::function<void(bool rSuccess)> rDone) {
  if (!fExplorer) {
    rDone(false);
    return;
  }
  tVnCallC *list = fExplorer->Port().CategoryList(fExplorer->auth(), "video", this);
  // A transport failure is no failure of this step: it ends the operation
  // as an error, and the "Finished" of call() says so.
  call(
      list,
      [this, rDone](tVnCallC *rReply) {
        const auto categories = rReply->Result<CategoryMapArrayType>();
        const QStringList names = Names(categories);
        Replace = false;
        if (!History.VidId.isEmpty() &&
            box().Ask("Overwrite Upload", "Do you want to overwrite your previous upload?",
                      tMessageIconE::eQuestion,
                      tMessageButtonsE::eYesNo) == tMessageAnswerE::eYes) {
          Replace = true;
          // The old category is looked up by name in the current list. With names A, B, C, "B"
          // gives 1; a name no longer there gives -1, which max turns into 0, the first category.
          CategoryIndex = std::max<int>(0, int(names.lastIndexOf(History.Category)));
          rDone(true);
          return;
        }
        fHost.AskDetails(names, [this, rDone, guard = QPointer<TUploadMX>(this)](
                                    std::optional<tUploadDetailsR> rDetails) {
          if (!guard)
            return;
          // After "Cancel" fDetails is empty, so rDone gets false and Execute ends with kFail.
          fDetails = std::move(rDetails);
          rDone(fDetails.has_value());
        });
      },
      [this, rDone](const QString &) {
        // Every fault reply to the category list is presented as a login problem; the reply's own
        // text is not shown.
        box().Ask("Please Check Login - ",
                  "Please check your login - and retry entering your Username/Password!",
                  tMessageIconE::eWarning, tMessageButtonsE::eOk);
        rDone(false);
      });
}

void TUploadMX::OnRenderProgress(qint64 rTotal, qint64 rPosition) {
  emit Progress(0, rTotal, rPosition, "Rendering::");
}

void TUploadMX::RenderFailed(const QString &rError) {
  finish(kOk, rError);
}

void TUploadMX::PostAndUpload() {
  if (!fExplorer) {
    finish(kOk, "the sign-in ended before the video could be posted");
    return;
  }
  PostVideoType details;
  int statMusic = MusicId;
  if (Replace) {
    details = History.Video;
    // The count goes to the music of the earlier video, not to the current MusicId.
    statMusic = History.Video.musicId;
    details.categories = {CategoryIndex};
  } else {
    const tUploadDetailsR chosen = fDetails.value_or(tUploadDetailsR{});
    details.title = chosen.fTitle;
    details.description = chosen.fDescription;
    details.tags = chosen.fTags;
    details.privateFlag = chosen.fPrivate;
    details.musicId = MusicId;
    // The service takes the category's position in its list, not its id.
    details.categories = {chosen.fCategoryIndex};
  }
  // The video is posted only after this count succeeds. No fault handler is given, so a fault ends
  // the operation here, before anything is posted.
  call(fExplorer->Port().RecordMusicStat(fExplorer->auth(), statMusic, "rendered", this),
       [this, details](tVnCallC *) { post(details); });
}

void TUploadMX::post(const PostVideoType &rDetails) {
  // The renderer wrote the explorer's upload path.
  const QString vidid = Replace ? History.VidId : QString();
  // A replacement passes the stored video id, a new video an empty one.
  tVnCallC *posting = fExplorer->Port().PostVideo(fExplorer->auth(), rDetails, vidid, this);
  const auto refused = [this](const QString &rMessage) {
    fDetails.reset();
    box().Ask("Vantorel Server Notification", rMessage, tMessageIconE::eWarning,
              tMessageButtonsE::eOk);
    emit ServerError();
    // The rendered file stays: the next rendering replaces it.
    finish(kOk);
  };
  // Connected directly instead of through call, so that faults and transport failures are treated
  // alike: both are shown to the person, and the operation ends without an error text.
  connect(posting, &tVnCallC::Failed, this,
          [refused](tVnCallC *rReply) { refused(rReply->Message()); });
  connect(posting, &tVnCallC::Finished, this, [this](tVnCallC *rReply) {
    PostResult = rReply->Result<PostVideoResultType>();
    fUploader = new TUploadPut(LocalFile, QUrl(PostResult.url), fExplorer->Port().Limits(), this);
    connect(fUploader, &TUploadPut::BlockSent, this, &TUploadMX::OnUploadProgress);
    connect(fUploader, &TUploadPut::Done, this, &TUploadMX::uploaded);
    fUploader->Start();
  });
}

void TUploadMX::Stop() {
  // Acts only while an upload object exists; rendering and service calls are not interrupted. The
  // upload answers with eStopped, which brings control to uploaded.
  if (fUploader)
    fUploader->Stop();
}

void TUploadMX::uploaded(tUploadStatusE rStatus) {
  switch (rStatus) {
  case tUploadStatusE::eSuccess:
    History.Succeeded = true;
    // The ids and the music id must be stored before confirmed runs, because its calls read them.
    History.VidId = PostResult.vidid;
    VidId = PostResult.vidid;
    // A replacement was posted with the stored details, so the record already holds them.
    if (!Replace) {
      const tUploadDetailsR chosen = fDetails.value_or(tUploadDetailsR{});
      History.Video.title = chosen.fTitle;
      History.Video.description = chosen.fDescription;
      History.Video.tags = chosen.fTags;
      History.Video.privateFlag = chosen.fPrivate;
      History.Video.musicId = MusicId;
      History.Category = chosen.fCategoryName;
    }
    confirmed();
    return;
  case tUploadStatusE::eFailed:
  case tUploadStatusE::eFinishedWithErrors:
    History.Succeeded = false;
    // The person sees the errors here; the operation then ends through cleanUp with kOk and no
    // error text.
    box().Ask("Error", fUploader ? fUploader->Errors().join('\n') : QString(),
              tMessageIconE::eError, tMessageButtonsE::eOk);
    break;
  case tUploadStatusE::eStopped:
    box().Ask("Message", "Process stopped", tMessageIconE::eInformation, tMessageButtonsE::eOk);
    break;
  }
  cleanUp();
}

void TUploadMX::confirmed() {
  if (!fExplorer) {
    finish(kOk, "the sign-in ended before the upload was confirmed");
    return;
  }
  // A replacement's confirmations may be refused without harm; a new
  // video's may not.
  using tFaultF = std::function<void(const QString &)>;
  const QString auth = fExplorer->auth();
  const auto recordStat = [this, auth] {
    // Checked again because the sign-in can end while the FinishPostVideo call is under way.
    if (!fExplorer) {
      finish(kOk, "the sign-in ended before the upload was confirmed");
      return;
    }
    call(
        fExplorer->Port().RecordMusicStat(auth, History.Video.musicId, "uploaded", this),
        [this](tVnCallC *) { cleanUp(); },
        Replace ? tFaultF([this](const QString &) { cleanUp(); }) : tFaultF());
  };
  // The two confirmations run one after the other: the "uploaded" count is sent only once this
  // call has been answered.
  call(
      fExplorer->Port().FinishPostVideo(auth, VidId, this),
      [recordStat](tVnCallC *) { recordStat(); },
      Replace ? tFaultF([recordStat](const QString &) { recordStat(); }) : tFaultF());
}

void TUploadMX::cleanUp() {
  fDetails.reset();
  if (fUploader) {
    // Stop emits Done if the upload has not ended yet; disconnecting first keeps that from
    // entering uploaded again.
    fUploader->disconnect(this);
    fUploader->Stop();
    // Deleted later because cleanUp can be running inside the upload's own Done signal.
    fUploader->deleteLater();
    fUploader = nullptr;
  }
  if (QFile::exists(LocalFile))
    QFile::remove(LocalFile);
  finish(kOk);
}

void TUploadMX::OnUploadProgress(qint64 rSent, qint64 rSize, double rSpeed, double rElapsed) {
  emit Progress(1, rSize, rSent, UploadProgressText(rSent, rSize, rSpeed, rElapsed));
}

QString TUploadMX::UploadProgressText(qint64 rSent, qint64 rSize, double rSpeed, double rElapsed) {
  // With 524288 of 1048576 bytes sent at 262144 bytes per second, 2 seconds remain, shown as "0.03
  // min". An unknown size or a speed of zero gives 0 instead of a division by zero.
  const double remaining = rSize > 0 && rSpeed > 0 ? (rSize - rSent) / rSpeed : 0.0;
  return "Uploading: " + QString("%1 of %2 Kb proceed, speed %3 Kb/sec, elapsed %4 min, remains "
                                 "%5 min")
                             .arg(N2(rSent / 1024.0), N2(rSize / 1024.0), N2(rSpeed / 1024.0),
                                  N2(rElapsed / 60.0), N2(remaining / 60.0));
}
