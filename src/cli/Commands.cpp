/*
 * Holds the one table that ties each subcommand's name to its help summary and the function that
 * runs it. main.cpp walks this table twice over: to print the help, and to find the command whose
 * name equals the first argument, which it then calls with the arguments after it. A subcommand
 * needs both a declaration here and a row in the table. Without the row it can be neither listed
 * nor started from the command line.
 */
#include "Commands.h"

// Add one line per subcommand; keep the names exactly as documented.
int RunPhotoInfo(const QStringList &rArgs);
// The order of these declarations has no effect; RunMake stands early here but near the end of the
// table.
int RunBeatmap(const QStringList &rArgs);
int RunBeatmapDetect(const QStringList &rArgs);
int RunMake(const QStringList &rArgs);
int RunLyrics(const QStringList &rArgs);
int RunTrackFiles(const QStringList &rArgs);
int RunDecode(const QStringList &rArgs);
int RunFrame(const QStringList &rArgs);
int RunContentInfo(const QStringList &rArgs);
int RunRender(const QStringList &rArgs);
int RunProjectInfo(const QStringList &rArgs);
int RunProjectResave(const QStringList &rArgs);
int RunRelink(const QStringList &rArgs);
int RunPath(const QStringList &rArgs);
int RunOnline(const QStringList &rArgs);
int RunShare(const QStringList &rArgs);

// The reference stays valid until the program ends, since the list is static.
const QList<tCliCommandR> &CliCommands() {
  // Built on the first call and kept. Row order is the help order, and the help pads names to 16
  // characters, so a longer one would push its summary out of line.
  static const QList<tCliCommandR> commands = {
      {"photo-info", "Load photos through the image loader and print their held size",
       &RunPhotoInfo},
      {"beatmap", "Print the markers of a beat map file (.czm)", &RunBeatmap},
      {"beatmap-detect", "Find the beats of a music file and write its beat map (.czm)",
       &RunBeatmapDetect},
      {"lyrics", "Print the timed syllables of a karaoke lyrics file (.kml)", &RunLyrics},
      {"track-files", "Find the beat map and lyrics of a music file", &RunTrackFiles},
      {"decode", "Decode a music file into the sound buffer and report its format", &RunDecode},
      {"frame", "Render the frame of a project's content at a time to PNG or PPM", &RunFrame},
      {"content-info", "Build a project's content and list its format and producers",
       &RunContentInfo},
      {"render", "Write a project's video (.wmv or .mp4) in the local or upload profile",
       &RunRender},
      {"project-info", "Print a project file as read, as JSON", &RunProjectInfo},
      {"project-resave", "Read a project file and save it again (optionally with relative paths)",
       &RunProjectResave},
      {"relink", "Find a project's moved files below a folder and save it with them", &RunRelink},
      {"make", "Make a project (and its video) from a song and photos, as the wizard does",
       &RunMake},
      {"path", "Make a backslash path relative to a folder, or absolute against one", &RunPath},
      {"online", "Talk to the online service: sign in, list the library, post a video", &RunOnline},
      {"share", "Render a project's upload video and share it, as the editor's Share does",
       &RunShare},
  };
  return commands;
}
