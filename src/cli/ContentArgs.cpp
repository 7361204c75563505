/*
 * Turns a command's arguments into a tContentArgsR in one pass from left to right. Plain values go
 * straight into the result, while size, speed, effects and lyrics are held in locals and become
 * option bits only after the loop, so options may come in any order. The first bad argument ends
 * parsing with its message, and the result may then be partly filled.
 */
#include "ContentArgs.h"

namespace {
bool ToInt(const QString &rText, int &rValue) {
  bool ok = false;
  // toInt gives 0 on failure, so rValue is overwritten even when the text is no integer.
  rValue = rText.toInt(&ok);
  return ok;
}
} // namespace

QString ParseContentArgs(const QStringList &rArgs, unsigned rAccepted, tContentArgsR &rResult) {
  const bool frameSize = rAccepted & eArgFrameSize;
  QString size = "large";
  bool fast = false, noEffects = false, lyrics = false;
  for (int i = 0; i < rArgs.size(); ++i) {
    const QString &arg = rArgs[i];
    // Looks ahead of the current i, so it must be called before i is moved past the value.
    const auto value = [&](int rAhead) -> const QString * {
      return i + rAhead < rArgs.size() ? &rArgs[i + rAhead] : nullptr;
    };
    // An option whose group is not accepted falls through to the "unknown option" error.
    if (frameSize && arg == "--time") {
      int time = 0;
      if (!value(1) || !ToInt(*value(1), time))
        return "--time needs a time in ms";
      rResult.fTime = time;
      ++i;
    } else if (frameSize && arg == "--size") {
      if (!value(1) || !QStringList{"large", "medium", "small"}.contains(*value(1)))
        return "--size must be large, medium or small";
      size = *value(1);
      ++i;
    } else if (frameSize && arg == "--fast") {
      fast = true;
    } else if (arg == "--no-effects") {
      noEffects = true;
    } else if (arg == "--strict") {
      rResult.fStrict = true;
    } else if (arg == "--range") {
      if (!value(1) || !value(2) || !ToInt(*value(1), rResult.fStart) ||
          !ToInt(*value(2), rResult.fStop))
        return "--range needs START and STOP in ms";
      if (rResult.fStart < 0 || rResult.fStop <= rResult.fStart)
        return "--range needs 0 <= START < STOP";
      rResult.fHasRange = true;
      i += 2;
    } else if ((rAccepted & eArgProfile) && arg == "--profile") {
      if (!value(1) || !VideoProfileByName(*value(1), rResult.fProfile))
        return "--profile must be local, upload, hd, fullhd, portrait or square";
      rResult.fLocal = rResult.fProfile != eProfileUpload;
      ++i;
    } else if ((rAccepted & eArgProfile) && arg == "--lyrics") {
      lyrics = true;
    } else if ((rAccepted & eArgOutput) && arg == "-o") {
      if (!value(1) || value(1)->isEmpty())
        return "-o needs an output file";
      rResult.fOutput = *value(1);
      // Skips the value, which would otherwise be read as the project file.
      ++i;
    } else if (arg.startsWith('-') && arg.size() > 1) {
      return QString("unknown option \"%1\"").arg(arg);
    } else if (rResult.fProject.isEmpty()) {
      rResult.fProject = arg;
    } else {
      return QString("unexpected argument \"%1\"").arg(arg);
    }
  }
  if (rResult.fProject.isEmpty())
    return "no project file given";
  tContentOptions options = 0;
  if (rAccepted & eArgProfile) {
    // Indexed by distance from eProfileHd, so the order must follow the profile enum: eProfileHd
    // itself gives index 0, eHd.
    static constexpr tContentOptionE cSizes[] = {eHd, eFullHd, ePortrait, eSquare};
    if (rResult.fProfile >= eProfileHd)
      options |= cSizes[rResult.fProfile - eProfileHd];
    else if (rResult.fLocal)
      options |= eLarge;
    if (lyrics)
      options |= eLyrics;
  } else if (size == "large") {
    options |= eLarge;
  } else if (size == "medium") {
    // "small" sets no size bit at all.
    options |= eMedium;
  }
  if (fast)
    options |= eFast;
  if (noEffects)
    options |= eNoEffects;
  rResult.fOptions = options;
  return {};
}
