#pragma once
// The error texts of the video writer: the file's name and what happened, in
// the words of base/ErrorText.h, never a code.

#include "VideoProfile.h"

#include <QString>

// "Could not make NAME: the WMV video could not be set up (REASON)." (or
// "... MP4 video ..."), as std::runtime_error; rCode is FFmpeg's.
[[noreturn]] void ThrowConfigure(const QString &rFileName, tContainerE rContainer, int rCode);
// A picture the writer's format could not be made from, whatever the
// container.
[[noreturn]] void ThrowConvert(int rCode);
// "Could not create NAME in FOLDER: REASON.": rReason, or the words for the
// code when rReason is empty.
[[noreturn]] void ThrowCreate(const QString &rFileName, int rCode, const QString &rReason = {});
// "Could not write NAME in FOLDER: REASON."
[[noreturn]] void ThrowWrite(const QString &rFileName, int rCode);
