#pragma once
// The borderless "Loading..." box, shown modally while a project's music and
// photos load. The main window arms it when a load starts (BeginLoading),
// shows it (ShowModal) and tells it when loading is done (LoadingDone).
// Being told before it is shown (a project without music, a load that ended
// at once) makes the next ShowModal return without showing it; a late
// LoadingDone after the box closed does nothing to the next load, which is
// armed again. The user cannot close it.

#include <QDialog>

class QLabel;

class TLoading : public QDialog {
  Q_OBJECT
public:
  explicit TLoading(QWidget *rParent = nullptr);

  void BeginLoading();
  void LoadingDone();
  // Runs the box modally until loading is done; returns at once when it is.
  void ShowModal();
  bool IsLoading() const { return fLoading; }

public slots:
  void reject() override;

private:
  QLabel *fText;
  bool fLoading = false;
};
