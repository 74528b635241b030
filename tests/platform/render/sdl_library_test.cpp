// SDL as the game reaches it: opened on first use, forwarding each call, and
// a library that cannot serve named in the message.

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/render/sdl_library.h"

namespace {

TEST(SdlLibrary, CallsReachTheOpenedLibrary) {
  ASSERT_EQ(fs::SdlLibraryError(), "");
  // A hint lives in SDL's own state: it reads back only if both calls reach it.
  ASSERT_TRUE(SDL_SetHint("FARESTAGE_TEST_HINT", "set"));
  ASSERT_NE(SDL_GetHint("FARESTAGE_TEST_HINT"), nullptr);
  EXPECT_STREQ(SDL_GetHint("FARESTAGE_TEST_HINT"), "set");
}

TEST(SdlLibrary, ALibraryThatCannotServeIsNamed) {
  struct Case {
    const char* soname;
    const char* said;
  };
  for (const Case& c : {Case{"libfarestage-absent.so.0", "libfarestage-absent.so.0"},
                        Case{"libc.so.6", "libc.so.6 has no SDL_InitSubSystem"}}) {
    const std::string problem = fs::SdlLibraryProblem(c.soname);
    EXPECT_NE(problem.find(c.said), std::string::npos) << c.soname << ": " << problem;
  }
  EXPECT_EQ(fs::SdlLibraryProblem("libSDL2-2.0.so.0"), "");
}

}  // namespace
