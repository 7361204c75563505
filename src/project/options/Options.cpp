/*
 * Reads and writes single options, with a new TExRegistry for each call, so the calls share no
 * open key. Reads fall back to their default when the key does not open or the value is absent.
 * The fallback does not cover a value of the wrong type: the ERegistryException then reaches the
 * caller.
 */
#include "Options.h"

#include "ExRegistry.h"

#include <QStringList>

namespace {
QString PopupName(int rKind) {
  return QStringLiteral("Popup-") + QString::number(rKind);
}

// Opens the options key; reads do not create it, writes do.
bool OpenOptions(TExRegistry &rRegistry, bool rForWriting) {
  return rRegistry.OpenKey(QString::fromLatin1(kOptionsKey), rForWriting);
}
} // namespace

bool ReadOptionBool(const QString &rName, bool rDefault) {
  TExRegistry registry;
  if (!OpenOptions(registry, false) || !registry.ValueExists(rName))
    return rDefault;
  return registry.ReadBool(rName, rDefault);
}

void WriteOptionBool(const QString &rName, bool rValue) {
  TExRegistry registry;
  if (OpenOptions(registry, true))
    registry.WriteBool(rName, rValue);
}

int ReadOptionInt(const QString &rName) {
  TExRegistry registry;
  // A stored -1 gives the same answer as an absent value, so callers cannot tell the two apart.
  if (!OpenOptions(registry, false) || !registry.ValueExists(rName))
    return -1;
  return registry.ReadInteger(rName, -1);
}

void WriteOptionInt(const QString &rName, int rValue) {
  TExRegistry registry;
  if (OpenOptions(registry, true))
    registry.WriteInteger(rName, rValue);
}

QString ReadOptionString(const QString &rName) {
  TExRegistry registry;
  if (!OpenOptions(registry, false) || !registry.ValueExists(rName))
    return QString();
  return registry.ReadString(rName);
}

void WriteOptionString(const QString &rName, const QString &rValue) {
  TExRegistry registry;
  if (OpenOptions(registry, true))
    registry.WriteString(rName, rValue);
}

bool IsPopupShown(int rKind) {
  // A kind with no stored value counts as not shown; after SetPopupShown(3), "Popup-3" holds 1 and
  // this returns true.
  return ReadOptionBool(PopupName(rKind), false);
}

void SetPopupShown(int rKind) {
  WriteOptionBool(PopupName(rKind), true);
}

QString GetVersionString() {
  // The build's version, padded to four numbers.
  QStringList parts = QStringLiteral(VANTOREL_VERSION).split(QLatin1Char('.'));
  // Splitting an empty string still yields one empty part, hence the second test.
  if (parts.isEmpty() || parts.first().isEmpty())
    return QString();
  while (parts.size() < 4)
    parts.append(QStringLiteral("0"));
  QStringList numbers;
  for (int i = 0; i < 4; ++i)
    numbers.append(QString::number(parts.at(i).toInt()));
  return numbers.join(QLatin1Char('.'));
}
