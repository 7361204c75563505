/*
 * Routes messages to the installed box, or to a stderr box when none is installed. The pointer is
 * atomic, so one thread can look up the box while another changes it.
 */
#include "MessageBox.h"

#include <atomic>
#include <cstdio>

tMessageAnswerE IMessageBox::Ask(const QString &rCaption, const QString &rText, tMessageIconE,
                                 tMessageButtonsE rButtons) {
  ShowMessage(rCaption.isEmpty() ? rText : rCaption + QStringLiteral(": ") + rText);
  switch (rButtons) {
  case tMessageButtonsE::eOk:
    return tMessageAnswerE::eOk;
  case tMessageButtonsE::eYesNo:
    return tMessageAnswerE::eNo;
  // Both sets offer Cancel and share the return below.
  case tMessageButtonsE::eOkCancel:
  case tMessageButtonsE::eYesNoCancel:
    break;
  }
  return tMessageAnswerE::eCancel;
}

namespace {
class tStderrMessageBoxC final : public IMessageBox {
public:
  void ShowMessage(const QString &rText) override {
    const QByteArray text = rText.toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
  }
};

tStderrMessageBoxC gStderrBox;
std::atomic<IMessageBox *> gBox{nullptr};
} // namespace

IMessageBox &CurrentMessageBox() {
  IMessageBox *box = gBox.load();
  return box ? *box : gStderrBox;
}

// Only the pointer is kept, so the box must stay alive while it is installed or still in use.
void SetCurrentMessageBox(IMessageBox *rBox) {
  gBox.store(rBox);
}
