// libcurl as the HTTP client reaches it: opened on first use with every
// function, and a library that cannot serve named in the message.

#include <gtest/gtest.h>

#include "platform/net/curl_library.h"

namespace {

TEST(CurlLibrary, ALibraryThatCannotServeIsNamed) {
  ASSERT_NE(fs::Curl(), nullptr) << fs::CurlLibraryError();
  EXPECT_EQ(fs::CurlLibraryError(), "");
  struct Case {
    const char* soname;
    const char* said;
  };
  for (const Case& c : {Case{"libfarestage-absent.so.4", "libfarestage-absent.so.4"},
                        Case{"libc.so.6", "libc.so.6 has no curl_global_init"}}) {
    const std::string problem = fs::CurlLibraryProblem(c.soname);
    EXPECT_NE(problem.find(c.said), std::string::npos) << c.soname << ": " << problem;
  }
}

}  // namespace
