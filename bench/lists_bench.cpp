// Keyed-list loading benchmark: seconds to load 100 k and 1 M integer keys
// in ascending, descending and random order, one Add at a time and in one
// AddAll; then a project whose N photos are all missing, from the first
// AddEvent until every event is gone.
//
//   lists_bench [--random-adds] [--photos N]
//
// One Add per key in random order shifts a quarter of the list per key on
// average, so the 1 M random row of single Adds runs only with
// --random-adds (a minute or more); readers load through AddAll.

#include "base/lists/IntegerList.h"
#include "project/Event.h"
#include "project/Project.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point rFrom) {
  return std::chrono::duration<double>(Clock::now() - rFrom).count();
}

std::vector<int32_t> Keys(int rCount, const char *rOrder) {
  std::vector<int32_t> keys(rCount);
  std::iota(keys.begin(), keys.end(), 0);
  if (rOrder[0] == 'd')
    std::reverse(keys.begin(), keys.end());
  else if (rOrder[0] == 'r')
    std::shuffle(keys.begin(), keys.end(), std::mt19937(12345));
  return keys;
}

double SingleAdds(const std::vector<int32_t> &rKeys) {
  const auto t0 = Clock::now();
  tIntegerListC<int> list;
  for (const int32_t key : rKeys)
    list.Add(key, key);
  return list.Count() == int(rKeys.size()) ? Seconds(t0) : -1;
}

double BulkAdd(const std::vector<int32_t> &rKeys) {
  std::vector<tIntegerListC<int>::tEntryR> entries;
  entries.reserve(rKeys.size());
  for (const int32_t key : rKeys)
    entries.push_back({key, key});
  const auto t0 = Clock::now();
  tIntegerListC<int> list;
  list.AddAll(std::move(entries));
  return list.Count() == int(rKeys.size()) ? Seconds(t0) : -1;
}

double MissingPhotos(int rCount, const QString &rFolder) {
  tProjectC project;
  const auto t0 = Clock::now();
  for (int i = 0; i < rCount; ++i) {
    auto *event = new tEventC;
    event->fFileName = QString("%1/missing-%2.jpg").arg(rFolder).arg(i);
    project.AddEvent(i * 10, event);
  }
  QDeadlineTimer deadline(600000);
  while ((project.Count() > 0 || !project.AllLoaded()) && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  return project.Count() == 0 ? Seconds(t0) : -1;
}
} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const bool randomAdds = args.contains("--random-adds");
  const int photosAt = args.indexOf("--photos");
  const std::vector<int> photoCounts = photosAt > 0 && photosAt + 1 < args.size()
                                           ? std::vector<int>{args[photosAt + 1].toInt()}
                                           : std::vector<int>{50000, 100000};

  std::printf("tIntegerListC<int> load, seconds (sorted, no duplicates)\n");
  std::printf("%-9s %-10s %10s %10s\n", "keys", "order", "Add", "AddAll");
  for (const int count : {100000, 1000000})
    for (const char *order : {"ascending", "descending", "random"}) {
      const std::vector<int32_t> keys = Keys(count, order);
      const bool skip = count > 100000 && order[0] == 'r' && !randomAdds;
      const double single = skip ? 0 : SingleAdds(keys);
      const double bulk = BulkAdd(keys);
      if (skip)
        std::printf("%-9d %-10s %10s %10.3f\n", count, order, "skipped", bulk);
      else
        std::printf("%-9d %-10s %10.3f %10.3f\n", count, order, single, bulk);
    }

  QTemporaryDir folder; // stays empty: every photo is missing
  std::printf("\nproject with every photo missing: seconds until all events are removed\n");
  for (const int count : photoCounts)
    std::printf("%-9d photos %10.3f\n", count, MissingPhotos(count, folder.path()));
  return 0;
}
