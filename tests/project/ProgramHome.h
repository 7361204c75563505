#pragma once

// For test programs that read and write projects: a program folder of
// their own (recovery files, options) and the built-in kinds, set up once
// before the first test.

#include "render/kinds/RegisterKinds.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testproject {
class tProgramHomeC : public ::testing::Environment {
public:
  void SetUp() override {
    qputenv("VANTOREL_HOME", fHome.path().toUtf8());
    registerBuiltinKinds();
  }
  QTemporaryDir fHome;
};
inline const ::testing::Environment *const gProgramHome =
    ::testing::AddGlobalTestEnvironment(new tProgramHomeC);
} // namespace testproject
