// vantorel-cli path relative BASE TARGET | path absolute BASE RELATIVE: the
// project file's path conversions on the texts as given (backslash form).

#include "Commands.h"

#include "project/paths/Paths.h"

#include <cstdio>

int RunPath(const QStringList &rArgs) {
  if (rArgs.size() == 1 && rArgs[0] == "--help") {
    std::printf("Usage: vantorel-cli path relative BASE TARGET\n"
                "       vantorel-cli path absolute BASE RELATIVE\n"
                "Prints TARGET relative to the folder BASE, or RELATIVE resolved against\n"
                "BASE, using backslash paths (drive letters, \\\\server\\share, URLs).\n");
    return 0;
  }
  if (rArgs.size() != 3 || (rArgs[0] != "relative" && rArgs[0] != "absolute"))
    return FailWith("usage: vantorel-cli path relative BASE TARGET | "
                    "path absolute BASE RELATIVE");
  const QString result =
      rArgs[0] == "relative" ? MakeRelative(rArgs[1], rArgs[2]) : MakeAbsolute(rArgs[1], rArgs[2]);
  const QByteArray text = result.toUtf8();
  std::fwrite(text.constData(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}
