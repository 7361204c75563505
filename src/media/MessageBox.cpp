#include "MessageBox.h"

#include <atomic>
#include <cstdio>

namespace {
class tStderrMessageBoxC final : public tMessageBoxI {
public:
  void ShowMessage(const QString &rText) override {
    const QByteArray text = rText.toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
  }
};

tStderrMessageBoxC gStderrBox;
std::atomic<tMessageBoxI *> gBox{nullptr};
} // namespace

tMessageBoxI &CurrentMessageBox() {
  tMessageBoxI *box = gBox.load();
  return box ? *box : gStderrBox;
}

void SetCurrentMessageBox(tMessageBoxI *rBox) {
  gBox.store(rBox);
}
