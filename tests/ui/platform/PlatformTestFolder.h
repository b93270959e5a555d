#pragma once
// A temporary user data folder for one test, with a helper that writes a
// packaged-style file into it.

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Files.h"

namespace tv {

class PlatformTestFolder {
 public:
  PlatformTestFolder() {
    dir_ = std::filesystem::temp_directory_path() /
           ("tolvash_platform_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    previous_ = files::user_root();
    files::set_user_root(dir_.string());
  }
  ~PlatformTestFolder() {
    files::set_user_root(previous_);
    std::filesystem::remove_all(dir_);
  }
  PlatformTestFolder(const PlatformTestFolder&) = delete;
  PlatformTestFolder& operator=(const PlatformTestFolder&) = delete;

  /// Writes `text` to `name` inside the folder and answers its full path.
  std::string write(const std::string& name, const std::string& text) const {
    const std::string path = (dir_ / name).string();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    files::write_text(path, text);
    return path;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
  std::string previous_;
};

}  // namespace tv
