#pragma once
// A packaged root of one test's own, holding the (empty) files it names; the
// previous root comes back when it goes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "engine/core/Files.h"

namespace tv::ui::test {

class TempResDir {
 public:
  explicit TempResDir(std::initializer_list<std::string> files = {}) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "_" + info->name() : "res";
    dir_ =
        std::filesystem::temp_directory_path() / ("tolvash_res_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    previous_ = files::res_root();
    files::set_res_root(dir_.string());
    for (const std::string& f : files) add(f);
  }
  ~TempResDir() {
    files::set_res_root(previous_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempResDir(const TempResDir&) = delete;
  TempResDir& operator=(const TempResDir&) = delete;

  /// Creates an empty packaged file (folders included).
  void add(const std::string& rel) {
    std::filesystem::path p = dir_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p).put('\0');
  }
  void remove(const std::string& rel) { std::filesystem::remove(dir_ / rel); }
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::string previous_;
};

}  // namespace tv::ui::test
