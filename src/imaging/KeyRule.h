#pragma once
// How a keyed list of the caches compares its keys.

#include "base/lists/StringList.h"

#include <QString>

enum class tKeyRuleE {
  // Trimmed, ASCII letters compared without case: the lists' own default.
  eFoldCase,
  // As the platform's file system compares paths: two spellings of a path
  // name one photo exactly when they name one file.
  eFilePath,
};

// Windows' and macOS's usual file systems ignore letter case (and Windows
// drops trailing blanks); elsewhere, A.jpg and a.jpg are two files.
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
inline constexpr bool kFilePathsCaseSensitive = false;
#else
inline constexpr bool kFilePathsCaseSensitive = true;
#endif

inline bool KeysFoldCase(tKeyRuleE rRule) {
  return rRule == tKeyRuleE::eFoldCase || !kFilePathsCaseSensitive;
}

template <class V> void ApplyKeyRule(tStringListC<V> &rList, tKeyRuleE rRule) {
  rList.SetCaseSensitive(!KeysFoldCase(rRule));
  rList.SetTrimKeys(KeysFoldCase(rRule));
}

// The key as a lookup must give it: lookups do not trim by themselves.
inline QString LookupKey(const QString &rKey, tKeyRuleE rRule) {
  return KeysFoldCase(rRule) ? vantorel_detail::TrimKey(rKey) : rKey;
}
