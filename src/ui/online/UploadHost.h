#pragma once
// The upload manager's questions in the editor: the check before an upload
// with the sign-in dialogs, and the details dialog, each shown modally for
// rParent without a nested event loop.

#include "online/upload/TUploadMX.h"

#include <QPointer>

class QWidget;
#include "TUpload.h"

class tUploadHostC final : public IUploadHostC {
public:
  explicit tUploadHostC(QWidget *rParent) : fParent(rParent) {}
  void EnsureUploadSignIn(tSignInC &rSignIn, std::function<void(bool)> rDone) override;
  void AskDetails(const QStringList &rCategories,
                  std::function<void(std::optional<tUploadDetailsR>)> rDone) override;
  // The details dialog while it is shown.
  TUpload *DetailsDialog() const { return fDialog; }

private:
  QWidget *fParent;
  QPointer<TUpload> fDialog;
};
