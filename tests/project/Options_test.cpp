// The options store and the registry accessor on a settings file of the
// test's own.

#include "project/options/ExRegistry.h"
#include "project/options/Options.h"

#include "QtTestPrinters.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Each test gets its own temporary folder and a settings path inside it. The file does not exist
// until a test writes it, and the folder is removed with the fixture.
class OptionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    fFile = fDir.filePath("settings.ini");
    SetSettingsFile(fFile);
  }
  // An empty name withdraws the test's file, so the next test does not inherit a path into a
  // folder that is gone.
  void TearDown() override { SetSettingsFile(QString()); }

  // Replaces the whole file with the given text, bypassing the store. The file is closed on
  // return, so the text is complete before the next read.
  void WriteRaw(const QString &rText) {
    QFile f(fFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(rText.toUtf8());
  }

  QTemporaryDir fDir;
  QString fFile;
};
} // namespace

TEST_F(OptionsTest, DefaultsWithoutAnyStore) {
  // A number takes no default from the caller: a missing one reads as -1, which as a choice code
  // names no kind. Booleans return the default they are passed.
  EXPECT_EQ(ReadOptionInt("DefaultEffect"), -1);
  EXPECT_EQ(ReadOptionInt("DefaultTransition"), -1);
  EXPECT_TRUE(ReadOptionBool("ShowPopups", true));
  EXPECT_FALSE(ReadOptionBool("DisableWizard", false));
  EXPECT_EQ(ReadOptionString("LastProject"), "");
  EXPECT_FALSE(IsPopupShown(3));
  EXPECT_FALSE(QFile::exists(fFile)); // reading creates nothing
}

TEST_F(OptionsTest, WrittenValuesAreSeenByTheNextRead) {
  WriteOptionInt("DefaultTransition", 65537);
  WriteOptionBool("ShowPopups", false);
  WriteOptionString("LastProject", "/home/u/Work/a.cpf");
  EXPECT_EQ(ReadOptionInt("DefaultTransition"), 65537);
  EXPECT_FALSE(ReadOptionBool("ShowPopups", true));
  EXPECT_EQ(ReadOptionString("LastProject"), "/home/u/Work/a.cpf");

  // A new project stores an empty last project.
  WriteOptionString("LastProject", "");
  EXPECT_EQ(ReadOptionString("LastProject"), "");

  // Booleans are stored as the numbers 1 and 0 in the options subkey.
  SetPopupShown(3);
  EXPECT_TRUE(IsPopupShown(3));
  EXPECT_FALSE(IsPopupShown(2));
  // A separate QSettings object looks at the stored form, where the options subkey appears as the
  // group "Options".
  QSettings raw(fFile, QSettings::IniFormat);
  EXPECT_EQ(raw.value("Options/Popup-3").toString(), "1");
  EXPECT_EQ(raw.value("Options/ShowPopups").toString(), "0");

  // Removing the value shows the pop-up again.
  raw.remove("Options/Popup-3");
  // Passes the removal on before the next read; until then it may only be pending in this object.
  raw.sync();
  EXPECT_FALSE(IsPopupShown(3));
}

TEST_F(OptionsTest, StoredValuesAreReadAsTheyStand) {
  WriteRaw("[Options]\nMode=admin\nDefaultEffect=0\nFadeFlag=7\nShowPopups=0\n"
           "DisableWizard=2\nLastProject=\n");
  // The caller compares the mode exactly: lower case is not "ADMIN".
  EXPECT_EQ(ReadOptionString("Mode"), "admin");
  // A stored 0 is a real choice and must not be confused with the -1 of a missing value.
  EXPECT_EQ(ReadOptionInt("DefaultEffect"), 0);
  EXPECT_FALSE(ReadOptionBool("ShowPopups", true));
  EXPECT_TRUE(ReadOptionBool("DisableWizard", false)); // any non-zero number
}

TEST_F(OptionsTest, ValueOfAnotherTypeReachesTheCaller) {
  WriteRaw("[Options]\nDefaultEffect=abc\n");
  try {
    ReadOptionInt("DefaultEffect");
    // Reached only if nothing was thrown. The try block is needed because the message is compared
    // too.
    FAIL() << "no error";
  } catch (const ERegistryException &e) {
    EXPECT_STREQ(e.what(), "Invalid data type for 'DefaultEffect'");
  }
  // Booleans are read as numbers, so the text "abc" throws here as well; the default true covers a
  // missing value, not a malformed one.
  EXPECT_THROW(ReadOptionBool("DefaultEffect", true), ERegistryException);
}

TEST_F(OptionsTest, UnwritableStoreReadsDefaultsAndIgnoresWrites) {
  WriteRaw("[Options]\nDefaultEffect=5\n");
  QFile::setPermissions(fFile, QFile::ReadOwner);
  if (QFileInfo(fFile).isWritable())
    GTEST_SKIP() << "running with rights that ignore file permissions";
  // The file holds 5 but the read gives -1: a store that cannot be written is not used for reading
  // either.
  EXPECT_EQ(ReadOptionInt("DefaultEffect"), -1);
  WriteOptionInt("DefaultEffect", 7);
  QFile::setPermissions(fFile, QFile::ReadOwner | QFile::WriteOwner);
  // Once the permissions are back the old 5 appears, which shows that the 7 was dropped and not
  // kept for later.
  EXPECT_EQ(ReadOptionInt("DefaultEffect"), 5);
}

