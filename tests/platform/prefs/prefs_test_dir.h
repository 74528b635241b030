/*
 * Builds a directory name from the process id and the running test, clears leftovers under that
 * name, and ties the directory's life to the object.
 */
#pragma once
// A fresh directory per test under the system temp folder, removed afterwards.

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace fs::testing {

class TempDir {
 public:
  TempDir() {
    // Null outside a running test, for example in SetUpTestSuite; the name then ends in "x".
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("farestage-prefs-") + std::to_string(::getpid()) + "-" +
                       (info ? std::string(info->test_suite_name()) + "-" + info->name() : "x");
    for (char& c : name) {
      // Parameterized test names contain slashes, which would otherwise create nested directories.
      if (c == '/') c = '_';
    }
    m_path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] std::string File(const std::string& name) const { return (m_path / name).string(); }
  [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

}  // namespace fs::testing
