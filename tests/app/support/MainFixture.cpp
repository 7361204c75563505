/*
 * Gives each window test a world of its own: a temporary home folder and settings file, the
 * built-in kinds registered, and a script in place of the dialogs. Each dialog the window asks for
 * is recorded in fRequests and answered from the front of fAnswers, so a test queues its answers
 * before the action that needs them and reads the requests afterwards. Opening a project goes from
 * a copy of the sample through a new window to a wait for its music and photos. SetUp has to run
 * before a window is made, and TearDown lets the window go before it takes the script away.
 */
#include "MainFixture.h"

#include "support/SampleProject.h"
#include "support/TestApp.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/kinds/RegisterKindUi.h"

#include "project/options/ExRegistry.h"
#include "project/options/Options.h"
#include "render/kinds/RegisterKinds.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

void tMainFixtureC::SetUp() {
  ASSERT_TRUE(fDir.isValid());
  // The environment and the settings file are set before any window exists, so that what a test
  // stores lands in its temporary folder.
  qputenv("VANTOREL_HOME", QDir(fDir.path()).filePath("home").toLocal8Bit());
  qputenv("VANTOREL_AUDIO", "null");
  QDir(fDir.path()).mkpath("home");
  SetSettingsFile(QDir(fDir.path()).filePath("settings.ini"));
  fService.emplace();
  registerBuiltinKinds();
  registerBuiltinKindUi();
  ui::tDialogServiceC::SetScript([this](const ui::tDialogRequestR &rRequest) {
    fRequests.push_back(rRequest);
    if (!fAnswers.empty()) {
      ui::tDialogAnswerR answer = fAnswers.front();
      fAnswers.pop_front();
      return answer;
    }
    ui::tDialogAnswerR answer;
    // Without a queued answer a question gets the most cautious reply it offers: Cancel where
    // there is such a button, else No. Other dialogs get a default-made answer.
    if (rRequest.fKind == ui::tDialogKindE::eQuestion)
      answer.fAnswer = rRequest.fWithCancel ? ui::tAnswerE::eCancel : ui::tAnswerE::eNo;
    return answer;
  });
}

void tMainFixtureC::TearDown() {
  // A changed project asks on closing; these windows just go.
  fMain.reset();
  // The script holds a pointer to this fixture, so it must not outlast it. It goes after the
  // window, which may still ask something while closing.
  ui::tDialogServiceC::SetScript(nullptr);
  SetSettingsFile({});
  qunsetenv("VANTOREL_HOME");
}

TMain &tMainFixtureC::MakeMain(const QString &rCommandLineProject) {
  fMain = std::make_unique<TMain>(rCommandLineProject);
  fMain->show();
  testapp::ProcessFor(20);
  return *fMain;
}

QString tMainFixtureC::CopySample(const std::vector<std::pair<QString, QString>> &rEdits,
                                  const QString &rName) {
  return testfiles::CopySample(fDir.path(), rEdits, rName);
}

TMain &tMainFixtureC::Open(const std::vector<std::pair<QString, QString>> &rEdits) {
  // Keeps start-up from running the wizard in front of the project about to be opened.
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  EXPECT_TRUE(OpenLoaded(CopySample(rEdits)));
  return main;
}

bool tMainFixtureC::WaitLoaded() {
  return testapp::WaitUntil(
      [this] {
        // Music and photos are loaded separately, and the loading box can still be open when both
        // are there, so all three are waited for.
        return fMain->IsMusicLoaded() && fMain->IsPhotosLoaded() && !fMain->IsLoadingBoxOpen();
      },
      60000);
}

bool tMainFixtureC::OpenLoaded(const QString &rPath) {
  // A person reaches the explorer only after start-up has opened the last
  // project; opening sooner would race with that load, which would then
  // replace this project and drop what the test did to it.
  const auto *startup = fMain->findChild<QTimer *>("fLoadTimer");
  // When no such timer is found there is nothing to wait for. One still active after ten seconds
  // makes the opening fail.
  if (startup && !testapp::WaitUntil([startup] { return !startup->isActive(); }, 10000))
    return false;
  fMain->ProjectChosen(rPath, false);
  return WaitLoaded();
}

QAction *tMainFixtureC::Item(const QString &rName) const {
  auto *item = fMain->findChild<QAction *>(rName);
  EXPECT_NE(item, nullptr) << rName.toStdString();
  return item;
}

// Messages and questions come in the order they were asked; file dialogs are left out, so an index
// counts texts only.
QStringList tMainFixtureC::Messages() const {
  QStringList texts;
  for (const ui::tDialogRequestR &request : fRequests)
    if (request.fKind == ui::tDialogKindE::eMessage || request.fKind == ui::tDialogKindE::eQuestion)
      texts << request.fText;
  return texts;
}

int tMainFixtureC::CountRequests(ui::tDialogKindE rKind) const {
  return int(std::count_if(fRequests.begin(), fRequests.end(),
                           [rKind](const ui::tDialogRequestR &r) { return r.fKind == rKind; }));
}

// Plays a whole drag by sending enter, move and drop straight to the timeline, at rX and half its
// height. The result tells whether the drop itself was accepted.
bool DropOnTimeline(TMain &rMain, const QString &rPath, int rX, bool rAsUriList) {
  TPhotoTimeline *timeline = rMain.PhotoTimeline();
  QMimeData data;
  // A URI list is what a file manager offers for a dragged file; the other form is the program's
  // own type, with the path as UTF-8 bytes.
  if (rAsUriList)
    data.setUrls({QUrl::fromLocalFile(rPath)});
  else
    data.setData("application/x-vantorel-photo", rPath.toUtf8());
  const QPointF point(rX, timeline->height() / 2);
  QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(timeline, &enter);
  QDragMoveEvent move(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(timeline, &move);
  QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(timeline, &drop);
  return drop.isAccepted();
}
