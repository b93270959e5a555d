#pragma once
// File access under the two roots the game knows:
//   res://  the packaged files (the repo's res/ unless overridden)
//   user:// the user data folder (XDG data home + "/tolvash" unless overridden)
// Plain absolute or relative paths pass through unchanged. Every call reports
// failure by its return value; none throws. Set the roots at start-up, before
// other threads use these calls: the getters hand out references.

#include <cstdint>
#include <memory>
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
/// The most any read takes unless its caller names a cap: far above every file
/// the game reads, far below memory. A larger file is refused from its size.
inline constexpr int64_t DEFAULT_READ_LIMIT = 64LL << 20;
/// The cap of the player's small files (settings, consent, preferences).
inline constexpr int64_t SMALL_FILE_LIMIT = 1LL << 20;

enum class ReadStatus { Ok, Missing, NotRegular, TooLarge, Failed };
struct ReadResult {
  ReadStatus status = ReadStatus::Failed;
  std::string bytes;  // only when Ok
  bool ok() const { return status == ReadStatus::Ok; }
};
/// Reads a regular file of at most `max_bytes`. A larger one is refused from
/// its size alone (TooLarge) and never read or held; one that grows past the
/// cap while read is refused too. Opened non-blocking, so a FIFO or device in
/// its place answers NotRegular instead of waiting; `follow_symlinks` false
/// refuses a symlink at the path itself (O_NOFOLLOW).
ReadResult read_file(std::string_view path, int64_t max_bytes, bool follow_symlinks = true);
/// The bytes of a regular file of at most `max_bytes` (a symlink is
/// followed); nullopt for anything else.
std::optional<std::string> read_text(std::string_view path, int64_t max_bytes = DEFAULT_READ_LIMIT);
/// As read_text, but only when the path itself is a regular file: a symlink
/// is never followed (O_NOFOLLOW). For the player's own files.
std::optional<std::string> read_regular_file(std::string_view path, int64_t max_bytes = DEFAULT_READ_LIMIT);
/// A small file of the player's (settings, consent): its bytes, or nullopt.
/// One past `max_bytes` is never read: it is moved aside ("oversize") with one
/// warning line, so it neither blocks the start nor is read again.
std::optional<std::string> read_player_file(std::string_view path, int64_t max_bytes = SMALL_FILE_LIMIT);
/// Renames whatever stands at `path` (a file, a folder, a symlink) to
/// "<stem>.<tag>-<unix>[-n]<ext>" beside it; the new path, or "" when it
/// could not be moved. Nothing standing there is ever overwritten. Of the
/// copies of that path and tag, the newest MAX_KEPT_COPIES stay (older files
/// and links go; a folder moved aside is left alone).
std::string move_aside(std::string_view path, std::string_view tag);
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
/// An exclusive advisory lock (flock) on a lock file, held until destroyed;
/// released by the system when the process dies. Two holders conflict even
/// inside one process, so it orders threads as well as processes.
class FileLock {
 public:
  explicit FileLock(int fd) : _fd(fd) {}
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int _fd;
};
/// How a lock attempt ended: held; another holder kept it past the wait; or
/// no lock file could be opened at all.
enum class LockStatus { Held, Busy, Unavailable };
struct LockAttempt {
  std::unique_ptr<FileLock> lock;  // set only when Held
  LockStatus status = LockStatus::Unavailable;
};
/// Takes the lock of `lock_path`, creating the file (never through a symlink:
/// whatever that is no regular file at its name is moved aside first). Waits
/// at most `wait_seconds` while another holder has it, then answers Busy. A
/// lock file that cannot be opened for writing (read-only, immutable) is
/// locked through a read-only descriptor; Unavailable only when no lock file
/// can be opened (a missing folder, or one that takes no new file).
LockAttempt lock_file(std::string_view lock_path, double wait_seconds);
/// Removes the temporary files of whole-file writes ("<name>.tmp-<pid>-<n>")
/// in `folder` whose writing process has ended (a kill mid-write leaves
/// them); answers how many went. Only for a caller that holds the lock of
/// every write into that folder.
int remove_stale_temp_files(std::string_view folder);
/// Copies moved aside per file and tag (move_aside): the newest stay.
inline constexpr int MAX_KEPT_COPIES = 5;
/// Joins with exactly one '/'.
std::string join_path(std::string_view a, std::string_view b);

}  // namespace tv::files
