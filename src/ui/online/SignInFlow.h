#pragma once
// The sign-in dialog sequence and the check before an upload, on the
// explorer's sign-in. Both show their dialogs modally without a nested
// event loop and end by calling rDone on the window thread.

#include "online/SignIn.h"

#include <functional>

class QWidget;

namespace signinflow {

// The sign-in dialog (and the account creation dialog when the person asks
// for it): rDone(0) when the sign-in is now Verified, rDone(2) otherwise.
void SignIn(QWidget *rParent, tSignInC &rSignIn, std::function<void(int rResult)> rDone);

// The check before every upload: rDone(true) to go on to the upload's
// details, false to stop.
void EnsureUploadSignIn(QWidget *rParent, tSignInC &rSignIn,
                        std::function<void(bool rSuccess)> rDone);

} // namespace signinflow
