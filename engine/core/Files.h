#pragma once
// File access under the two roots the game knows:
//   res://  the packaged files (the repo's res/ unless overridden)
//   user:// the user data folder (XDG data home + "/tolvash" unless overridden)
// Plain absolute or relative paths pass through unchanged. Every call reports
// failure by its return value; none throws. Set the roots at start-up, before
// other threads use these calls: the getters hand out references.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::files {

/// An empty `dir` restores the default root.
void set_res_root(const std::string& dir);
void set_user_root(const std::string& dir);
const std::string& res_root();
/// The user data folder; created (mkdir -p) the first time it is asked for.
const std::string& user_root();

/// "res://a/b.json" -> "<res_root>/a/b.json"; "user://x" likewise; other paths unchanged.
std::string globalize(std::string_view path);
/// True when a relative packaged path stays under the root: no absolute path,
/// no "..", no backslash, no empty path.
bool is_safe_relative(std::string_view rel);

bool exists(std::string_view path);
bool is_dir(std::string_view path);
/// What stands at the path itself; a symlink is reported, not followed.
enum class EntryKind { Missing, File, Directory, Symlink, Other };
EntryKind entry_kind(std::string_view path);
/// The bytes of a regular file (a symlink is followed). Opened non-blocking,
/// so a FIFO or device in its place answers nullopt instead of waiting.
std::optional<std::string> read_text(std::string_view path);
/// As read_text, but only when the path itself is a regular file: a symlink
/// is never followed (O_NOFOLLOW). For the player's own files.
std::optional<std::string> read_regular_file(std::string_view path);
std::optional<int64_t> file_size(std::string_view path);
/// Plain write (truncate + write + flush). Prefer write_atomic for player files.
bool write_text(std::string_view path, std::string_view data);
/// Whole-file write: temp file beside the target, write, fsync, rename over the
/// target, fsync the folder. On any failure the old file is left whole and the
/// temp file removed.
bool write_atomic(std::string_view path, std::string_view data);
/// Byte-for-byte copy, written whole like write_atomic (a cut-short copy never
/// replaces the old target). False when the source is not a readable regular
/// file (a symlink source is not followed). `sync_folder` false leaves the
/// folder's fsync to a caller that syncs it once for several renames.
bool copy_file(std::string_view from, std::string_view to, bool sync_folder = true);
/// Creates a new file with `data` and fsyncs it (the folder is not synced:
/// call sync_parent_dir once the name must last). O_CREAT|O_EXCL|O_NOFOLLOW:
/// whatever already stands at the path (a file, a symlink, a folder) makes
/// it fail and is neither replaced nor written through.
bool create_file(std::string_view path, std::string_view data);
/// fsync of the folder holding `path`, so a rename into it survives a power
/// cut. Best effort: true also where the file system refuses folder syncs.
bool sync_parent_dir(std::string_view path);
/// rename(2): replaces an existing target file; false across file systems.
bool rename_file(std::string_view from, std::string_view to);
/// Removes a file or an empty folder; false when nothing was removed.
bool remove_file(std::string_view path);
/// mkdir -p.
bool make_dirs(std::string_view path);
/// Names (not paths) of the entries of a folder, sorted; empty when missing.
std::vector<std::string> list_dir(std::string_view path);
/// Joins with exactly one '/'.
std::string join_path(std::string_view a, std::string_view b);

}  // namespace tv::files
