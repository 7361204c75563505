#pragma once
// Said once a video has been shared: the address of its page on the
// service, with "Copy Link" (to send it to others) and "Open in Browser".
// Not modal: the window goes on meanwhile.

#include <QDialog>

class QLabel;
class QPushButton;

class TVideoShared : public QDialog {
  Q_OBJECT
public:
  explicit TVideoShared(QWidget *rParent = nullptr);

  // Shows the box for the page at rAddress.
  void ShowFor(const QString &rAddress);
  QString Address() const { return fAddress; }

  QLabel *AddressLabel() const { return fAddressLabel; }
  QPushButton *CopyButton() const { return fCopy; }
  QPushButton *OpenButton() const { return fOpen; }
  QPushButton *CloseButton() const { return fClose; }

private:
  QString fAddress;
  QLabel *fAddressLabel;
  QPushButton *fCopy;
  QPushButton *fOpen;
  QPushButton *fClose;
};
