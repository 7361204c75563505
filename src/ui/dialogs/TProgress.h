#pragma once
// The borderless progress box of long work (making a video): a step text, a
// bar from 0 to 100 and a "Cancel" button. Showing it empties the text and
// zeroes the bar; the owner sets both as the work advances and hides the box
// when the work ends. "Cancel" (or Escape) asks once per showing: the box
// stays up until the owner, having stopped the work, hides it. The owner's
// window may be disabled meanwhile; the box, a window of its own, is not.
// Once enough is done to judge, a line under the bar tells how long the
// rest should take ("About 1:20 left").

#include <QDialog>
#include <functional>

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

  // The clock the estimate reads, in milliseconds; a steady clock unless a
  // test gives its own. Read when the box is shown and at each position.
  using tClockF = std::function<qint64()>;
  void SetClock(tClockF rClock);
  // Milliseconds since the box was shown.
  qint64 Elapsed() const;
  // "About 1:20 left", or empty while too little is done to judge.
  QString Estimate() const;
  // "0:42", "1:05:09": minutes and seconds, hours in front when there are.
  static QString FormatDuration(qint64 rMilliseconds);

  // Before this much is done, or this soon, an estimate would be a guess.
  static constexpr int kEstimateFromPercent = 3;
  static constexpr qint64 kEstimateFromMs = 2000;

  QLabel *StepLabel() const { return fStep; }
  QLabel *EstimateLabel() const { return fEstimate; }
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
  void UpdateEstimate();

  QLabel *fStep;
  QLabel *fEstimate;
  tClockF fClock;
  qint64 fStart = 0;
  QProgressBar *fBar;
  QPushButton *fCancel;
};
