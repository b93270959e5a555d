#pragma once
// The file operations the save repository goes through. The defaults are the
// engine's file calls on the globalized path; tests install failing variants to
// prove that a write broken at any step leaves the previous save readable.
//
// Invariant: install() is for tests only and must not run while a save write
// is in flight on another thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Files.h"

namespace tv {

class SaveFileOps {
 public:
  /// The most `read_text` reads: the save file's cap (SaveRepository::MAX_SAVE_BYTES, which the
  /// repository checks is the same).
  static constexpr int64_t MAX_READ_BYTES = 16LL << 20;

  std::function<bool(std::string_view)> exists;
  /// What stands at the path itself (a symlink is not followed).
  std::function<files::EntryKind(std::string_view)> kind;
  /// The bytes of the path when it is itself a regular file: never follows a
  /// symlink, never waits on a FIFO, never reads past the save size cap.
  std::function<std::optional<std::string>(std::string_view)> read_text;
  /// The size of a regular file (nullopt for anything else).
  std::function<std::optional<int64_t>(std::string_view)> size;
  /// A lock attempt: `hold` keeps the lock until dropped (null unless
  /// `status` is Held).
  struct Lock {
    std::shared_ptr<void> hold;
    files::LockStatus status = files::LockStatus::Unavailable;
  };
  /// Takes the slot's lock file, waiting at most the given seconds for
  /// another holder: one writer or repairing reader at a time, across
  /// threads and processes.
  std::function<Lock(std::string_view, double)> lock;
  /// Removes what writes killed in the folder left behind (their temporary
  /// files); called under the slot's lock.
  std::function<int(std::string_view)> remove_stale_temps;
  /// Whole-file write that reaches the disk before it answers true.
  std::function<bool(std::string_view, std::string_view)> write_file;
  /// Whole-file copy through a temporary file and a rename (the backup): a
  /// copy cut short never replaces the old file.
  std::function<bool(std::string_view, std::string_view)> copy_file;
  /// The backup of the main file: copy_file whose folder sync is left to the
  /// save's own sync after its rename (both names are in one folder).
  std::function<bool(std::string_view, std::string_view)> backup_file;
  /// The save write's temporary file: created new (O_EXCL, O_NOFOLLOW) and
  /// fsynced, so nothing standing at its name is written through.
  std::function<bool(std::string_view, std::string_view)> create_file;
  /// Makes a rename into the folder of the path durable.
  std::function<bool(std::string_view)> sync_folder;
  std::function<bool(std::string_view, std::string_view)> rename_file;
  std::function<bool(std::string_view)> remove_file;
  std::function<bool(std::string_view)> make_dirs;

  /// The engine's file calls.
  static SaveFileOps defaults();
  /// The operations in use now.
  static const SaveFileOps& current();
  /// Replaces the operations in use; empty members fall back to the defaults.
  /// The temporary file follows the installed write_file and the backup the
  /// installed copy_file, so a broken write is broken at every step of the
  /// routine.
  static void install(SaveFileOps ops);
  static void restore_defaults();
};

}  // namespace tv
