#pragma once
// A real main window in a test: the program's folder and the settings in a
// temporary folder, the null sound output, and every message box and file
// dialog answered by the test through the dialog service.

#include "app/TMain.h"
#include "support/SilentService.h"
#include "ui/DialogService.h"

#include <QAction>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

class tMainFixtureC : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Makes and shows the window (the start-up runs on its load timer).
  TMain &MakeMain(const QString &rCommandLineProject = {});
  // Copies the sample project with its music and photos into the
  // temporary folder, each (pattern, replacement) applied to the project
  // file as a regular expression;
  // returns the project's path.
  QString CopySample(const std::vector<std::pair<QString, QString>> &rEdits = {},
                     const QString &rName = "sample");
  // Waits until the music and the photos are in and the loading box closed.
  bool WaitLoaded();
  // OpenProject as the explorer would, waiting for the load.
  bool OpenLoaded(const QString &rPath);
  // A window without the wizard, on a copy of the sample (edited as by
  // CopySample), loaded.
  TMain &Open(const std::vector<std::pair<QString, QString>> &rEdits = {});

  QAction *Item(const QString &rName) const;
  template <class T> T *Child(const QString &rName) const { return fMain->findChild<T *>(rName); }
  // Texts of the message and question boxes shown so far.
  QStringList Messages() const;
  int CountRequests(ui::tDialogKindE rKind) const;

  QTemporaryDir fDir;
  // The service the window connects to at start: it never answers, so the
  // sign-in stays under way and says nothing (tests of the online side
  // point the option elsewhere).
  std::optional<tSilentServiceC> fService;
  std::unique_ptr<TMain> fMain;
  // Answers given in turn; when none is left a question is answered
  // Cancel (Yes/No: No), a message OK and a file dialog cancelled.
  std::deque<ui::tDialogAnswerR> fAnswers;
  std::vector<ui::tDialogRequestR> fRequests;
};

// A file dialog's answer: rPath chosen.
inline ui::tDialogAnswerR FileAnswer(const QString &rPath) {
  ui::tDialogAnswerR answer;
  answer.fPath = rPath;
  return answer;
}

// A photo's drag, as the explorer makes it or as a file manager does, sent
// to the timeline at rX as the real drag events.
bool DropOnTimeline(TMain &rMain, const QString &rPath, int rX, bool rAsUriList = false);
