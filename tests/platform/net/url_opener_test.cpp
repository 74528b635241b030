/*
 * Runs one table of addresses through a bare check, an in-memory recorder and an opener that
 * starts a real program. The first two take the whole table, the last only its refused rows, since
 * an accepted row would start a process. For the process tests the fixture writes a throwaway
 * shell script and passes its path as the program; the script's output file then shows whether it
 * ran and with what. The child runs on its own time, so those tests poll against a deadline.
 */
#include "platform/net/url_opener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs {
namespace {

struct OpenCase {
  std::string url;
  bool expected;
};

const std::vector<std::string> kStoreScheme = {"market"};

// The row with a NUL byte passes its length, 20 + 2 = 22, because a string built from the plain
// literal would stop at the NUL and leave an acceptable address. The last row is 20 + 3000 = 3020
// characters, refused for its length alone.
std::vector<OpenCase> AllowListCases() {
  return {
      {"https://play.example.com/store/apps/details?id=com.example.game", true},
      {"HTTPS://example.com/", true},
      {"https://example.com", true},
      {"market://details?id=com.example.game", true},
      {"MARKET://details?id=x", true},
      {"http://example.com/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"ftp://example.com/", false},
      {"", false},
      {"https:", false},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"https:example.com", false},
      {"market:", false},
      {"marketplace://x", false},
      {"-https://example.com", false},
      {"://example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\tx", false},
      {"https://example.com/\nx", false},
      {"https://example.com/\x7f", false},
      {"https://ex\xC3\xA4mple.com/", false},
      {std::string("https://example.com/\0x", 22), false},
      {"https://example.com/" + std::string(3000, 'a'), false},
  };
}

TEST(UrlOpenerTest, AllowListTable) {
  for (const OpenCase& c : AllowListCases()) {
    EXPECT_EQ(IsOpenableUrl(c.url, kStoreScheme), c.expected) << c.url;
  }
  // Without the extra scheme only https passes.
  EXPECT_FALSE(IsOpenableUrl("market://details?id=x", {}));
  EXPECT_TRUE(IsOpenableUrl("https://example.com/", {}));
  // Schemes that are never safe stay refused even when a caller lists them.
  for (const char* url : {"http://example.com/", "file:///etc/passwd", "javascript:alert(1)", "data:,x"}) {
    EXPECT_FALSE(IsOpenableUrl(url, {"http", "file", "javascript", "data"})) << url;
  }
}

TEST(UrlOpenerTest, RecordingOpenerKeepsOnlyAllowedAddresses) {
  RecordingUrlOpener opener(kStoreScheme);
  std::vector<std::string> expectedOpened;
  for (const OpenCase& c : AllowListCases()) {
    EXPECT_EQ(opener.Open(c.url), c.expected) << c.url;
    // Collected in table order, so the comparison below also checks that accepted addresses are
    // recorded in the order they were opened.
    if (c.expected) expectedOpened.push_back(c.url);
  }
  EXPECT_EQ(opener.Opened(), expectedOpened);
  // Refused addresses count as asked too, so this is the full table and not just the accepted
  // rows.
  EXPECT_EQ(opener.Asked().size(), AllowListCases().size());
}

// A stand-in for xdg-open that writes its argument count and first argument
// next to itself, so the test sees exactly what the opener passed.
class XdgUrlOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "/fs_url_opener_XXXXXX";
    // mkdtemp fills in the X characters in place, so it needs a writable buffer, and only
    // afterwards does pattern hold the real directory name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    m_script = m_dir / "fake-xdg-open";
    // The temporary stream closes the script at the end of this statement, before it is made
    // executable and run. The script writes to a .tmp file and renames it, so once the .out file
    // exists its content is complete.
    std::ofstream(m_script) << "#!/bin/sh\n"
                               "printf '%s\\n' \"$#\" \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n";
    ASSERT_EQ(chmod(m_script.c_str(), 0755), 0);
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  std::filesystem::path Output() const { return m_script.string() + ".out"; }

  bool WaitForOutput(double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (std::filesystem::exists(Output())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  std::filesystem::path m_dir;
  std::filesystem::path m_script;
};

TEST_F(XdgUrlOpenerTest, PassesTheAddressAsOneArgumentWithoutAShell) {
  XdgUrlOpener opener({.extraSchemes = {}, .program = m_script.string()});
  // Characters a shell would act on must arrive untouched.
  const std::string url = "https://example.com/a?b=1&c=$(touch${IFS}pwned);d='x'|e`id`";
  ASSERT_TRUE(opener.Open(url));
  ASSERT_TRUE(WaitForOutput(5.0));
  std::stringstream out;
  out << std::ifstream(Output()).rdbuf();
  EXPECT_EQ(out.str(), "1\n" + url + "\n");
  // Had a shell interpreted the address, its touch command would have left this file either beside
  // the script or in the working directory, so both are checked.
  EXPECT_FALSE(std::filesystem::exists(m_dir / "pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));

  // The child is reaped without the opener ever blocking on it.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The output file can appear before the script has exited, so a child may still be counted here
  // for a moment.
  while (opener.ReapFinished() > 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(opener.ReapFinished(), 0u);
}

TEST_F(XdgUrlOpenerTest, RefusedAddressesSpawnNothing) {
  // With market allowed, the bare "market:" row has to be refused for its form and not for its
  // scheme.
  XdgUrlOpener opener({.extraSchemes = {"market"}, .program = m_script.string()});
  for (const OpenCase& c : AllowListCases()) {
    if (!c.expected) {
      EXPECT_FALSE(opener.Open(c.url)) << c.url;
    }
  }
  EXPECT_EQ(opener.ReapFinished(), 0u);
  // Nothing signals that a process was not started, so a wrongly started script gets 100 ms to
  // leave its output.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(Output()));
}

TEST_F(XdgUrlOpenerTest, MissingProgramReportsFailure) {
  // The directory exists but this name was never created in it, so the failed start has to reach
  // the caller as false and leave no child to reap.
  XdgUrlOpener opener({.extraSchemes = {}, .program = (m_dir / "no-such-program").string()});
  EXPECT_FALSE(opener.Open("https://example.com/"));
  EXPECT_EQ(opener.ReapFinished(), 0u);
}

}  // namespace
}  // namespace fs