TEST_F(OptionsTest, EnvironmentVariableMovesTheStore) {
  // SetUp's file is withdrawn first, so that the environment variable alone names the store.
  SetSettingsFile(QString());
  const QString other = fDir.filePath("other.ini");
  qputenv("VANTOREL_SETTINGS", other.toUtf8());
  EXPECT_EQ(SettingsFile(), other);
  WriteOptionInt("DefaultEffect", 4);
  // Unset before the checks so that it cannot leak into later tests. The value is then read back
  // through the explicit path, which proves where the write went.
  qunsetenv("VANTOREL_SETTINGS");
  EXPECT_TRUE(QFile::exists(other));
  SetSettingsFile(other);
  EXPECT_EQ(ReadOptionInt("DefaultEffect"), 4);
}

TEST_F(OptionsTest, VersionString) {
  EXPECT_EQ(GetVersionString(), "0.9.2.0");
}

TEST_F(OptionsTest, StringListsStopAtTheFirstEmptyString) {
  TExRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kAccountKey, true));
  // The cases share one value name, so each write must fully replace the one before. The last case
  // uses characters that have a meaning in a settings file, the comma and the backslash, next to
  // non-ASCII text.
  const struct {
    QStringList fWritten, fRead;
  } cases[] = {
      {{}, {}},
      {{"a"}, {"a"}},
      {{"one", "two", "three"}, {"one", "two", "three"}},
      {{"one", "", "three"}, {"one"}},
      {{"", "two"}, {}},
      {{"Ünïcödé ✓", "a,b", "x\\y"}, {"Ünïcödé ✓", "a,b", "x\\y"}},
  };
  for (const auto &c : cases) {
    registry.WriteStringList("TracksID", c.fWritten);
    // The old content must be replaced, not appended to. A second accessor opens the key in lower
    // case, so this also covers key names that differ only in case.
    QStringList read = {"stale"};
    TExRegistry again;
    ASSERT_TRUE(again.OpenKey("\\software\\vantorel\\vantorel", false));
    again.ReadStringList("TracksID", read);
    EXPECT_EQ(read, c.fRead) << c.fWritten.join('|').toStdString();
  }
}

TEST_F(OptionsTest, StringListErrors) {
  TExRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kAccountKey, true));
  QStringList list = {"stale"};
  try {
    registry.ReadStringList("ProjectsID", list);
    FAIL() << "no error";
  } catch (const EExRegistryException &e) {
    // A value that was never written is an error with code 2, unlike an empty list that was
    // written, which reads back as empty. The caller's list is cleared in spite of the error.
    EXPECT_EQ(e.fErrorCode, 2);
    EXPECT_STREQ(e.what(), "Error 2 : No such file or directory:Unable read MULTI_SZ value");
  }
  EXPECT_TRUE(list.isEmpty());

  // A value that exists but is no list must raise the plain ERegistryException; the handler for
  // EExRegistryException is there to catch a mix-up of the two.
  registry.WriteString("UserName", "someone");
  try {
    registry.ReadStringList("UserName", list);
    FAIL() << "no error";
  } catch (const EExRegistryException &) {
    FAIL() << "wrong error";
  } catch (const ERegistryException &e) {
    EXPECT_STREQ(e.what(), "String list expected");
  }

  // A code the system has no text for.
  EXPECT_STREQ(EExRegistryException(987654, "Unable to write MULTI_SZ value").what(),
               "Error 987654:Unable to write MULTI_SZ value");
}

TEST_F(OptionsTest, OptionsKeyIsASubkeyOfTheAccountKey) {
  WriteOptionString("LastProject", "p.cpf");
  TExRegistry registry;
  ASSERT_TRUE(registry.OpenKey("\\SOFTWARE\\VANTOREL\\VANTOREL\\OPTIONS", false));
  EXPECT_EQ(registry.ReadString("LastProject"), "p.cpf");
  TExRegistry account;
  ASSERT_TRUE(account.OpenKey(kAccountKey, false));
  // The value belongs to the subkey only, so the account key must not report it.
  EXPECT_FALSE(account.ValueExists("LastProject"));
}

TEST_F(OptionsTest, StoreThatCannotBeCreatedIsSilentForOptions) {
  // A regular file where the store's folder should be: nothing can be
  // written there, whoever runs the test.
  WriteRaw("not a folder");
  SetSettingsFile(fFile + "/settings.ini");
  WriteOptionInt("DefaultEffect", 7);
  EXPECT_EQ(ReadOptionInt("DefaultEffect"), -1);
  EXPECT_TRUE(ReadOptionBool("ShowPopups", true));

  TExRegistry registry;
  // The accessor reports what the option functions hide: opening fails even with creation allowed,
  // and writing without an open key throws.
  EXPECT_FALSE(registry.OpenKey(kAccountKey, true));
  try {
    registry.WriteStringList("TracksID", {"a"});
    FAIL() << "no error";
  } catch (const EExRegistryException &e) {
    EXPECT_STREQ(e.what(), "Error 13 : Permission denied:Unable to write MULTI_SZ value");
  }
}
