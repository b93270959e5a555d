/*
 * Answers enabled() from a remembered value, comparing a fresh stamp of the file with the last one
 * seen and reading the file again when they differ.
 */
#include "ui/components/atmosphere/FlashSetting.h"

#include <sys/stat.h>

#include "engine/core/Files.h"
#include "engine/core/Value.h"

namespace tv::ui {

FlashSetting::FlashSetting(std::string path) : path_(std::move(path)) {}

FlashSetting::Stamp FlashSetting::stamp_now() const {
  Stamp s;
  s.path = files::globalize(path_);
  struct stat st {};
  if (::stat(s.path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.inode = uint64_t(st.st_ino);
  s.size = uint64_t(st.st_size);
  s.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + int64_t(st.st_mtim.tv_nsec);
  return s;
}

bool FlashSetting::enabled() {
  const Stamp now = stamp_now();
  if (known_ && now == seen_) return enabled_;
  known_ = true;
  // Stored before the read, so a file that is missing or fails to parse also counts as seen and is
  // not tried again until its stamp changes.
  seen_ = now;
  enabled_ = true;
  if (!now.exists) return enabled_;
  ++reads_;
  const std::optional<std::string> text = files::read_player_file(path_);
  if (!text) return enabled_;
  const std::optional<Value> parsed = parse_json(*text);
  if (!parsed || !parsed->is_object()) return enabled_;
  if (const Value* flash = find(*parsed, "flash_enabled"))
    enabled_ = flash->is_boolean() && flash->get<bool>();
  return enabled_;
}

}  // namespace tv::ui
