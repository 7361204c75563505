// Path text conversions on the backslash form, and the native wrappers.

#include "project/paths/NativePaths.h"
#include "project/paths/Paths.h"

#include "QtTestPrinters.h"

#include <gtest/gtest.h>

namespace {
struct tCaseR {
  const char *fBase;
  const char *fPath;
  const char *fExpected;
};

// The tables hold UTF-8 literals, which are decoded here.
QString S(const char *r) {
  return QString::fromUtf8(r);
}
} // namespace

TEST(Paths, MakeRelativeEdgeCases) {
  const tCaseR cases[] = {
      {R"(C:\Work\)", R"(C:\Work\Photos\p.jpg)", R"(Photos\p.jpg)"},
      {R"(C:\Work\Sub\)", R"(C:\Pictures\p.jpg)", R"(..\..\Pictures\p.jpg)"},
      {R"(C:\Work\)", R"(D:\p.jpg)", R"(D:\p.jpg)"},
      {R"(C:\Work\)", R"(c:\Work\p.jpg)", R"(c:\Work\p.jpg)"},
      {R"(C:\Work\)", R"(C:\Work\)", ""},
      {R"(\\srv\share\dir\)", R"(\\srv\share\p.jpg)", R"(..\p.jpg)"},
      {R"(\\srv\share\dir\)", R"(\\srv\other\dir\p.jpg)", R"(\\srv\other\dir\p.jpg)"},
      // Only equal texts match: forward slashes share no component.
      {R"(C:\Work\)", R"(C:/Work/p.jpg)", R"(..\..\/Work/p.jpg)"},
      {R"(C:\Work\)", R"(C:\Work\Photos\)", R"(Photos\)"},
      {R"(C:\Work\Photos\)", R"(C:\Work\)", R"(..\)"},
      {R"(C:\Work\)", R"(C:\Workshop\p.jpg)", R"(..\Workshop\p.jpg)"},
      {R"(C:\Work\)", R"(C:\work\p.jpg)", R"(..\work\p.jpg)"},
      {R"(C:\Work\)", R"(http://host/p.jpg)", R"(http://host/p.jpg)"},
      {"", "", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(MakeRelative(S(c.fBase), S(c.fPath)), S(c.fExpected)) << c.fBase << " | " << c.fPath;
}

TEST(Paths, MakeAbsoluteEdgeCases) {
  const tCaseR cases[] = {
      {R"(C:\Work\)", R"(Photos\p.jpg)", R"(C:\Work\Photos\p.jpg)"},
      {R"(C:\Work\)", R"(Photos/p.jpg)", R"(C:\Work\Photos\p.jpg)"},
      {R"(C:\Work\)", R"(.\p.jpg)", R"(C:\Work\p.jpg)"},
      {R"(C:\Work\)", R"(.\.\p.jpg)", R"(C:\Work\p.jpg)"},
      {R"(C:\Work\Sub\)", R"(..\..\..\p.jpg)", R"(C:\p.jpg)"},
      {R"(C:\Work\Sub\)", R"(..\p.jpg)", R"(C:\Work\p.jpg)"},
      {R"(C:\Work\Sub\)", R"(../../p.jpg)", R"(C:\p.jpg)"},
      {R"(C:\Work\)", R"(\p.jpg)", R"(C:\p.jpg)"},
      {R"(C:\Work\)", R"(D:/x/p.jpg)", R"(D:/x/p.jpg)"},
      {R"(C:\Work\)", R"(http://example.com/a/p.jpg)", R"(http://example.com/a/p.jpg)"},
      {R"(C:\Work\)", R"(\\srv\share\p.jpg)", R"(\\srv\share\p.jpg)"},
      {R"(C:\Work\)", "", R"(C:\Work\)"},
      {R"(C:\Work)", "p.jpg", R"(C:\Work\p.jpg)"},
      {"", R"(..\p.jpg)", R"(\p.jpg)"},
      {R"(\\srv\share\dir\)", R"(..\..\p.jpg)", R"(\\srv\share\p.jpg)"},
      {"C:/Work/", "p.jpg", R"(C:\Work\p.jpg)"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(MakeAbsolute(S(c.fBase), S(c.fPath)), S(c.fExpected)) << c.fBase << " | " << c.fPath;
}

TEST(Paths, SplitRootForms) {
  const struct {
    const char *fPath, *fRoot, *fRest;
  } cases[] = {
      {"", "", ""},
      {"C", "", "C"},
      {R"(C:\Work\)", "C:", R"(\Work\)"},
      {"C:", "C:", ""},
      {R"(\\srv\share\dir\p.jpg)", R"(\\srv\share)", R"(\dir\p.jpg)"},
      {R"(\\srv\share)", R"(\\srv\share)", ""},
      {R"(\\srv)", R"(\\srv)", ""},
      {"http://host/a/b", "http://host", "/a/b"},
      {"http://host", "http://host", ""},
      {"file:///C|/x", "file://", "/C|/x"},
      {"xy:z/C|w", "xy:z/C|w", ""},
      {"ab:/c/d|e", "ab:/c/d|e", ""},
      {"ab://c/d|e", "ab://c", "/d|e"},
      {"ab://c/x:e", "ab://c", "/x:e"},
      {"ab://c/:e", "ab://c/:", "e"},
      {"ab://c/|e/f", "ab://c/|", "e/f"},
      {R"(\Work\)", "", R"(\Work\)"},
  };
  for (const auto &c : cases) {
    // SplitRoot returns the root and cuts it from its argument, so it needs a variable of its own,
    // which afterwards holds the rest.
    QString path = S(c.fPath);
    EXPECT_EQ(SplitRoot(path), S(c.fRoot)) << c.fPath;
    EXPECT_EQ(path, S(c.fRest)) << c.fPath;
  }
}

TEST(Paths, ComponentsAndDelimiters) {
  QString p = R"(\Work\p.jpg)";
  // A component keeps its closing delimiter, and a leading backslash is a component by itself.
  // Joining the parts restores the path, and an empty result means that nothing is left.
  EXPECT_EQ(TakeFirstComponent(p), "\\");
  EXPECT_EQ(TakeFirstComponent(p), "Work\\");
  EXPECT_EQ(TakeFirstComponent(p), "p.jpg");
  EXPECT_EQ(p, "");
  EXPECT_EQ(TakeFirstComponent(p), "");

  // What remains ends in a delimiter or is empty, so another name can be appended directly.
  const struct {
    const char *fIn, *fOut;
  } strips[] = {{R"(\Work\Sub\)", R"(\Work\)"},
                {R"(\Work\p.jpg)", R"(\Work\)"},
                {"\\", ""},
                {"", ""},
                {"p.jpg", ""}};
  for (const auto &c : strips) {
    QString s = S(c.fIn);
    StripLastComponent(s);
    EXPECT_EQ(s, S(c.fOut)) << c.fIn;
  }

  // Positions count from 1, which leaves 0 free to mean that there are too few delimiters: in
  // a/b\c/d the first is character 2 and the third is character 6.
  EXPECT_EQ(FindNthDelimiter("/\\", "a/b\\c/d", 1), 2);
  EXPECT_EQ(FindNthDelimiter("/\\", "a/b\\c/d", 3), 6);
  EXPECT_EQ(FindNthDelimiter("/\\", "a/b\\c/d", 4), 0);
  EXPECT_EQ(FindNthDelimiter("/\\", "", 1), 0);
  EXPECT_EQ(NormalizeSlashes("a/b\\c/"), "a\\b\\c\\");
}

TEST(NativePaths, PosixPathsRoundTrip) {
#ifndef Q_OS_WIN
  // Each path is made relative and then absolute again, and must come back unchanged. A colon in
  // the base does no harm as long as the relative part does not contain it.
  const tCaseR cases[] = {
      {"/home/u/Work/", "/home/u/Work/Photos/p.jpg", "Photos/p.jpg"},
      {"/home/u/Work/Sub/", "/home/u/Pictures/p.jpg", "../../Pictures/p.jpg"},
      {"/home/u/a:b/", "/home/u/a:b/p.jpg", "p.jpg"},
      {"/home/u/Work/", "/p.jpg", "../../../p.jpg"},
  };
  for (const auto &c : cases) {
    const QString relative = NativeMakeRelative(S(c.fBase), S(c.fPath));
    EXPECT_EQ(relative, S(c.fExpected)) << c.fPath;
    EXPECT_EQ(NativeMakeAbsolute(S(c.fBase), relative), S(c.fPath)) << c.fPath;
  }
  // A name that would read back as a drive or a separator stays absolute.
  EXPECT_EQ(NativeMakeRelative("/home/u/Work/", "/home/u/Work/a\\b.jpg"), "/home/u/Work/a\\b.jpg");
  EXPECT_EQ(NativeMakeRelative("/home/u/Work/", "/home/u/Work/c:d.jpg"), "/home/u/Work/c:d.jpg");
  // Empty stays empty; a path that is not on the base's root stays as is.
  EXPECT_EQ(NativeMakeRelative("/home/u/", ""), "");
  // None of these three starts at the base's root "/", so no steps lead to them from the base; the
  // one that is already relative is left alone too.
  EXPECT_EQ(NativeMakeRelative("/home/u/", "C:\\x\\p.jpg"), "C:\\x\\p.jpg");
  EXPECT_EQ(NativeMakeRelative("/home/u/", "rel/p.jpg"), "rel/p.jpg");
  EXPECT_EQ(NativeMakeRelative("/home/u/", "http://h/p.jpg"), "http://h/p.jpg");
#endif
}

TEST(NativePaths, ResolvesPathsWrittenOnWindows) {
#ifndef Q_OS_WIN
  // Backslashes in a stored relative path act as separators, and surplus ".." steps stop at "/":
  // four steps from a folder three levels deep give /p.jpg. A path that starts with "/" is already
  // native, so a backslash in it stays part of the name.
  const tCaseR cases[] = {
      {"/home/u/Work/", "Photos\\p.jpg", "/home/u/Work/Photos/p.jpg"},
      {"/home/u/Work/", "..\\Pictures\\p.jpg", "/home/u/Pictures/p.jpg"},
      {"/home/u/Work/", ".\\p.jpg", "/home/u/Work/p.jpg"},
      {"/home/u/Work/", "..\\..\\..\\..\\p.jpg", "/p.jpg"},
      {"/home/u/Work/", "\\p.jpg", "/p.jpg"},
      {"/home/u/Work/", "D:\\p.jpg", "D:\\p.jpg"},
      {"/home/u/Work/", "\\\\srv\\share\\p.jpg", "\\\\srv\\share\\p.jpg"},
      {"/home/u/Work/", "http://host/x/p.jpg", "http://host/x/p.jpg"},
      {"/home/u/Work/", "/opt/a\\b.jpg", "/opt/a\\b.jpg"},
      {"/home/u/Work/", "", "/home/u/Work/"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(NativeMakeAbsolute(S(c.fBase), S(c.fPath)), S(c.fExpected)) << c.fPath;
  // The folder keeps its closing slash, so it can serve directly as the base of the two
  // conversions, even for a file in the root.
  EXPECT_EQ(NativeFolderOf("/home/u/Work/a.cpf"), "/home/u/Work/");
  EXPECT_EQ(NativeFolderOf("/a.cpf"), "/");
#endif
}
