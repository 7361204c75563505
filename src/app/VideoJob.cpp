/*
 * Runs the encoder on a worker thread whose progress callback doubles as the cancel check, and
 * turns success, cancellation or an exception into one closing Finished signal.
 */
#include "VideoJob.h"

#include "output/Encoder.h"
#include "render/content/Content.h"

#include <cmath>
#include <exception>

namespace {
// Thrown through the encoder to stop it; the encoder removes its file.
struct tCancelledR {};
} // namespace

tVideoJobC::tVideoJobC(std::shared_ptr<const tContentC> rContent, IMediaProviderP rProvider,
                       tVideoProfileE rProfile, const QString &rFileName, QObject *rParent)
    : QObject(rParent), fContent(std::move(rContent)), fProvider(std::move(rProvider)),
      fProfile(rProfile), fFileName(rFileName) {}

tVideoJobC::~tVideoJobC() {
  CancelAndWait();
}

// Call once per job: assigning over a joinable std::thread terminates the program.
void tVideoJobC::Start() {
  fThread = std::thread([this] { run(); });
}

void tVideoJobC::CancelAndWait() {
  fCancelled = true;
  // Not joinable before Start or after an earlier join, so the destructor can repeat VideoDone's
  // call.
  if (fThread.joinable())
    fThread.join();
}

void tVideoJobC::run() {
  QString error;
  bool cancelled = false;
  try {
    tEncoderC encoder(fProfile);
    encoder.fFileName = fFileName;
    encoder.fProvider = fProvider;
    int lastPercent = -1;
    encoder.OnProgress = [this, &lastPercent](tEncoderC *, int, int rTotal, int rPosition) {
      if (fCancelled)
        throw tCancelledR{};
      // Position 45 of 200 is 22.5, rounded to 23; a total of 0 gives 0.
      const int percent =
          rTotal > 0 ? int(std::lround(double(rPosition) / double(rTotal) * 100.0)) : 0;
      // One queued signal a percent is plenty for a progress bar.
      if (percent != lastPercent) {
        lastPercent = percent;
        emit Progress(percent);
      }
    };
    encoder.Encode();
  } catch (const tCancelledR &) {
    cancelled = true;
  } catch (const std::exception &rError) {
    error = QString::fromUtf8(rError.what());
  } catch (...) {
    error = QStringLiteral("The video could not be made.");
  }
  // A cancel set after the last progress call goes unseen, so cancelled stays false here.
  emit Finished(error, cancelled);
}
