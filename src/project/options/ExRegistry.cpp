/*
 * Keeps typed values in a QSettings store, either the native registry or an INI file, behind an
 * interface of opening and closing keys. The constructor picks the store from SettingsFile(),
 * OpenKey() turns a key path into a QSettings group, and reads and writes then act inside that
 * group until CloseKey(). With no key open most value methods throw, while ValueExists() and
 * ReadBool() answer as if the value were absent. Each write is synced at once, but only
 * WriteStringList() turns a failed sync into an exception.
 */
#include "ExRegistry.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <cerrno>
#include <system_error>

namespace {
// Guards gOverride, which is set and read from the free functions below. An empty override means
// that none is set.
QMutex gLocationMutex;
QString gOverride;

QString SystemText(int rCode) {
  const std::string text = std::error_code(rCode, std::system_category()).message();
  // An unknown code has no text of its own.
  if (text.rfind("Unknown error", 0) == 0)
    return QString();
  return QString::fromLocal8Bit(text.c_str());
}

// The group of a key path below the account key ("" for the account key
// itself); a key elsewhere keeps its whole path.
QString GroupOf(const QString &rKey) {
  // For example, "\Software\Vantorel\Vantorel\Options" loses its leading backslash, then the
  // account prefix in whatever case, and ends as "Options".
  QString key = rKey;
  key.replace(QLatin1Char('/'), QLatin1Char('\\'));
  while (key.startsWith(QLatin1Char('\\')))
    key.remove(0, 1);
  while (key.endsWith(QLatin1Char('\\')))
    key.chop(1);
  QString account = QString::fromLatin1(kAccountKey).mid(1);
  if (key.compare(account, Qt::CaseInsensitive) == 0)
    return QString();
  // The added separator makes the prefix match end at a whole key name, so a neighbour that merely
  // starts with the same letters is not cut.
  account += QLatin1Char('\\');
  if (key.startsWith(account, Qt::CaseInsensitive))
    key = key.mid(account.size());
  // Skipping empty parts folds doubled separators; the parts are joined with "/", which QSettings
  // uses between groups.
  QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  // Subkeys compare without regard to case; the file keeps one spelling.
  if (!parts.isEmpty() && parts.first().compare(QLatin1String("Options"), Qt::CaseInsensitive) == 0)
    parts.first() = QStringLiteral("Options");
  return parts.join(QLatin1Char('/'));
}

[[noreturn]] void InvalidType(const QString &rName) {
  throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(rName).toStdString());
}

bool IsText(const QVariant &rValue) {
  return rValue.typeId() == QMetaType::QString;
}
} // namespace

EExRegistryException::EExRegistryException(int rErrorCode, const QString &rOperation)
    : ERegistryException([&] {
        // The text is built inside the initializer because runtime_error takes its message only on
        // construction. On Linux, ENOENT gives "Error 2 : No such file or directory:" followed by
        // the operation.
        const QString text = SystemText(rErrorCode);
        const QString head = text.isEmpty()
                                 ? QStringLiteral("Error %1").arg(rErrorCode)
                                 : QStringLiteral("Error %1 : %2").arg(rErrorCode).arg(text);
        return (head + QLatin1Char(':') + rOperation).toStdString();
      }()),
      fErrorCode(rErrorCode) {}

void SetSettingsFile(const QString &rPath) {
  QMutexLocker lock(&gLocationMutex);
  gOverride = rPath;
}

QString SettingsFile() {
  {
    // The lock covers only the override, and the returned copy is made before it is released.
    QMutexLocker lock(&gLocationMutex);
    if (!gOverride.isEmpty())
      return gOverride;
  }
  const QString fromEnv = qEnvironmentVariable("VANTOREL_SETTINGS");
  if (!fromEnv.isEmpty())
    return fromEnv;
#ifdef Q_OS_WIN
  return QStringLiteral("HKEY_LOCAL_MACHINE") + QString::fromLatin1(kAccountKey);
#else
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Vantorel/Vantorel.ini");
#endif
}

