#pragma once
// The sharing of one project's video: the check before an upload, the
// video's details (or the previous upload's, to replace it), the rendering
// (done by whoever runs the manager, on its Ready), the post, the HTTP
// upload and the confirmation. Nothing here waits: every step answers on
// the thread that runs the manager, and the operation ends with Finished.
// The person is asked through the host and the message box, so the editor
// shows its dialogs and the command line answers from its arguments.

#include "THistoryC.h"
#include "TUploadPut.h"

#include "media/MessageBox.h"
#include "online/VnConnectTypes.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class tSignInC;
class tVnCallC;

// What the details dialog gives back after "OK".
struct tUploadDetailsR {
  QString fTitle;
  QString fDescription;
  QString fTags;
  bool fPrivate = false;
  int fCategoryIndex = -1; // position in the list offered
  QString fCategoryName;
};

class IUploadHostC {
public:
  virtual ~IUploadHostC() = default;
  // The check before every upload: rDone(true) to go on.
  virtual void EnsureUploadSignIn(tSignInC &rSignIn, std::function<void(bool rSuccess)> rDone) = 0;
  // The details dialog over the category names, in order: rDone with the
  // details after "OK", with nothing after "Cancel".
  virtual void AskDetails(const QStringList &rCategories,
                          std::function<void(std::optional<tUploadDetailsR>)> rDone) = 0;
};

class TUploadMX : public QObject {
  Q_OBJECT
public:
  static constexpr int kOk = 0;                 // S_OK
  static constexpr int kFail = int(0x80004005); // E_FAIL

  // rBox: where messages and questions go (null: the current message box).
  explicit TUploadMX(IUploadHostC &rHost, IMessageBox *rBox = nullptr, QObject *rParent = nullptr);
  ~TUploadMX() override;

  int CategoryIndex = 0;
  int MusicId = -1;
  PostVideoResultType PostResult;
  QString VidId;
  QString LocalFile; // the rendered file; "upload.wmv" in the program's folder
  QString LastError;
  THistoryC History;
  bool Replace = false;

  // Signs in, settles the details and, when Ready is connected, emits it:
  // its receiver renders LocalFile and calls PostAndUpload (or
  // RenderFailed). Finished follows exactly once.
  void Execute(tSignInC &rExplorer);
  void UploadDetails(std::function<void(bool rSuccess)> rDone);
  // The renderer's reports.
  void OnRenderProgress(qint64 rTotal, qint64 rPosition);
  void PostAndUpload();
  // The rendering did not write the file: rError empty when it was
  // cancelled (the operation just ends), else the error to report.
  void RenderFailed(const QString &rError);
  // Stops the upload under way ("Process stopped").
  void Stop();
  bool IsUploading() const { return fUploader != nullptr; }
  void OnUploadProgress(qint64 rSent, qint64 rSize, double rSpeed, double rElapsed);

  // The details of the dialog after "OK" (the replacement skips it).
  const std::optional<tUploadDetailsR> &Details() const { return fDetails; }
  // The progress text of one block, with the sizes in bytes, the speed in
  // bytes per second and the time in seconds.
  static QString UploadProgressText(qint64 rSent, qint64 rSize, double rSpeed, double rElapsed);

signals:
  void Ready();
  // rKind 0: rendering, 1: uploading.
  void Progress(int rKind, qint64 rTotal, qint64 rPosition, const QString &rText);
  // PostVideo failed.
  void ServerError();
  // The end. rResult: kOk, or kFail when the sign-in or the details step
  // failed. rError: a failure the manager leaves to its caller's error
  // handler (the record is then not to be taken back).
  void Finished(int rResult, const QString &rError);

private:
  void finish(int rResult, const QString &rError = {});
  void post(const PostVideoType &rDetails);
  void uploaded(tUploadStatusE rStatus);
  void confirmed();
  void cleanUp();
  // A call of the operation; rDone on success, rFault on a fault reply
  // (null: a fault is unhandled), a transport failure always unhandled.
  void call(tVnCallC *rCall, std::function<void(tVnCallC *)> rDone,
            std::function<void(const QString &)> rFault = {});
  IMessageBox &box() const;

  IUploadHostC &fHost;
  IMessageBox *fBox;
  QPointer<tSignInC> fExplorer;
  std::optional<tUploadDetailsR> fDetails;
  QPointer<TUploadPut> fUploader;
  bool fFinished = false;
};
