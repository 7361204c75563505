#pragma once
// The settings store, addressed like the Windows registry keys the editor
// has always used. On Windows it is the real HKEY_LOCAL_MACHINE key; on
// other systems an INI file in the user's config folder whose top level is
// the account key "\SOFTWARE\Vantorel\Vantorel" and whose group "Options"
// is its options subkey (key names compare without regard to case).
//
// The file can be moved for tests and portable installs: SetSettingsFile()
// wins over the environment variable VANTOREL_SETTINGS, which wins over the
// default location.

#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

class QSettings;

// An error of the settings store (a value of an unexpected type).
class ERegistryException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A failed list operation with the system error code:
// "Error <code> : <system text>:<operation>", or "Error <code>:<operation>"
// when the system has no text for the code.
class EExRegistryException : public ERegistryException {
public:
  EExRegistryException(int rErrorCode, const QString &rOperation);
  int fErrorCode;
};

// An empty path restores the default (environment variable, then the
// platform's location).
void SetSettingsFile(const QString &rPath);
QString SettingsFile();

// The account key and its options subkey.
inline const char *const kAccountKey = "\\SOFTWARE\\Vantorel\\Vantorel";
inline const char *const kOptionsKey = "\\Software\\Vantorel\\Vantorel\\Options";

class TExRegistry {
public:
  TExRegistry();
  ~TExRegistry();
  TExRegistry(const TExRegistry &) = delete;
  TExRegistry &operator=(const TExRegistry &) = delete;

  // Opens a key below the store's root; without rCanCreate a key that does
  // not exist is not opened. False when the key cannot be opened with full
  // access (the store is read-only).
  bool OpenKey(const QString &rKey, bool rCanCreate);
  void CloseKey();
  bool HasKey() const { return fOpen; }

  bool ValueExists(const QString &rName) const;
  void DeleteValue(const QString &rName);
  // Typed values; reading a value of another type raises
  // ERegistryException ("Invalid data type for '<name>'"); a missing value
  // reads as the default.
  int ReadInteger(const QString &rName, int rDefault) const;
  void WriteInteger(const QString &rName, int rValue);
  bool ReadBool(const QString &rName, bool rDefault) const;
  void WriteBool(const QString &rName, bool rValue);
  QString ReadString(const QString &rName, const QString &rDefault = {}) const;
  void WriteString(const QString &rName, const QString &rValue);

  // Empties rList, then adds the strings of a multi-string value in order up
  // to the first empty one. A value that cannot be read raises
  // EExRegistryException ("Unable read MULTI_SZ value"); one of another type
  // ERegistryException ("String list expected").
  void ReadStringList(const QString &rName, QStringList &rList) const;
  // Writes every string followed by a zero character and one more zero at
  // the end; a failure raises EExRegistryException ("Unable to write
  // MULTI_SZ value").
  void WriteStringList(const QString &rName, const QStringList &rList);

private:
  void requireKey() const;
  bool flush();

  std::unique_ptr<QSettings> fSettings;
  bool fOpen = false;
};
