#pragma once
// A program started as a child with a plain fork and exec, read up to its
// first line of output and killed with SIGKILL: an editor that crashes.
// QProcess starts children with vfork, which ThreadSanitizer takes for a
// fork of the test itself and then refuses the next thread the test starts.
// Worse, its fork bookkeeping then runs in the child on the test's own memory:
// the test's main thread loses its synchronisation (a lock it releases no
// longer orders what it wrote) and correct code is reported as a race. Tests
// that may run under ThreadSanitizer start programs with RunProgram or
// tChildProgramC instead.

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace testapp {
// Runs rProgram (looked up in PATH) with rArguments through posix_spawn,
// which the C library does on its own, and waits for it; its output goes
// where the test's goes. The exit code, or -1 when it could not start or
// ended on a signal.
int RunProgram(const QString &rProgram, const QStringList &rArguments = {});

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
