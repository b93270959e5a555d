#pragma once
// FlashSetting: whether the player allows lightning flashes, the
// `flash_enabled` of the menu settings file. The file is read once and again
// only when it changed since (another write, a new user folder), so asking
// after every state change costs one look at the file's stamp, never a read.
//
// Invariants: flashes are on when the file is missing, unreadable, not a JSON
// object or without `flash_enabled`; otherwise exactly when it is true.

#include <cstdint>
#include <string>

namespace tv::ui {

class FlashSetting {
 public:
  static constexpr const char* SETTINGS_PATH = "user://main_menu_settings.json";

  explicit FlashSetting(std::string path = SETTINGS_PATH);

  /// The setting now (the file is read only when its stamp changed).
  bool enabled();
  /// How many times the file was read (a check that changes are followed, not polled).
  int reads() const { return reads_; }

 private:
  struct Stamp {
    std::string path;
    bool exists = false;
    uint64_t inode = 0, size = 0;
    int64_t mtime_ns = 0;
    bool operator==(const Stamp&) const = default;
  };
  Stamp stamp_now() const;

  std::string path_;
  Stamp seen_;
  bool known_ = false;
  bool enabled_ = true;
  int reads_ = 0;
};

}  // namespace tv::ui
