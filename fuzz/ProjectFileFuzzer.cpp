// The project file reader on arbitrary bytes, with every built-in kind
// registered as in the program. Whatever it accepts must also survive a save:
// the saved file reads back into a project that saves to the same file.

#include "FuzzInput.h"
#include "imaging/ImageLoader.h"
#include "project/Project.h"
#include "render/kinds/Random.h"
#include "render/kinds/RegisterKinds.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {
[[noreturn]] void Fault(const QString &rWhat) {
  std::fprintf(stderr, "%s\n", qPrintable(rWhat));
  std::abort();
}

// A saved file with its line breaks made plain LF. Texts are written as held,
// and an XML reader turns a CR inside one (CR LF or alone) into LF: that
// change is the format's, not a fault.
QByteArray ReadLines(const QString &rPath) {
  QFile file(rPath);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return file.readAll().replace("\r\n", "\n").replace('\r', '\n');
}

// A project as the program keeps one, minus the photos: the loader's queue
// is dropped at once (the decoder has its own harness), so the run does not
// depend on how far the loader threads got.
class tLoadedC {
public:
  void Load(const QString &rPath) {
    try {
      fProject.LoadFromFile(rPath);
    } catch (...) {
      fProject.ImageLoader().CancelAll();
      throw;
    }
    fProject.ImageLoader().CancelAll();
  }
  tProjectC fProject;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *rData, size_t rSize) {
  static const tFuzzInputC input(QStringLiteral("project.cpf"));
  registerBuiltinKinds();
  // Kinds draw presets for settings a file leaves out: the same draws for
  // every run of an input.
  SeedKindRandom(0);

  tLoadedC first;
  try {
    first.Load(input.Write(rData, rSize));
  } catch (const std::runtime_error &) {
    return 0; // refused with a message: fine
  }

  const QString saved = input.Path(QStringLiteral("saved.cpf"));
  const QString again = input.Path(QStringLiteral("saved-again.cpf"));
  first.fProject.SaveToFile(saved);
  tLoadedC second;
  try {
    second.Load(saved);
  } catch (const std::runtime_error &rError) {
    Fault(QStringLiteral("a saved project does not read back: %1").arg(rError.what()));
  }
  second.fProject.SaveToFile(again);
  if (ReadLines(saved) != ReadLines(again))
    Fault(
        QStringLiteral("a saved project reads back different: %1 and %2 differ").arg(saved, again));
  return 0;
}
