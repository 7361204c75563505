// The window's online side at start: the sign-in never holds the window (a
// service that takes the connection and never answers), the library pages'
// states and Reconnect, and the update check's four levels against the
// real reference service.

#include "support/LocalHttpServer.h"
#include "support/MainFixture.h"
#include "support/ServiceProcess.h"
#include "support/TestApp.h"

#include "online/SignIn.h"
#include "project/options/Options.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/explorer/TLibraryPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>

class MainOnline : public tMainFixtureC {
protected:
  // One process serves the tests of this class that call it. Its configuration outlasts a test, so
  // a test that depends on the offered version sets it with OfferUpdate() first.
  static tServiceProcessC &Service() {
    static tServiceProcessC service(false);
    return service;
  }

  // The service's newest version and its level (empty: none).
  static void OfferUpdate(const QString &rVersion, int rLevel) {
    QFile config(Service().DataFolder() + "/config.ini");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(QString("[update]\nproduct = \"vantorel\"\nversion = \"%1\"\nlevel = %2\n")
                     .arg(rVersion)
                     .arg(rLevel)
                     .toUtf8());
  }
};

TEST_F(MainOnline, AServiceThatNeverAnswersHoldsNeitherTheWindowNorTheLibraryPagesForEver) {
  tLocalHttpServerC stalled;
  stalled.NeverAnswer();
  WriteOptionString("ServiceURL", stalled.Url());
  // 1500 ms leaves room for the checks made while still connecting, and ends well inside the 10
  // seconds waited for the time-out below.
  WriteOptionInt("ServiceTimeout", 1500);
  WriteOptionBool("DisableWizard", true);

  // Started before MakeMain(), so the limit below covers building the window as well as the click.
  QElapsedTimer sinceStart;
  sinceStart.start();
  TMain &main = MakeMain();
  TExplorerFrame *explorer = main.ExplorerFrame();
  QAbstractButton *music = explorer->GroupButton(TExplorerFrame::eSelectMusic);
  QTest::mouseClick(music, Qt::LeftButton);
  EXPECT_EQ(explorer->CurrentGroup(), TExplorerFrame::eSelectMusic);
  // The limit of 1000 ms is below the time-out of 1500 ms, so a window that waited for the sign-in
  // could not pass.
  EXPECT_LT(sinceStart.elapsed(), 1000);
  EXPECT_TRUE(explorer->SignIn().IsConnecting());
  EXPECT_EQ(explorer->MusicPage()->StateText(), "Connecting to the library…");
  EXPECT_EQ(explorer->TemplatesPage()->State(), TLibraryPage::eConnecting);
  // The request did reach the server, so the connecting state comes from an answer still awaited
  // and not from a refused connection.
  EXPECT_TRUE(testapp::WaitUntil([&] { return !stalled.fRequests.isEmpty(); }));

  // The time-out ends the sign-in: not connected, told so, Reconnect on.
  ASSERT_TRUE(testapp::WaitUntil([&] { return !explorer->SignIn().IsConnecting(); }, 10000));
  EXPECT_EQ(explorer->SignIn().SignInState(), eNotConnected);
  EXPECT_EQ(explorer->MusicPage()->StateText(), "Not connected to the library");
  // Exactly one message: the update check adds none of its own when the service does not answer.
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_EQ(Messages()[0], tSignInC::NotConnectedText());
  EXPECT_EQ(fRequests.back().fCaption, "Music Directory not Connected");
  QPushButton *reconnect = explorer->MusicPage()->ReconnectButton();
  EXPECT_TRUE(reconnect->isEnabled());
  EXPECT_TRUE(explorer->TemplatesPage()->ReconnectButton()->isEnabled());

  // Once the service answers, Reconnect reaches it.
  WriteOptionString("ServiceURL", Service().Endpoint());
  // No version is offered, so no update message can raise the count checked at the end of the
  // test.
  OfferUpdate("", 0);
  QTest::mouseClick(reconnect, Qt::LeftButton);
  EXPECT_EQ(explorer->MusicPage()->State(), TLibraryPage::eConnecting);
  EXPECT_FALSE(reconnect->isEnabled());
  ASSERT_TRUE(testapp::WaitUntil([&] { return !explorer->SignIn().IsConnecting(); }));
  EXPECT_EQ(explorer->SignIn().SignInState(), eGuest);
  EXPECT_TRUE(explorer->MusicPage()->IsConnected());
  EXPECT_EQ(explorer->MusicPage()->StateText(), "Connected to the library as a guest");
  EXPECT_FALSE(reconnect->isEnabled());
  // Still the one message from the time-out; a successful reconnect shows nothing.
  EXPECT_EQ(Messages().size(), 1);
}

