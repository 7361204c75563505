#pragma once
// What the window shows in the timelines' place while no project is open:
// the ways in (one's own song, the bundled sample, the wizard) and the
// projects opened before. It only announces the person's choice; the
// window acts on it.

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

class TWelcomePanel : public QWidget {
  Q_OBJECT
public:
  explicit TWelcomePanel(QWidget *rParent = nullptr);

  // rPaths: the recent projects, the latest first; missing files are left out.
  void SetRecentProjects(const QStringList &rPaths);
  QStringList RecentProjects() const { return fRecent; }
  // rWhyNot: the tool tip of the disabled button when it is not available.
  void SetWizardAvailable(bool rAvailable, const QString &rWhyNot = {});
  void SetSampleAvailable(bool rAvailable);

  QPushButton *SongButton() const { return fSongBtn; }
  QPushButton *SampleButton() const { return fSampleBtn; }
  QPushButton *WizardButton() const { return fWizardBtn; }
  // The button of recent project rIndex (as given), or null.
  QPushButton *RecentButton(int rIndex) const;

signals:
  void StartWithSong();
  void OpenSample();
  void StartWizard();
  void OpenRecent(const QString &rPath);

private:
  QPushButton *fSongBtn, *fSampleBtn, *fWizardBtn;
  QLabel *fRecentLbl;
  QVBoxLayout *fRecentLayout;
  QList<QPushButton *> fRecentBtns;
  QStringList fRecent;
};
