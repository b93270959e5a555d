#include "services/save/SaveFileOps.h"

namespace tv {

namespace {

// Built on first use, so the table is ready even for a call made during static initialization.
SaveFileOps& installed() {
  static SaveFileOps ops = SaveFileOps::defaults();
  return ops;
}

}  // namespace

SaveFileOps SaveFileOps::defaults() {
  SaveFileOps ops;
  ops.exists = [](std::string_view p) { return files::exists(files::globalize(p)); };
  ops.kind = [](std::string_view p) { return files::entry_kind(files::globalize(p)); };
  ops.read_text = [](std::string_view p) {
    return files::read_regular_file(files::globalize(p), MAX_READ_BYTES);
  };
  ops.size = [](std::string_view p) { return files::file_size(files::globalize(p)); };
  ops.lock = [](std::string_view p, double wait_seconds) {
    files::LockAttempt attempt = files::lock_file(files::globalize(p), wait_seconds);
    return Lock{std::shared_ptr<void>(std::move(attempt.lock)), attempt.status};
  };
  ops.remove_stale_temps = [](std::string_view folder) {
    return files::remove_stale_temp_files(files::globalize(folder));
  };
  ops.write_file = [](std::string_view p, std::string_view data) {
    return files::write_atomic(files::globalize(p), data);
  };
  ops.copy_file = [](std::string_view from, std::string_view to) {
    return files::copy_file(files::globalize(from), files::globalize(to));
  };
  ops.backup_file = [](std::string_view from, std::string_view to) {
    return files::copy_file(files::globalize(from), files::globalize(to), false);
  };
  ops.create_file = [](std::string_view p, std::string_view data) {
    return files::create_file(files::globalize(p), data);
  };
  ops.sync_folder = [](std::string_view p) { return files::sync_parent_dir(files::globalize(p)); };
  ops.rename_file = [](std::string_view from, std::string_view to) {
    return files::rename_file(files::globalize(from), files::globalize(to));
  };
  ops.remove_file = [](std::string_view p) { return files::remove_file(files::globalize(p)); };
  ops.make_dirs = [](std::string_view p) { return files::make_dirs(files::globalize(p)); };
  return ops;
}

// The reference is to the table itself, so a later install() changes what an earlier caller sees
// through it.
const SaveFileOps& SaveFileOps::current() { return installed(); }

// Gaps are filled from the defaults, not from the table in use, so a second install() drops what
// the first one set.
void SaveFileOps::install(SaveFileOps ops) {
  SaveFileOps base = defaults();
  if (!ops.exists) ops.exists = base.exists;
  if (!ops.kind) ops.kind = base.kind;
  if (!ops.read_text) ops.read_text = base.read_text;
  if (!ops.size) ops.size = base.size;
  if (!ops.lock) ops.lock = base.lock;
  if (!ops.remove_stale_temps) ops.remove_stale_temps = base.remove_stale_temps;
  if (!ops.write_file) ops.write_file = base.write_file;
  if (!ops.copy_file) ops.copy_file = base.copy_file;
  // These two lines must follow the filling of write_file and copy_file, and they override any
  // create_file or backup_file the caller set. With only a failing write_file installed,
  // create_file fails too, and write_save_file stops at its temporary file.
  ops.create_file = ops.write_file;
  ops.backup_file = ops.copy_file;
  if (!ops.rename_file) ops.rename_file = base.rename_file;
  if (!ops.remove_file) ops.remove_file = base.remove_file;
  if (!ops.make_dirs) ops.make_dirs = base.make_dirs;
  if (!ops.sync_folder) ops.sync_folder = base.sync_folder;
  installed() = std::move(ops);
}

void SaveFileOps::restore_defaults() { installed() = defaults(); }

}  // namespace tv
