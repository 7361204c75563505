// vantorel-cli share PROJECT.cpf --title T --category NAME [--description D]
//   [--tags T] [--private] [--replace]: the editor's Share without a window.
// The same manager signs in, settles the details (from the arguments, or
// the project's last upload with --replace), has the project rendered with
// the upload profile, posts and sends it, and the record of the upload is
// written back into the project file.

#include "Commands.h"
#include "OnlineSupport.h"
#include "ProjectLoading.h"

#include "online/SignIn.h"
#include "online/upload/TUploadMX.h"
#include "online/upload/VideoPage.h"
#include "output/Encoder.h"
#include "output/VideoProfile.h"
#include "project/Project.h"
#include "render/content/Content.h"
#include "render/content/ContentMediaProvider.h"
#include "render/content/Overlays.h"
#include "render/kinds/RegisterKinds.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

namespace {

const char *const cUsage =
    "Usage: vantorel-cli share PROJECT.cpf --title T --category NAME [--description D]\n"
    "         [--tags T] [--private] [--replace] [--user USER] [--endpoint URL]\n"
    "Renders the project with the upload profile into upload.wmv in the program's\n"
    "folder, posts and uploads it, and writes the upload's record into the project.\n"
    "  --category  the name of a video category (\"online categories video\")\n"
    "  --replace   replace the project's last upload, with its stored details\n"
    "              (a project never uploaded is uploaded as new)\n"
    "Prints {\"vidid\", \"replaced\", \"bytes\", \"category_index\", \"page\"} (\"page\":\n"
    "the address of the video's web page).\n";

// The person at the command line: the arguments answer the dialog and the
// question; messages are kept for the end.
class tArgumentsHostC final : public IUploadHostC, public IMessageBox {
public:
  // These fields are filled in before the manager starts, since its questions are answered from
  // them without waiting for input.
  QString fUser, fPassword;
  tUploadDetailsR fDetails;
  bool fReplace = false;
  // Collects the reasons for a failure in the order they come up; they are printed only if the
  // manager reports no error text of its own.
  QStringList fMessages;
  int fChosenIndex = 0; // the position the dialog's answer names

