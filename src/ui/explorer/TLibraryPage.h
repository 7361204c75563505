#pragma once
// A page of the service's library ("My Music", "Templates"). While the
// explorer connects it says so beside a busy indicator; once connected it
// shows whom the library is browsed as, above its listings once it has
// some; when the service could not be reached it is "Not connected", with a
// "Reconnect" button that runs the connection again.

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

class TLibraryPage : public QWidget {
  Q_OBJECT
public:
  enum tStateE { eNotConnected, eConnecting, eConnected };

  TLibraryPage(const QString &rName, const QString &rHeader, QWidget *rParent = nullptr);

  tStateE State() const { return fState; }
  bool IsConnected() const { return fState == eConnected; }
  // rWho: the text shown while connected and without listings.
  void SetState(tStateE rState, const QString &rWho = {});
  // Kept for callers that only know connected or not.
  void SetConnected(bool rConnected);
  void SetContent(QWidget *rContent);
  // The text of the state shown (while connected: whom the library is
  // browsed as).
  QString StateText() const;
  QPushButton *ReconnectButton() const { return fReconnect; }
  void SetReconnectEnabled(bool rEnabled);

signals:
  void ReconnectRequested();

private:
  tStateE fState = eNotConnected;
  QStackedWidget *fStates;
  QWidget *fNotConnectedPanel, *fConnectingPanel;
  QLabel *fNotConnected, *fConnecting, *fWho;
  QLabel *fWhoLine; // above the listings
  QProgressBar *fBusy;
  QPushButton *fReconnect;
  QWidget *fContent = nullptr;
};
