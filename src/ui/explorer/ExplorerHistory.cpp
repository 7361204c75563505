#include "ExplorerHistory.h"

#include "project/options/ExRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {
constexpr auto kFolders = "PreviousImageFolder";
constexpr auto kImages = "PreviousImages";
constexpr auto kImageTimes = "ImageHistory";
constexpr auto kProjects = "PreviousProjects";

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

// A value that is missing or cannot be read is an empty list.
QStringList ReadList(const TExRegistry &rStore, const char *rName) {
  QStringList list;
  try {
    rStore.ReadStringList(QString::fromLatin1(rName), list);
  } catch (const ERegistryException &) {
    list.clear();
  }
  return list;
}

// A list the store refuses to take is simply not remembered: the history
// is a convenience, never a reason to fail the user's action.
bool WriteList(TExRegistry &rStore, const char *rName, const QStringList &rList) {
  try {
    rStore.WriteStringList(QString::fromLatin1(rName), rList);
    return true;
  } catch (const ERegistryException &) {
    return false;
  }
}

bool Contains(const QStringList &rList, const QString &rPath) {
  return std::any_of(rList.begin(), rList.end(),
                     [&](const QString &s) { return tExplorerHistoryC::SamePath(s, rPath); });
}

// Appends rPath, dropping the oldest entries past the limit.
void AppendLimited(QStringList &rList, const QString &rPath) {
  while (rList.size() >= tExplorerHistoryC::kMaxEntries)
    rList.removeFirst();
  rList.append(rPath);
}
// One thread keeps the writes in the order they were asked for.
QThreadPool &Writer() {
  static QThreadPool *pool = [] {
    auto *p = new QThreadPool;
    p->setMaxThreadCount(1);
    return p;
  }();
  return *pool;
}

bool OpenAccount(TExRegistry &rStore, bool rCanCreate = false) {
  return rStore.OpenKey(QString::fromLatin1(kAccountKey), rCanCreate);
}
} // namespace

void tExplorerHistoryC::Flush() {
  Writer().waitForDone();
}

bool tExplorerHistoryC::CreateAccountKey() const {
  // The store is read after the queued writes have landed.
  Flush();
  TExRegistry store;
  return OpenAccount(store, true);
}

bool tExplorerHistoryC::CanOpen() const {
  // The store is read after the queued writes have landed.
  Flush();
  TExRegistry store;
  return OpenAccount(store);
}

QStringList tExplorerHistoryC::ImageFolders() const {
  // The store is read after the queued writes have landed.
  Flush();
  TExRegistry store;
  if (!OpenAccount(store))
    return {};
  return ReadList(store, kFolders);
}

QStringList tExplorerHistoryC::Projects() const {
  // The store is read after the queued writes have landed.
  Flush();
  TExRegistry store;
  if (!OpenAccount(store))
    return {};
  return ReadList(store, kProjects);
}

QList<tExplorerHistoryC::tUsedImageR> tExplorerHistoryC::UsedImages() const {
  // The store is read after the queued writes have landed.
  Flush();
  TExRegistry store;
  if (!OpenAccount(store))
    return {};
  const QStringList images = ReadList(store, kImages);
  const QStringList times = ReadList(store, kImageTimes);
  QList<tUsedImageR> result;
  if (images.isEmpty() || times.isEmpty())
    return result;
  // Pair by pair; a line without its partner has nothing to show.
  const qsizetype n = std::min(images.size(), times.size());
  for (qsizetype i = 0; i < n; ++i)
    result.append({images[i], times[i]});
  return result;
}

bool tExplorerHistoryC::HasUsedImages() const {
  // The store is read after the queued writes have landed.
  Flush();
  TExRegistry store;
  if (!OpenAccount(store))
    return false;
  return !ReadList(store, kImages).isEmpty();
}

tExplorerHistoryC::tRememberedR tExplorerHistoryC::RememberImage(const QString &rPath,
                                                                 const QDateTime &rNow) const {
  tRememberedR result;
  // The store is read after the queued writes have landed.
  Flush();
  TExRegistry store;
  result.fKeyOpen = OpenAccount(store);
  QStringList folders = result.fKeyOpen ? ReadList(store, kFolders) : QStringList();
  const QString folder = FolderOf(rPath);
  if (!Contains(folders, folder)) {
    AppendLimited(folders, folder);
    if (result.fKeyOpen)
      result.fFolderAdded = WriteList(store, kFolders, folders);
  }
  QStringList images = result.fKeyOpen ? ReadList(store, kImages) : QStringList();
  if (Contains(images, rPath))
    return result;
  result.fImageAdded = true;
  result.fWhen = WhenText(rNow);
  if (!result.fKeyOpen)
    return result;
  QStringList times = ReadList(store, kImageTimes);
  images.append(rPath);
  times.append(result.fWhen);
  if (WriteList(store, kImages, images))
    WriteList(store, kImageTimes, times);
  return result;
}

bool tExplorerHistoryC::AddRecentProject(const QString &rPath) const {
  // The store is read after the queued writes have landed.
  Flush();
  TExRegistry store;
  if (!OpenAccount(store))
    return false;
  QStringList projects = ReadList(store, kProjects);
  if (Contains(projects, rPath))
    return false;
  AppendLimited(projects, rPath);
  return WriteList(store, kProjects, projects);
}

void tExplorerHistoryC::ClearUsedImages() const {
  // The store is read after the queued writes have landed.
  Flush();
  TExRegistry store;
  if (!OpenAccount(store))
    return;
  store.DeleteValue(QString::fromLatin1(kImages));
  store.DeleteValue(QString::fromLatin1(kImageTimes));
}

QString tExplorerHistoryC::ReadText(const QString &rName) const {
  // The store is read after the queued writes have landed.
  Flush();
  TExRegistry store;
  if (!OpenAccount(store))
    return {};
  try {
    return store.ReadString(rName);
  } catch (const ERegistryException &) {
    return {};
  }
}

void tExplorerHistoryC::WriteText(const QString &rName, const QString &rValue) const {
  // The settings file in use now, even if it is moved before the write runs.
  const QString file = SettingsFile();
  (void)QtConcurrent::run(&Writer(), [file, rName, rValue] {
    if (SettingsFile() != file)
      return;
    TExRegistry store;
    if (store.OpenKey(QString::fromLatin1(kAccountKey), false))
      store.WriteString(rName, rValue);
  });
}

QString tExplorerHistoryC::FolderOf(const QString &rPath) {
  return QDir::toNativeSeparators(QFileInfo(rPath).absolutePath() + QLatin1Char('/'));
}

QString tExplorerHistoryC::WhenText(const QDateTime &rWhen) {
  const QLocale locale = QLocale::system();
  return locale.toString(rWhen.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         locale.toString(rWhen.time(), QLocale::LongFormat);
}

bool tExplorerHistoryC::SamePath(const QString &rA, const QString &rB) {
  return QString::compare(QDir::cleanPath(rA), QDir::cleanPath(rB), kPathCase) == 0;
}
