#pragma once
// The borderless progress box of long work (making a video): a step text, a
// bar from 0 to 100 and a "Cancel" button. Showing it empties the text and
// zeroes the bar; the owner sets both as the work advances and hides the box
// when the work ends. "Cancel" (or Escape) asks once per showing: the box
// stays up until the owner, having stopped the work, hides it. The owner's
// window may be disabled meanwhile; the box, a window of its own, is not.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TProgress : public QDialog {
  Q_OBJECT
public:
  explicit TProgress(QWidget *rParent = nullptr);

  void SetStep(const QString &rText);
  // Clamped to 0..100.
  void SetPosition(int rPercent);
  QString Step() const;
  int Position() const;

  QLabel *StepLabel() const { return fStep; }
  QProgressBar *Bar() const { return fBar; }
  QPushButton *CancelButton() const { return fCancel; }

signals:
  void CancelRequested();

public slots:
  void reject() override;

protected:
  void showEvent(QShowEvent *rEvent) override;
  void changeEvent(QEvent *rEvent) override;

private:
  QLabel *fStep;
  QProgressBar *fBar;
  QPushButton *fCancel;
};
