/*
 * Signs in to the service by chains of asynchronous calls and holds the resulting token, state,
 * name and password. ConnectService tries the stored account and falls back to the guest, while
 * CheckAccount tries one account and adopts it only once verified. ConnectService's callbacks
 * carry the number of their run and compare it with fRun, so late answers of a cancelled run
 * change nothing.
 */
#include "SignIn.h"

#include "ServiceSettings.h"
#include "StoredAccount.h"

tSignInC::tSignInC(QObject *rParent, const QUrl &rEndpoint)
    : QObject(rParent), fPort(new tVnConnectAsyncC(this, rEndpoint)) {}

tSignInC::~tSignInC() {
  CancelConnect();
}

QString tSignInC::NotConnectedText() {
  return QStringLiteral("Connection to the Music Directory could not be reached-\r\nPlease check "
                        "your Internet/Lan connection to make sure you are online.");
}

QString tSignInC::NotConnectedCaption() {
  return QStringLiteral("Music Directory not Connected");
}

QString tSignInC::CheckLoginText() {
  return QStringLiteral("Please check your login - and retry entering your Username/Password!");
}

QString tSignInC::CheckLoginCaption() {
  return QStringLiteral("Please Check Login - ");
}

void tSignInC::setState(tSignInStateE rState) {
  // StateChanged reports real changes only: the first ConnectService sends none for eSignedOut,
  // the state a new object starts in.
  if (fState == rState)
    return;
  fState = rState;
  emit StateChanged(rState);
}

// Remembers a call so that CancelConnect can cancel it; the list's guarded pointers turn null when
// a call is deleted. CheckAccount's calls are not tracked and survive a CancelConnect.
tVnCallC *tSignInC::track(tVnCallC *rCall) {
  fCalls.append(rCall);
  return rCall;
}

void tSignInC::CancelConnect() {
  // Raised before the calls are cancelled, so a callback set off by Cancel already finds its run
  // outdated.
  ++fRun;
  for (const QPointer<tVnCallC> &call : std::as_const(fCalls))
    if (call)
      call->Cancel();
  fCalls.clear();
  // Its callbacks check the run, so it may go later.
  if (fRunContext)
    fRunContext->deleteLater();
  fRunContext = nullptr;
  fConnecting = false;
}

void tSignInC::ConnectService() {
  CancelConnect();
  // Taken after CancelConnect has raised the count. On a new object the first run is 1; a second
  // start makes fRun 2, and callbacks still holding 1 return at once.
  const int run = fRun;
  fConnecting = true;
  fRunContext = new QObject(this);
  // Comes ahead of the reads of the login setting, user name and password below.
  storedaccount::MigrateOldSettings();
  setState(eSignedOut);
  if (!storedaccount::KeyOpens()) {
    guestLogin(run);
    return;
  }
  if (!storedaccount::HasLoginValue()) {
    storedaccount::WriteFirstRunDefaults();
    guestLogin(run);
    return;
  }
  const QString user = storedaccount::ReadStoredUserName();
  // Only the exact text "Yes" signs the stored account in; another value or an empty name leads to
  // the guest.
  if (storedaccount::ReadLogin() != QLatin1String("Yes") || user.isEmpty()) {
    guestLogin(run);
    return;
  }
  storedaccount::ReadStoredPassword(fRunContext, [this, run, user](const QString &rPassword) {
    if (run != fRun)
      return;
    if (rPassword.isEmpty())
      guestLogin(run);
    else
      storedLogin(user, rPassword, run);
  });
}

// Two calls in sequence: Login yields the token, then IsVerified is asked with it. If either
// fails, the guest sign-in follows without a notice.
void tSignInC::storedLogin(const QString &rUser, const QString &rPassword, int rRun) {
  tVnCallC *login = track(fPort->Login(rUser, rPassword, this));
  connect(login, &tVnCallC::Failed, this, [this, rRun] {
    if (rRun == fRun)
      guestLogin(rRun);
  });
  connect(login, &tVnCallC::Finished, this, [this, rRun, rUser, rPassword](tVnCallC *rCall) {
    if (rRun != fRun)
      return;
    fAuth = rCall->Result<QString>();
    // Shown while verification is still pending. A verified account thus passes through
    // eSignedOut, eSignedIn and eVerified before Connected.
    setState(eSignedIn);
    tVnCallC *verified = track(fPort->IsVerified(fAuth, this));
    connect(verified, &tVnCallC::Failed, this, [this, rRun] {
      if (rRun != fRun)
        return;
      // The token stays until the guest sign-in replaces it.
      setState(eSignedOut);
      guestLogin(rRun);
    });
    connect(verified, &tVnCallC::Finished, this, [this, rRun, rUser, rPassword](tVnCallC *rCall) {
      if (rRun != fRun)
        return;
      if (rCall->Result<bool>()) {
        fUserName = rUser;
        fPassword = rPassword;
        setState(eVerified);
      }
      // Accepted but not verified: that account's token is used for the
      // listings, and no guest sign-in follows.
      fConnecting = false;
      emit Connected(true, false);
    });
  });
}