  void EnsureUploadSignIn(tSignInC &rSignIn, std::function<void(bool)> rDone) override {
    // The answer may come after this method has returned, so rDone is captured by copy, while the
    // host and rSignIn are captured by reference and must still exist then.
    rSignIn.CheckAccount(false, fUser, fPassword, &rSignIn,
                         [this, &rSignIn, rDone](tAccountCheckE rCheck) {
                           if (rCheck == ePending)
                             fMessages << "the account's e-mail address is not verified yet";
                           else if (rCheck != eVerifiedAccount)
                             fMessages << "cannot sign in: " + rSignIn.LastError();
                           // Only a verified account counts as signed in; a pending one is refused
                           // like a wrong password, but with its own message.
                           rDone(rCheck == eVerifiedAccount);
                         });
  }
  void AskDetails(const QStringList &rCategories,
                  std::function<void(std::optional<tUploadDetailsR>)> rDone) override {
    // The name must match exactly, letter case included. If "Music, Travel" is offered, "Travel"
    // gives 1, while "travel" gives -1 and ends in the message that lists the choices.
    const int index = int(rCategories.indexOf(fDetails.fCategoryName));
    if (index < 0) {
      fMessages << QString("no video category \"%1\" (offered: %2)")
                       .arg(fDetails.fCategoryName, rCategories.join(", "));
      // An empty answer takes the place of a cancelled dialog; rDone is called on this path as
      // well, so the manager is not left waiting.
      rDone(std::nullopt);
      return;
    }
    // The position is set in a copy, which leaves the details from the command line as they were
    // given.
    tUploadDetailsR details = fDetails;
    details.fCategoryIndex = index;
    fChosenIndex = index;
    rDone(details);
  }
  void ShowMessage(const QString &rText) override { fMessages << rText; }
  tMessageAnswerE Ask(const QString &rCaption, const QString &rText, tMessageIconE,
                      tMessageButtonsE rButtons) override {
    // Every yes/no question gets the same answer, whatever its text: yes with --replace, otherwise
    // no. Other questions are kept as messages and answered with OK.
    if (rButtons == tMessageButtonsE::eYesNo)
      return fReplace ? tMessageAnswerE::eYes : tMessageAnswerE::eNo;
    fMessages << rCaption + ": " + rText;
    return tMessageAnswerE::eOk;
  }
};

// The project's upload video, the way the editor's Share renders it.
void RenderUploadVideo(const QString &rProject, const QString &rFile, TUploadMX &rManager) {
  // The project is read from its file again for rendering, apart from the object in which RunShare
  // keeps the upload record.
  tLoadedProjectC loaded(rProject, "share", false);
  const std::unique_ptr<tContentC> content = loaded.BuildContent(0, false, 0, 0);
  // Stops before an encoder is set up when there are no samples to write.
  if (content->SampleCount() <= 0)
    throw std::runtime_error("the project's range holds no sound");
  // The provider is built on *content, so content is declared first: locals are destroyed in
  // reverse order, and it goes after the encoder and the provider.
  auto provider = std::make_shared<tContentMediaProviderC>(
      *content, OverlayImage(content->Width(), content->Height()));
  tEncoderC encoder(eProfileUpload);
  encoder.fFileName = rFile;
  encoder.fProvider = provider;
  // Each step is passed to the manager as well as to the command line. A total of 0 counts as
  // finished, 1.0, which also avoids the division.
  encoder.OnProgress = [&rManager](tEncoderC *, int, int rTotal, int rPosition) {
    rManager.OnRenderProgress(rTotal, rPosition);
    ReportProgress("Making movie", rTotal > 0 ? double(rPosition) / rTotal : 1.0);
  };
  // A return from Encode without an exception is not taken as success: the completion callback
  // must have run and the file must exist.
  bool completed = false;
  encoder.OnComplete = [&completed](tEncoderC *) { completed = true; };
  try {
    encoder.Encode();
  } catch (...) {
    FinishProgress();
    throw;
  }
  FinishProgress();
  if (!completed || !QFileInfo(rFile).isFile())
    throw std::runtime_error(QString("\"%1\" was not written").arg(rFile).toStdString());
}

} // namespace

