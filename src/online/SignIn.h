#pragma once
// The sign-in the media explorer holds: the token, the state, and the name
// and password it was made with. ConnectService's sign-in steps and
// CheckAccount run on the asynchronous port, so nothing here waits: each
// reports by a signal or a callback on the window thread.

#include "VnConnectCall.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

enum tSignInStateE : quint8 {
  eNotConnected = 0, // even the guest sign-in failed
  eGuest = 1,
  eSignedIn = 2,  // the stored account, its e-mail address not yet verified
  eSignedOut = 3, // transient, during the start-up sign-in
  eVerified = 4,  // uploads are allowed
};

// What CheckAccount found.
enum tAccountCheckE { ePending = 0, eVerifiedAccount = 1, eRefused = 2, eNoConnection = 3 };

// The icon of a message the sign-in asks its window to show.
enum class tNoticeIconE { eWarning, eError, eInformation };

class tSignInC : public QObject {
  Q_OBJECT
public:
  // rEndpoint empty: the option "ServiceURL" at each call.
  explicit tSignInC(QObject *rParent = nullptr, const QUrl &rEndpoint = {});
  ~tSignInC() override;

  tVnConnectAsyncC &Port() { return *fPort; }

  QString auth() const { return fAuth; }
  tSignInStateE SignInState() const { return fState; }
  QString UserName() const { return fUserName; }
  QString Password() const { return fPassword; }
  bool IsConnecting() const { return fConnecting; }

  // The sign-in steps of ConnectService: the old settings migrated, then
  // the stored account (when it signs in at start-up) or the guest.
  // Starting again breaks off a run under way. Ends with Connected.
  void ConnectService();
  void CancelConnect();

  // Signs in with the stored account (rFromStored) or with rUser and
  // rPassword, and checks verification; on eVerifiedAccount the sign-in
  // becomes Verified with that token. rDone does not run after Cancel of
  // the returned handle's owner (rContext deleted).
  void CheckAccount(bool rFromStored, const QString &rUser, const QString &rPassword,
                    QObject *rContext, std::function<void(tAccountCheckE rResult)> rDone);
  // The message of the last failed attempt of CheckAccount.
  QString LastError() const { return fLastError; }
  void ClearLastError() { fLastError.clear(); }

  static QString NotConnectedText();
  static QString NotConnectedCaption();
  static QString CheckLoginText();
  static QString CheckLoginCaption();

signals:
  void StateChanged(tSignInStateE rState);
  // ConnectService's sign-in ended: rListing true when the listings may
  // follow (Guest, Signed in or Verified), false when it ended Not
  // connected; rReconnect: the "Reconnect" buttons are to be enabled.
  void Connected(bool rListing, bool rReconnect);
  // A message for the person, shown through the dialog service.
  void Notice(const QString &rText, const QString &rCaption, tNoticeIconE rIcon);

private:
  void setState(tSignInStateE rState);
  void storedLogin(const QString &rUser, const QString &rPassword, int rRun);
  void guestLogin(int rRun);
  tVnCallC *track(tVnCallC *rCall);

  tVnConnectAsyncC *fPort;
  QString fAuth;
  tSignInStateE fState = eSignedOut;
  QString fUserName, fPassword;
  QString fLastError;
  bool fConnecting = false;
  int fRun = 0;
  // The calls of the ConnectService under way.
  QList<QPointer<tVnCallC>> fCalls;
  // Context of the ConnectService under way: deleting it drops the
  // callbacks of the keychain.
  QPointer<QObject> fRunContext;
};
