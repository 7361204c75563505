#pragma once
// A page of the service's library ("My Music", "Templates"). Until the
// explorer reaches the library the page is in its "Not connected" state,
// which it also returns to whenever the service cannot be reached.

#include <QWidget>

class QLabel;
class QStackedWidget;

class TLibraryPage : public QWidget {
  Q_OBJECT
public:
  TLibraryPage(const QString &rName, const QString &rHeader, QWidget *rParent = nullptr);

  bool IsConnected() const { return fConnected; }
  // Shows rContent (the page's listings) while connected, the state text
  // otherwise.
  void SetConnected(bool rConnected);
  void SetContent(QWidget *rContent);
  QString StateText() const;

private:
  bool fConnected = false;
  QStackedWidget *fStates;
  QLabel *fNotConnected;
  QWidget *fContent = nullptr;
};
