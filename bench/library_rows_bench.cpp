// Library entry rows benchmark: a thousand track rows (TFrame1) listed into
// the "My Music" page's scrolling list as a category's listing fills it, on
// the window thread, and the list scrolled a page at a time, each scroll repainted at
// once. Prints the listing's milliseconds and the mean and worst per scroll
// beside the aims.
//
// Usage: library_rows_bench [--rows N]

#include "ui/explorer/TLibraryContent.h"
#include "ui/library/TFrame1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  int rows = 1000;
  const QStringList args = app.arguments();
  if (const qsizetype at = args.indexOf("--rows"); at > 0 && at + 1 < args.size())
    rows = args[at + 1].toInt();

  TLibraryContent page("My Music", true);
  page.resize(900, 400);
  page.show();
  app.processEvents();
  QScrollArea &area = *page.List();

  QElapsedTimer timer;
  timer.start();
  page.ClearRows();
  for (int i = 0; i < rows; ++i) {
    auto *row = new TFrame1;
    row->SetEntry(QString("Track %1").arg(i), "Vantorel", "3:20",
                  "A generated track at 120 beats per minute");
    page.AddRow(row);
  }
  page.ShowRows();
  // Laid out and painted: what the person sees.
  area.viewport()->repaint();
  app.processEvents();
  const double listing = timer.nsecsElapsed() / 1e6;

  QScrollBar *bar = area.verticalScrollBar();
  double mean = 0, worst = 0;
  int steps = 0;
  for (int at = 0; at <= bar->maximum(); at += bar->pageStep() / 2, ++steps) {
    timer.restart();
    bar->setValue(at);
    area.viewport()->repaint();
    const double ms = timer.nsecsElapsed() / 1e6;
    mean += ms;
    worst = std::max(worst, ms);
  }
  mean /= std::max(1, steps);
  std::printf("listing %d rows                  %8.1f ms  (aim <= 300 ms)\n", rows, listing);
  std::printf("scrolling half a page, %4d steps  mean %6.2f ms  worst %6.2f ms  (aim <= 16 ms)\n",
              steps, mean, worst);
  return 0;
}
