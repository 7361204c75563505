#pragma once
// A program started as a child with a plain fork and exec, read up to its
// first line of output and killed with SIGKILL: an editor that crashes.
// QProcess starts children with vfork, which ThreadSanitizer takes for a
// fork of the test itself and then refuses the next thread the test starts.

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace testapp {
class tChildProgramC {
public:
  // Starts rProgram with rArguments; its standard output is a pipe.
  tChildProgramC(const QString &rProgram, const QStringList &rArguments);
  // Kills the child if it still runs.
  ~tChildProgramC();
  tChildProgramC(const tChildProgramC &) = delete;
  tChildProgramC &operator=(const tChildProgramC &) = delete;

  // The first line the child writes, without its end; empty when it ends
  // without one. Blocks until then.
  QString ReadLine();
  // SIGKILL and wait: no destructor, no clean-up runs in the child. True
  // when it died of the signal.
  bool Kill();

private:
  pid_t fPid = -1;
  int fOut = -1;
};
} // namespace testapp
