/*
 * Points the process-wide user root at a per-test temp folder for the object's lifetime, so
 * overlapping instances must end in reverse order.
 */
#pragma once
// A fresh user data folder for one test, removed afterwards; the previous
// root comes back when it goes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Files.h"

namespace tv::ui::test {

class TempUserDir {
 public:
  TempUserDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "_" + info->name() : "ui";
    // The pid separates concurrent processes; outside a running test, pid 42 gives
    // tolvash_ui_42_ui.
    dir_ = std::filesystem::temp_directory_path() / ("tolvash_ui_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // Read before the switch, or the destructor would restore this temp folder.
    previous_ = files::user_root();
    files::set_user_root(dir_.string());
  }
  ~TempUserDir() {
    files::set_user_root(previous_);
    // With an error code a failed removal doesn't throw, which in a destructor would terminate the
    // test binary.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempUserDir(const TempUserDir&) = delete;
  TempUserDir& operator=(const TempUserDir&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  std::filesystem::path file(const std::string& rel) const { return dir_ / rel; }

 private:
  std::filesystem::path dir_;
  std::string previous_;
};

}  // namespace tv::ui::test