TEST_F(MainOnline, TheUpdateCheckSaysWhatEachLevelCallsForAndARequiredOneEndsTheProgram) {
  WriteOptionBool("DisableWizard", true);
  const QString download = Service().Base() + "/download";
  struct tCaseR {
    int fLevel;
    QString fMessage; // empty: nothing is shown
  } cases[] = {
      {0, {}},
      {1, "A new version of Vantorel is available (9.1.0.0), you may upgrade now at " + download},
      {2, "A new version of Vantorel is available (9.1.0.0), it is highly recommended that "
          "upgrade now at " +
              download},
      {3, "A new version of Vantorel is available (9.1.0.0), you must upgrade now at " + download},
  };
  // Each level gets a window of its own, because the check is made when the window starts.
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fLevel);
    WriteOptionString("ServiceURL", Service().Endpoint());
    // For level 0 the file gets an empty version with level 1, so it is the missing version, not
    // the level, that must keep the check silent.
    OfferUpdate(c.fLevel ? "9.1.0.0" : "", c.fLevel ? c.fLevel : 1);
    fRequests.clear();
    TMain &main = MakeMain();
    // What is waited for grows with the level: 0 needs only the end of the sign-in, 1 and 2 a
    // message as well, and 3 also a window that is no longer visible.
    ASSERT_TRUE(testapp::WaitUntil([&] {
      return !main.ExplorerFrame()->SignIn().IsConnecting() &&
             (c.fMessage.isEmpty() || !Messages().isEmpty()) &&
             (c.fLevel != 3 || !main.isVisible());
    }));
    // Gives a late or second message time to appear, as the checks below count them.
    testapp::ProcessFor(200);
    if (c.fMessage.isEmpty()) {
      EXPECT_TRUE(Messages().isEmpty());
    } else {
      ASSERT_EQ(Messages().size(), 1);
      EXPECT_EQ(Messages()[0], c.fMessage);
      EXPECT_EQ(fRequests[0].fKind, ui::tDialogKindE::eMessage);
    }
    // Level 3 closes the window after the message; the program's loop then
    // ends as for any last window closed, with status 0.
    EXPECT_EQ(main.isVisible(), c.fLevel != 3);
    if (c.fLevel == 3) {
      EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
      // A top-level window left visible would keep Qt from treating the main window as the last
      // one closed, and the program would run on.
      for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible()) << widget->objectName().toStdString();
    }
    // The window goes before the next level is written and a new one made; main refers to it and
    // must not be used after this.
    fMain.reset();
  }
}

TEST_F(MainOnline, AFailedUpdateCheckIsSilent) {
  // A process of its own, since stopping the shared one would take the service from the other
  // tests. Its endpoint is read while it still runs.
  tServiceProcessC stopped(false);
  WriteOptionString("ServiceURL", stopped.Endpoint());
  stopped.Stop();
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  ASSERT_TRUE(testapp::WaitUntil([&] { return !main.ExplorerFrame()->SignIn().IsConnecting(); }));
  // The update check may end after the sign-in, so a message from it gets time to show before the
  // count.
  testapp::ProcessFor(200);
  // Only the sign-in's own message: nothing of the update check.
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_EQ(Messages()[0], tSignInC::NotConnectedText());
  EXPECT_TRUE(main.isVisible());
}
