// The beat map reader on arbitrary bytes: it must end in markers or one
// message, never in a crash or a hang.

#include "FuzzInput.h"
#include "media/BeatMap.h"
#include "media/MessageBox.h"

namespace {
// Failures are the expected outcome for most inputs; they are not printed.
class tQuietBoxC final : public IMessageBox {
public:
  void ShowMessage(const QString &) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *rData, size_t rSize) {
  static const tFuzzInputC input(QStringLiteral("map.czm"));
  tQuietBoxC messages;
  tIntegerListC<int> markers;
  LoadBeatMap(input.Write(rData, rSize), markers, &messages);
  return 0;
}