void tSignInC::guestLogin(int rRun) {
  // Set before the call, so the name and password are the guest's even when this login fails.
  fUserName = GuestUser();
  fPassword = GuestPassword();
  tVnCallC *login = track(fPort->Login(fUserName, fPassword, this));
  connect(login, &tVnCallC::Finished, this, [this, rRun](tVnCallC *rCall) {
    if (rRun != fRun)
      return;
    fAuth = rCall->Result<QString>();
    setState(eGuest);
    // Cleared before the signal, so a receiver of Connected sees the run as ended and may start
    // another.
    fConnecting = false;
    emit Connected(true, false);
  });
  connect(login, &tVnCallC::Failed, this, [this, rRun](tVnCallC *rCall) {
    if (rRun != fRun)
      return;
    setState(eNotConnected);
    fConnecting = false;
    // A fault means the service answered and refused the login, so reconnecting is not offered:
    // Connected(false, false). Without an answer it is Connected(false, true).
    const bool fault = rCall->IsFault();
    if (fault)
      emit Notice(CheckLoginText(), CheckLoginCaption(), tNoticeIconE::eWarning);
    else
      emit Notice(NotConnectedText(), NotConnectedCaption(), tNoticeIconE::eWarning);
    emit Connected(false, !fault);
  });
}

// rContext must not be null: it is the receiver of the connections, and finish drops the result
// without it. With rFromStored set, rUser and rPassword are ignored.
void tSignInC::CheckAccount(bool rFromStored, const QString &rUser, const QString &rPassword,
                            QObject *rContext, std::function<void(tAccountCheckE rResult)> rDone) {
  QPointer<QObject> context(rContext);
  auto finish = [this, context, rDone](tAccountCheckE rResult) {
    if (context && rDone)
      rDone(rResult);
  };
  // Captures by value, since with a stored account it runs after CheckAccount has returned.
  auto check = [this, rContext, finish](const QString &rName, const QString &rWord) {
    tVnCallC *login = fPort->Login(rName, rWord, rContext);
    connect(login, &tVnCallC::Failed, rContext, [this, finish](tVnCallC *rCall) {
      // Stored before finish, so rDone can already read it through LastError.
      fLastError = rCall->Message();
      finish(rCall->IsFault() ? eRefused : eNoConnection);
    });
    connect(login, &tVnCallC::Finished, rContext,
            [this, rContext, finish, rName, rWord](tVnCallC *rCall) {
              const QString token = rCall->Result<QString>();
              tVnCallC *verified = fPort->IsVerified(token, rContext);
              connect(verified, &tVnCallC::Failed, rContext, [this, finish](tVnCallC *rCall) {
                fLastError = rCall->Message();
                // The login itself was accepted by now, so a fault here means pending, not
                // refused.
                finish(rCall->IsFault() ? ePending : eNoConnection);
              });
              connect(verified, &tVnCallC::Finished, rContext,
                      [this, token, finish, rName, rWord](tVnCallC *rCall) {
                        if (!rCall->Result<bool>()) {
                          finish(ePending);
                          return;
                        }
                        // The sign-in is replaced only at this point; a check that ends in any
                        // other result leaves token, name, password and state as they were.
                        fAuth = token;
                        fUserName = rName;
                        fPassword = rWord;
                        setState(eVerified);
                        finish(eVerifiedAccount);
                      });
            });
  };
  if (!rFromStored) {
    check(rUser, rPassword);
    return;
  }
  const QString user = storedaccount::ReadStoredUserName();
  storedaccount::ReadStoredPassword(rContext, [user, finish, check](const QString &rStored) {
    // The guest never reaches the service here: it counts as refused.
    if (storedaccount::IsGuestAccount(user, rStored)) {
      finish(eRefused);
      return;
    }
    check(user, rStored);
  });
}