TExRegistry::TExRegistry() {
  // The location is settled once per object, so a later SetSettingsFile() affects only registries
  // constructed after it.
  const QString file = SettingsFile();
#ifdef Q_OS_WIN
  if (file.startsWith(QLatin1String("HKEY_"), Qt::CaseInsensitive)) {
    fSettings = std::make_unique<QSettings>(file, QSettings::NativeFormat);
    return;
  }
#endif
  fSettings = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

TExRegistry::~TExRegistry() {
  if (fSettings)
    fSettings->sync();
}

bool TExRegistry::OpenKey(const QString &rKey, bool rCanCreate) {
  // QSettings groups nest, so a key still open would become the parent of the new one. It also
  // means that a failed open leaves no key open.
  CloseKey();
  // Keys are opened with full access, reading too: a store that cannot be
  // written opens no key.
  if (!fSettings->isWritable())
    return false;
  const QString group = GroupOf(rKey);
  // The account key has an empty group and passes without a check. Other groups are looked up from
  // the top level, which works because CloseKey() has just left every group.
  if (!rCanCreate && !group.isEmpty() &&
      !fSettings->childGroups().contains(group.section(QLatin1Char('/'), 0, 0))) {
    return false;
  }
  if (!group.isEmpty())
    fSettings->beginGroup(group);
  // A flag is needed because the account key opens no group, so an empty group() cannot tell an
  // open key from a closed one.
  fOpen = true;
  return true;
}

void TExRegistry::CloseKey() {
  if (!fOpen)
    return;
  while (!fSettings->group().isEmpty())
    fSettings->endGroup();
  fOpen = false;
}

void TExRegistry::requireKey() const {
  if (!fOpen)
    throw ERegistryException("No key is open");
}

bool TExRegistry::flush() {
  fSettings->sync();
  return fSettings->status() == QSettings::NoError;
}

bool TExRegistry::ValueExists(const QString &rName) const {
  return fOpen && fSettings->contains(rName);
}

void TExRegistry::DeleteValue(const QString &rName) {
  requireKey();
  fSettings->remove(rName);
  flush();
}

int TExRegistry::ReadInteger(const QString &rName, int rDefault) const {
  requireKey();
  const QVariant value = fSettings->value(rName);
  if (!value.isValid())
    return rDefault;
  // An INI file loaded from disk yields numbers as text, while other values can arrive as
  // integers, so both forms are accepted.
  if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::UInt ||
      value.typeId() == QMetaType::LongLong)
    return static_cast<int>(value.toLongLong());
  bool ok = false;
  // For a value that is not text, ok stays false and the call raises the same error as for "abc"
  // or for a number outside the int range. Spaces around the digits are allowed.
  const int result = IsText(value) ? value.toString().trimmed().toInt(&ok) : 0;
  if (!ok)
    InvalidType(rName);
  return result;
}

void TExRegistry::WriteInteger(const QString &rName, int rValue) {
  requireKey();
  fSettings->setValue(rName, rValue);
  flush();
}

bool TExRegistry::ReadBool(const QString &rName, bool rDefault) const {
  if (!ValueExists(rName))
    return rDefault;
  // Any number but 0 reads as true. The text "true" is no number and raises ERegistryException
  // instead of giving the default.
  return ReadInteger(rName, 0) != 0;
}

void TExRegistry::WriteBool(const QString &rName, bool rValue) {
  WriteInteger(rName, rValue ? 1 : 0);
}

QString TExRegistry::ReadString(const QString &rName, const QString &rDefault) const {
  requireKey();
  const QVariant value = fSettings->value(rName);
  if (!value.isValid())
    return rDefault;
  // Numbers are not turned into text here: a value held as an integer raises the error.
  if (!IsText(value))
    InvalidType(rName);
  return value.toString();
}

void TExRegistry::WriteString(const QString &rName, const QString &rValue) {
  requireKey();
  fSettings->setValue(rName, rValue);
  flush();
}

void TExRegistry::ReadStringList(const QString &rName, QStringList &rList) const {
  // Cleared before any check, so the caller's list is empty, not stale, when an exception leaves
  // this method.
  rList.clear();
  if (!fOpen)
    throw EExRegistryException(ENOENT, QStringLiteral("Unable read MULTI_SZ value"));
  const QVariant value = fSettings->value(rName);
  if (!value.isValid()) {
    // An invalid value alone does not say why, so the store's status separates a denied access
    // from a value that is absent.
    const int code = fSettings->status() == QSettings::AccessError ? EACCES : ENOENT;
    throw EExRegistryException(code, QStringLiteral("Unable read MULTI_SZ value"));
  }
#ifdef Q_OS_WIN
  // The native store hands a multi-string value over as a list already cut
  // at its first empty string.
  if (value.typeId() == QMetaType::QStringList) {
    for (const QString &s : value.toStringList()) {
      if (s.isEmpty())
        break;
      rList.append(s);
    }
    return;
  }
#endif
  // Elsewhere a multi-string value is kept in its raw form: UTF-8 strings,
  // each followed by a zero byte, and one more zero byte at the end.
  if (value.typeId() != QMetaType::QByteArray)
    throw ERegistryException("String list expected");
  const QByteArray raw = value.toByteArray();
  qsizetype start = 0;
  // The bytes "ab", 0, "c", 0, 0 give "ab" from 0 to 2 and "c" from 3 to 4; the empty item at 5
  // ends the loop. If the last zero byte is lacking, the rest of the data is taken as the final
  // string.
  while (start < raw.size()) {
    const qsizetype end = raw.indexOf('\0', start);
    const QByteArray item = raw.mid(start, (end < 0 ? raw.size() : end) - start);
    if (item.isEmpty())
      break;
    rList.append(QString::fromUtf8(item));
    if (end < 0)
      break;
    start = end + 1;
  }
}

void TExRegistry::WriteStringList(const QString &rName, const QStringList &rList) {
  if (!fOpen)
    throw EExRegistryException(EACCES, QStringLiteral("Unable to write MULTI_SZ value"));
#ifdef Q_OS_WIN
  fSettings->setValue(rName, rList);
#else
  QByteArray raw;
  // An empty list leaves one zero byte and reads back empty. An empty string inside the list ends
  // it for the reader: "a", "", "b" reads back as "a" alone.
  for (const QString &s : rList) {
    raw += s.toUtf8();
    raw += '\0';
  }
  raw += '\0';
  fSettings->setValue(rName, raw);
#endif
  if (!flush())
    throw EExRegistryException(EACCES, QStringLiteral("Unable to write MULTI_SZ value"));
}
