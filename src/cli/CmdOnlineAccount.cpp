// vantorel-cli online whoami | forget: the account the editor has stored,
// managed without the editor.

#include "Commands.h"
#include "OnlineSupport.h"

#include "online/PasswordStore.h"
#include "online/ServiceSettings.h"
#include "online/SignIn.h"
#include "online/StoredAccount.h"

#include <QEventLoop>

namespace {
// There is no default case, so compilers that check enum switches can point out a state added
// later. A value outside the list falls through to an empty string.
QString StateName(tSignInStateE rState) {
  switch (rState) {
  case eNotConnected:
    return "Not connected";
  case eGuest:
    return "Guest";
  case eSignedIn:
    return "Signed in";
  case eSignedOut:
    return "Signed out";
  case eVerified:
    return "Verified";
  }
  return {};
}
} // namespace

// Runs a real sign-in with what is stored and reports where it ended, so the state is the one
// reached now and not a remembered one.
int RunOnlineWhoAmI(const QStringList &rArgs) {
  tOnlineArgsC args("whoami",
                    "Usage: vantorel-cli online whoami\n"
                    "Prints the stored account and the state the editor's start-up sign-in\n"
                    "reaches with it now: {\"user\": NAME, \"autoLogin\": BOOL,\n"
                    "\"passwordInKeychain\": BOOL, \"state\": 0..4, \"stateName\": TEXT}\n"
                    "(0 Not connected, 1 Guest, 2 Signed in, 4 Verified).\n",
                    false);
  int exit = 0;
  if (!args.Parse(rArgs, exit))
    return exit;
  if (!args.fParser.positionalArguments().isEmpty())
    return args.Fail("takes no arguments besides its options");
  return args.Run([&] {
    tSignInC signIn(nullptr, args.fParser.isSet("endpoint") ? QUrl(args.fParser.value("endpoint"))
                                                            : ServiceUrl());
    QEventLoop loop;
    // Connected before the sign-in starts, so that its signal can't be missed.
    QObject::connect(&signIn, &tSignInC::Connected, &loop, &QEventLoop::quit);
    signIn.ConnectService();
    // A quit that comes before exec has no effect on it. If the sign-in has already ended by now,
    // entering the loop would wait for a signal that has passed.
    if (signIn.IsConnecting())
      loop.exec();
    const QString user = storedaccount::ReadStoredUserName();
    // The tests run left to right, so the keychain is asked only for a real account name, not for
    // an empty one or the guest. An empty password counts as none stored.
    const bool inKeychain =
        !user.isEmpty() && user != GuestUser() && !passwordstore::ReadWait(user).isEmpty();
    PrintJsonLine(QJsonObject{{"user", user},
                              {"autoLogin", storedaccount::ReadLogin() == "Yes"},
                              {"passwordInKeychain", inKeychain},
                              {"state", int(signIn.SignInState())},
                              {"stateName", StateName(signIn.SignInState())}});
  });
}

int RunOnlineForget(const QStringList &rArgs) {
  tOnlineArgsC args("forget",
                    "Usage: vantorel-cli online forget\n"
                    "Erases the stored account: its password from the keychain and its name\n"
                    "and automatic sign-in from the settings. Prints {\"forgotten\": NAME}.\n",
                    false);
  int exit = 0;
  if (!args.Parse(rArgs, exit))
    return exit;
  if (!args.fParser.positionalArguments().isEmpty())
    return args.Fail("takes no arguments besides its options");
  return args.Run([&] {
    // Read before Forget erases it, since the output names the account that was removed.
    const QString user = storedaccount::ReadStoredUserName();
    QEventLoop loop;
    // Starts as false and is set by the callback before it quits the loop, so the check after exec
    // sees the reported outcome.
    bool erased = false;
    storedaccount::Forget(&loop, [&](bool rErased) {
      erased = rErased;
      loop.quit();
    });
    loop.exec();
    // Throwing leaves the lambda before the JSON line, so "forgotten" is printed only when the
    // erasure was reported as done.
    if (!erased)
      throw std::runtime_error("the keychain could not be reached; the password may still be "
                               "stored there");
    PrintJsonLine(QJsonObject{{"forgotten", user}});
  });
}
