#pragma once
// Shared by the kinds' menu, frame and prompt tests: a real project with a
// wide and a tall photo loaded from files, a count of its change
// notifications, menu dumps and typing of any text.

#include "imaging/TestPhotos.h"
#include "project/Event.h"
#include "project/EventRef.h"
#include "project/Project.h"
#include "render/kinds/KenBurnsEffect.h"
#include "render/kinds/ShapeTransition.h"
#include "render/kinds/TextOverlay.h"
#include "support/TestApp.h"
#include "ui/kinds/KindUi.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace kindtest {

class tKindProjectF : public ::testing::Test {
protected:
  static constexpr int kWideTime = 1000;
  static constexpr int kTallTime = 5000;

  void SetUp() override {
    AddPhoto(kWideTime, "wide.jpg", 1024, 683);
    AddPhoto(kTallTime, "tall.jpg", 576, 768);
    ASSERT_TRUE(testapp::WaitUntil([this] { return fProject.AllLoaded(); }));
    QObject::connect(&fProject, &tProjectC::OnChange, [this] { ++fChanges; });
  }

  tEventC *Wide() const { return fProject.EventAtTime(kWideTime); }
  tEventC *Tall() const { return fProject.EventAtTime(kTallTime); }

  // A photo cut off halfway, placed at rTime: the project's loader fails to
  // decode it on a worker, and the project frees its event at a later turn
  // of the event loop, as for any damaged photo dropped on the timeline.
  // Until then the event is there, with an effect, a transition and an
  // overlay for the items to act on.
  tEventRefR AddDamagedPhoto(int rTime) {
    const QString path = fDir.filePath(QStringLiteral("damaged-%1.jpg").arg(rTime));
    const QByteArray jpeg = testphotos::EncodeJpeg(testphotos::MakePicture(640, 480));
    EXPECT_TRUE(testphotos::WriteFile(path, jpeg.left(jpeg.size() / 2)));
    auto *event = new tEventC;
    event->fFileName = path;
    event->SetEffect(std::make_unique<tKenBurnsEffectC>(640, 480));
    event->SetTransition(std::make_unique<tShapeTransitionC>());
    event->SetOverlay(std::make_unique<tTextOverlayC>());
    fProject.AddEvent(rTime, event);
    return tEventRefR::Of(event);
  }

  QTemporaryDir fDir;
  tProjectC fProject;
  int fChanges = 0;

private:
  void AddPhoto(int rTime, const char *rName, int rWidth, int rHeight) {
    const QString path = fDir.filePath(QString::fromLatin1(rName));
    ASSERT_TRUE(testphotos::WriteJpeg(path, rWidth, rHeight));
    auto *event = new tEventC;
    event->fFileName = path;
    fProject.AddEvent(rTime, event);
  }
};

// A menu as lines "tag caption", "[x] tag caption" when checked, "tag -"
// for a separator and "tag caption >" for an item with a submenu.
inline QStringList Dump(const QMenu *rMenu) {
  QStringList lines;
  for (const QAction *item : rMenu->actions()) {
    QString line = QString::number(ui::MenuTag(item)) + ' ';
    if (item->isSeparator()) {
      line += '-';
    } else {
      line += item->text();
      if (item->menu())
        line += QStringLiteral(" >");
      if (item->isChecked())
        line.prepend(QStringLiteral("[x] "));
    }
    lines << line;
  }
  return lines;
}

// The item of rMenu (or of its submenus, by a path of captions) captioned
// rCaption.
inline QAction *Item(const QMenu *rMenu, const QStringList &rPath) {
  const QMenu *menu = rMenu;
  QAction *found = nullptr;
  for (const QString &caption : rPath) {
    if (!menu)
      return nullptr;
    found = nullptr;
    for (QAction *item : menu->actions())
      if (!item->isSeparator() && item->text() == caption)
        found = item;
    if (!found)
      return nullptr;
    menu = found->menu();
  }
  return found;
}

// Types rText into rWidget as key presses, one per character, whatever
// script it is in (characters beyond 16 bits included).
inline void TypeText(QWidget *rWidget, const QString &rText) {
  for (const char32_t c : rText.toUcs4())
    QTest::sendKeyEvent(QTest::Click, rWidget, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                        Qt::NoModifier);
}

// Runs rAnswer on the first modal dialog to open (for example while a
// menu item waits in its prompt's event loop).
inline void AnswerNextModal(std::function<void(QWidget *rDialog)> rAnswer) {
  auto *poll = new QTimer(QCoreApplication::instance());
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, rAnswer = std::move(rAnswer)] {
    QWidget *dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->isVisible())
      return;
    poll->stop();
    poll->deleteLater();
    rAnswer(dialog);
  });
  poll->start();
}

// While it lives, closes every modal dialog that opens and counts them, so
// that a test that expects none fails instead of waiting for an answer.
class tModalGuardC {
public:
  tModalGuardC() {
    fPoll.setInterval(10);
    QObject::connect(&fPoll, &QTimer::timeout, [this] {
      QWidget *modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible())
        return;
      ++fOpened;
      modal->close();
    });
    fPoll.start();
  }
  int fOpened = 0;

private:
  QTimer fPoll;
};

} // namespace kindtest
