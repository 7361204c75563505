#include "Commands.h"

// Add one line per subcommand; keep the names exactly as documented.
int RunPhotoInfo(const QStringList &rArgs);

const QList<tCliCommandR> &CliCommands() {
  static const QList<tCliCommandR> commands = {
      {"photo-info", "Load photos through the image loader and print their held size",
       &RunPhotoInfo},
  };
  return commands;
}
