// The profiles by name and the container each writes.

#include "output/VideoProfile.h"

#include <gtest/gtest.h>

TEST(VideoProfile, NamesSizesAndContainers) {
  const struct {
    const char *fName;
    tVideoProfileE fProfile;
    int fWidth, fHeight, fFps;
    bool fH264;
  } cases[] = {
      {"upload", eProfileUpload, 360, 270, 15, false},
      {"local", eProfileLocal, 640, 480, 30, false},
      {"hd", eProfileHd, 1280, 720, 30, true},
      {"fullhd", eProfileFullHd, 1920, 1080, 30, true},
      {"portrait", eProfilePortrait, 1080, 1920, 30, true},
      {"square", eProfileSquare, 1080, 1080, 30, true},
  };
  for (const auto &c : cases) {
    tVideoProfileE profile = eProfileUpload;
    ASSERT_TRUE(VideoProfileByName(c.fName, profile)) << c.fName;
    EXPECT_EQ(profile, c.fProfile) << c.fName;
    const tVideoProfileR &p = VideoProfile(profile);
    EXPECT_STREQ(p.fName, c.fName);
    EXPECT_EQ(p.fWidth, c.fWidth) << c.fName;
    EXPECT_EQ(p.fHeight, c.fHeight) << c.fName;
    EXPECT_EQ(p.fFrameRate, c.fFps) << c.fName;
    EXPECT_EQ(p.fH264, c.fH264) << c.fName;
    // The H.264 profiles write MP4 whatever the name; the others follow it.
    EXPECT_EQ(ContainerFor(profile, "a.wmv"), c.fH264 ? eMp4 : eAsf) << c.fName;
    EXPECT_EQ(ContainerFor(profile, "a.MP4"), eMp4) << c.fName;
    if (c.fH264) // about a sixth of a bit a pixel
      EXPECT_NEAR(double(p.fVideoBitRate) / (c.fWidth * c.fHeight * c.fFps), 0.15, 0.05) << c.fName;
  }
  // The two Windows Media profiles stay as the bool choice gave them.
  EXPECT_EQ(&VideoProfile(true), &VideoProfile(eProfileLocal));
  EXPECT_EQ(&VideoProfile(false), &VideoProfile(eProfileUpload));
  tVideoProfileE untouched = eProfileHd;
  for (const char *bad : {"", "HD", "4k", "local "})
    EXPECT_FALSE(VideoProfileByName(bad, untouched)) << bad;
  EXPECT_EQ(untouched, eProfileHd);
  EXPECT_EQ(VideoProfileNames(),
            (QStringList{"upload", "local", "hd", "fullhd", "portrait", "square"}));
}
