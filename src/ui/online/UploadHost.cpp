/*
 * Passes the sign-in check on to signinflow and shows the details dialog, whose outcome reaches
 * rDone once it finishes.
 */
#include "UploadHost.h"

#include "SignInFlow.h"
#include "TUpload.h"

void tUploadHostC::EnsureUploadSignIn(tSignInC &rSignIn, std::function<void(bool)> rDone) {
  signinflow::EnsureUploadSignIn(fParent, rSignIn, std::move(rDone));
}

void tUploadHostC::AskDetails(const QStringList &rCategories,
                              std::function<void(std::optional<tUploadDetailsR>)> rDone) {
  auto *dialog = new TUpload(fParent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(true);
  dialog->SetCategories(rCategories);
  fDialog = dialog;
  // WA_DeleteOnClose defers the deletion to the event loop, so Details can still read the fields
  // here.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, rDone](int rResult) {
    if (rResult == QDialog::Accepted)
      rDone(dialog->Details());
    else
      rDone(std::nullopt);
  });
  dialog->show();
}