// Loads the project's upload record into a manager, lets it run inside an event loop and writes
// the record back once the upload has succeeded. The manager sets the pace: it asks the host for
// the account and the details, signals Ready when the video is to be rendered, and signals
// Finished at the end. A failure before the final save leaves the project file as it was.
int RunShare(const QStringList &rArgs) {
  tOnlineArgsC args("share", cUsage, true);
  args.fParser.addOption({"title", "title", "T"});
  args.fParser.addOption({"category", "category name", "NAME"});
  args.fParser.addOption({"description", "description", "D"});
  args.fParser.addOption({"tags", "tags", "T"});
  args.fParser.addOption({"private", "private"});
  args.fParser.addOption({"replace", "replace the last upload"});
  int exit = 0;
  if (!args.Parse(rArgs, exit))
    return exit;
  const QStringList positional = args.fParser.positionalArguments();
  if (positional.size() != 1 || args.fParser.value("title").isEmpty() ||
      args.fParser.value("category").isEmpty())
    return FailWith("usage: vantorel-cli share PROJECT.cpf --title T --category NAME [options]");
  const QString projectFile = QFileInfo(positional[0]).absoluteFilePath();
  if (!QFileInfo(projectFile).isFile())
    return FailWith(QString("share: \"%1\" is not a file").arg(positional[0]));
  // The level holds for the whole process: FFmpeg's warnings and notes are dropped, its errors
  // still appear.
  av_log_set_level(AV_LOG_ERROR);
  registerBuiltinKinds();

  try {
    tArgumentsHostC host;
    host.fUser = args.fParser.value("user");
    // The password is read only when a user is named; without one the command ends just below and
    // asks for nothing.
    host.fPassword = host.fUser.isEmpty() ? QString() : ReadPassword();
    if (host.fUser.isEmpty())
      return FailWith("share: --user USER is required (the guest account cannot upload)");
    host.fReplace = args.fParser.isSet("replace");
    host.fDetails.fTitle = args.fParser.value("title");
    host.fDetails.fDescription = args.fParser.value("description");
    host.fDetails.fTags = args.fParser.value("tags");
    host.fDetails.fPrivate = args.fParser.isSet("private");
    host.fDetails.fCategoryName = args.fParser.value("category");

    // The record of the last upload, as the editor keeps it in the project.
    tProjectC project;
    project.Clear();
    project.LoadFromFile(projectFile);

    tSignInC signIn(nullptr, QUrl(args.fParser.value("endpoint")));
    // The same host is passed twice, once for sign-in and details and once as the message box. It
    // is declared before the manager and so outlives it.
    TUploadMX manager(host, &host);
    // The history must be in place before Execute, because replacing an upload depends on the
    // stored id and details.
    manager.History.Video.description = project.fUploadDescription;
    manager.History.Video.musicId = project.fUploadMusicID;
    manager.History.VidId = project.fUploadVidID;
    manager.History.Video.title = project.fUploadTitle;
    manager.History.Video.tags = project.fUploadTags;
    manager.History.Category = project.fUploadCategory;
    manager.History.Video.privateFlag = project.fUploadPrivate;
    // This is the music ID of the project as it is now; the one in the history belongs to the last
    // upload, and the two can differ.
    manager.MusicId = project.fMusicID;

    qint64 bytes = 0;
    QString renderError;
    // Rendering runs inside this handler, and posting starts only when it has returned without an
    // error. An exception must not pass through Qt's signal call, so it is handed to the manager
    // as a failed render.
    QObject::connect(&manager, &TUploadMX::Ready, &manager, [&] {
      try {
        RenderUploadVideo(projectFile, manager.LocalFile, manager);
        bytes = QFileInfo(manager.LocalFile).size();
        manager.PostAndUpload();
      } catch (const std::exception &e) {
        manager.RenderFailed(QString::fromUtf8(e.what()));
      }
    });
    QEventLoop loop;
    // Starts as a failure, so only a Finished signal that says otherwise can lead to the save
    // below.
    int result = TUploadMX::kFail;
    QString error;
    QObject::connect(&manager, &TUploadMX::Finished, &loop,
                     [&](int rResult, const QString &rError) {
                       result = rResult;
                       error = rError;
                       loop.quit();
                     });
    manager.Execute(signIn);
    loop.exec();

    // An error text from the manager comes first; the host's messages are used only when there is
    // none.
    if (!error.isEmpty())
      return FailWith("share: " + error);
    // All three must hold: the result code, the success mark in the history and a video id.
    // Otherwise the function returns here and the old record stays in the file.
    if (result != TUploadMX::kOk || !manager.History.Succeeded || manager.VidId.isEmpty())
      return FailWith("share: " + (host.fMessages.isEmpty() ? QString("the video was not shared")
                                                            : host.fMessages.join("; ")));
    // The record goes back into the project file, as the editor's next save
    // would store it.
    project.fUploadDescription = manager.History.Video.description;
    project.fUploadMusicID = manager.History.Video.musicId;
    project.fUploadVidID = manager.History.VidId;
    project.fUploadTitle = manager.History.Video.title;
    project.fUploadTags = manager.History.Video.tags;
    project.fUploadCategory = manager.History.Category;
    project.fUploadPrivate = manager.History.Video.privateFlag;
    // Saves the object loaded at the start, in which this function has changed only the seven
    // upload fields.
    project.SaveToFile(projectFile);

    // The manager's own flag decides, not the option. When it replaces an upload, the position
    // comes from the manager; otherwise it is the one AskDetails found for the name.
    const int categoryIndex = manager.Replace ? manager.CategoryIndex : host.fChosenIndex;
    PrintJsonLine(QJsonObject{{"vidid", manager.VidId},
                              {"replaced", manager.Replace},
                              {"bytes", bytes},
                              {"category_index", categoryIndex},
                              {"page", VideoPageAddress(manager.PostResult.url, manager.VidId)}});
  } catch (const std::exception &e) {
    return FailWith("share: " + QString::fromUtf8(e.what()));
  }
  return 0;
}
