// File access under res:// and user://, and the whole-file writes that keep a
// player's files intact when a write fails halfway.
//
// Sections: roots; path helpers; queries and reads; writes (plain, atomic,
// copy, exclusive); folder operations.

#include "engine/core/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>
#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/Env.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

#ifndef TOLVASH_DEFAULT_RES_DIR
#define TOLVASH_DEFAULT_RES_DIR "res"
#endif

namespace tv::files {

namespace {

constexpr std::string_view kResPrefix = "res://";
constexpr std::string_view kUserPrefix = "user://";

// --- Roots -------------------------------------------------------------------

struct Roots {
  std::mutex mutex;
  std::string res = TOLVASH_DEFAULT_RES_DIR;
  std::string user;
  bool user_chosen = false;  // set_user_root was called, or the default was resolved
  bool user_ready = false;   // the user folder was created (or tried) for this root
};

Roots& roots() {
  static Roots r;
  return r;
}

std::string default_user_root() {
  // XDG says a relative XDG_DATA_HOME is to be ignored.
  if (auto xdg = env::get("XDG_DATA_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/') {
    return join_path(*xdg, "tolvash");
  }
  std::string home = env::get("HOME").value_or("");
  if (home.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) home = pw->pw_dir;
  }
  if (home.empty()) return "tolvash-user-data";
  return join_path(join_path(home, ".local/share"), "tolvash");
}

std::string strip_trailing_slashes(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// --- Low-level writing -------------------------------------------------------

std::atomic<uint64_t> g_temp_counter{0};

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string parent_dir(const std::string& target) {
  fs::path parent = fs::path(target).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

void fsync_dir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Some file systems refuse fsync on folders (EINVAL); the rename is done
  // and the new content in place either way, so this is best effort.
  ::fsync(fd);
  ::close(fd);
}

void warn_write_failed(std::string_view op, const std::string& target, int err) {
  log::warning("[FILES] " + std::string(op) + " failed: " + target + ": " + std::strerror(err));
}

/// Writes through "<target>.tmp-<pid>-<n>": `fill` writes the content into the
/// open temp file; then fsync, rename over the target, fsync the folder. On
/// any failure the temp file is removed and the target left as it was.
bool replace_whole(std::string_view op, const std::string& target, const std::function<bool(int)>& fill,
                   bool sync_folder = true) {
  if (target.empty()) return false;
  std::error_code ec;
  if (fs::is_directory(target, ec)) {
    warn_write_failed(op, target, EISDIR);
    return false;
  }
  const std::string temp = target + ".tmp-" + std::to_string(::getpid()) + "-" +
                           std::to_string(g_temp_counter.fetch_add(1, std::memory_order_relaxed));
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    warn_write_failed(op, target, errno);
    return false;
  }
  bool ok = fill(fd);
  int err = ok ? 0 : (errno != 0 ? errno : EIO);
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    warn_write_failed(op, target, err);
    return false;
  }
  if (sync_folder) fsync_dir(parent_dir(target));
  return true;
}

}  // namespace

// --- Roots -------------------------------------------------------------------

void set_res_root(const std::string& dir) {
  Roots& r = roots();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.res = dir.empty() ? std::string(TOLVASH_DEFAULT_RES_DIR) : strip_trailing_slashes(dir);
}

void set_user_root(const std::string& dir) {
  Roots& r = roots();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Empty: the default is worked out again on next use (the environment may have changed).
  r.user = strip_trailing_slashes(dir);
  r.user_chosen = !dir.empty();
  r.user_ready = false;
}

const std::string& res_root() {
  Roots& r = roots();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.res;
}

const std::string& user_root() {
  Roots& r = roots();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (!r.user_chosen) {
    r.user = default_user_root();
    r.user_chosen = true;
  }
  if (!r.user_ready && !r.user.empty()) {
    // Created on first use so that a fresh device can save straight away.
    std::error_code ec;
    fs::create_directories(r.user, ec);
    if (ec) log::warning("[FILES] cannot create the user data folder " + r.user + ": " + ec.message());
    r.user_ready = true;
  }
  return r.user;
}

// --- Path helpers ------------------------------------------------------------

std::string globalize(std::string_view path) {
  if (path.substr(0, kResPrefix.size()) == kResPrefix) {
    std::string_view rest = path.substr(kResPrefix.size());
    return rest.empty() ? res_root() : join_path(res_root(), rest);
  }
  if (path.substr(0, kUserPrefix.size()) == kUserPrefix) {
    std::string_view rest = path.substr(kUserPrefix.size());
    return rest.empty() ? user_root() : join_path(user_root(), rest);
  }
  return std::string(path);
}

bool is_safe_relative(std::string_view rel) {
  if (rel.empty() || rel.front() == '/') return false;
  if (rel.find('\\') != std::string_view::npos || rel.find('\0') != std::string_view::npos) return false;
  // "scheme://..." is not relative either.
  if (rel.find("://") != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string_view::npos) end = rel.size();
    if (rel.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string join_path(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  while (!a.empty() && a.back() == '/') a.remove_suffix(1);
  while (!b.empty() && b.front() == '/') b.remove_prefix(1);
  std::string out(a);
  out.push_back('/');
  out.append(b);
  return out;
}

// --- Queries and reads -------------------------------------------------------

bool exists(std::string_view path) {
  std::string full = globalize(path);
  if (full.empty()) return false;
  std::error_code ec;
  return fs::exists(full, ec);
}

bool is_dir(std::string_view path) {
  std::string full = globalize(path);
  if (full.empty()) return false;
  std::error_code ec;
  return fs::is_directory(full, ec);
}

EntryKind entry_kind(std::string_view path) {
  std::string full = globalize(path);
  if (full.empty()) return EntryKind::Missing;
  struct stat st {};
  if (::lstat(full.c_str(), &st) != 0) return EntryKind::Missing;
  if (S_ISREG(st.st_mode)) return EntryKind::File;
  if (S_ISDIR(st.st_mode)) return EntryKind::Directory;
  if (S_ISLNK(st.st_mode)) return EntryKind::Symlink;
  return EntryKind::Other;
}

namespace {

/// Reads a regular file opened with `flags` added to O_RDONLY. O_NONBLOCK
/// keeps the open of a FIFO from waiting for a writer; the type and the size
/// are checked on the open descriptor, so nothing can be swapped in between,
/// and no more than `max_bytes` is ever reserved or held.
ReadResult read_opened(const std::string& full, int flags, int64_t max_bytes) {
  ReadResult r;
  if (full.empty()) return r;
  int fd = ::open(full.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags);
  if (fd < 0) {
    r.status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing
               : errno == ELOOP                    ? ReadStatus::NotRegular
                                                   : ReadStatus::Failed;
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    r.status = ReadStatus::NotRegular;
    return r;
  }
  const int64_t cap = std::max<int64_t>(0, max_bytes);
  if (st.st_size > cap) {
    ::close(fd);
    r.status = ReadStatus::TooLarge;
    return r;
  }
  std::string out;
  if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return r;
    }
    if (n == 0) break;
    if (static_cast<int64_t>(out.size()) + n > cap) {  // grew while read
      ::close(fd);
      r.status = ReadStatus::TooLarge;
      return r;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  r.status = ReadStatus::Ok;
  r.bytes = std::move(out);
  return r;
}

std::optional<std::string> bytes_of(ReadResult r) {
  if (!r.ok()) return std::nullopt;
  return std::move(r.bytes);
}

}  // namespace

ReadResult read_file(std::string_view path, int64_t max_bytes, bool follow_symlinks) {
  return read_opened(globalize(path), follow_symlinks ? 0 : O_NOFOLLOW, max_bytes);
}

std::optional<std::string> read_text(std::string_view path, int64_t max_bytes) {
  return bytes_of(read_file(path, max_bytes, true));
}

std::optional<std::string> read_regular_file(std::string_view path, int64_t max_bytes) {
  return bytes_of(read_file(path, max_bytes, false));
}

std::optional<std::string> read_player_file(std::string_view path, int64_t max_bytes) {
  ReadResult r = read_file(path, max_bytes, true);
  if (r.status == ReadStatus::TooLarge) {
    const std::string kept = move_aside(path, "oversize");
    log::warning(
        "[FILES] a file past " + std::to_string(max_bytes) + " bytes is not read: " + globalize(path) +
        (kept.empty() ? std::string(" (could not be moved aside)") : " (moved aside to " + kept + ")"));
  }
  return bytes_of(std::move(r));
}

namespace {

/// The stamp and number of a copy's name between its prefix and its
/// extension ("1700000000", "1700000000-2"), for ordering oldest first;
/// nullopt for any other name.
std::optional<std::pair<int64_t, int64_t>> aside_order(std::string_view name, std::string_view prefix,
                                                       std::string_view ext) {
  if (name.size() <= prefix.size() + ext.size() || name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - ext.size()) != ext)
    return std::nullopt;
  std::string_view mid = name.substr(prefix.size(), name.size() - prefix.size() - ext.size());
  std::pair<int64_t, int64_t> order{0, 1};
  auto digits = [&mid](int64_t& out) {
    size_t n = 0;
    out = 0;
    while (n < mid.size() && n < 18 && mid[n] >= '0' && mid[n] <= '9') out = out * 10 + (mid[n++] - '0');
    mid.remove_prefix(n);
    return n > 0;
  };
  if (!digits(order.first)) return std::nullopt;
  if (!mid.empty() && mid.front() == '-') {
    mid.remove_prefix(1);
    if (!digits(order.second)) return std::nullopt;
  }
  if (!mid.empty()) return std::nullopt;
  return order;
}

/// Keeps the newest MAX_KEPT_COPIES copies "<stem>.<tag>-<unix>[-n]<ext>":
/// older files and links go, folders stay.
void prune_aside(const std::string& stem, std::string_view tag, const std::string& ext) {
  const fs::path stem_path(stem);
  const std::string folder = parent_dir(stem);
  const std::string prefix = stem_path.filename().string() + "." + std::string(tag) + "-";
  std::vector<std::pair<std::pair<int64_t, int64_t>, std::string>> kept;
  for (const std::string& name : list_dir(folder)) {
    if (auto order = aside_order(name, prefix, ext)) kept.emplace_back(*order, name);
  }
  if (kept.size() <= static_cast<size_t>(MAX_KEPT_COPIES)) return;
  std::sort(kept.begin(), kept.end());
  for (size_t i = 0; i + MAX_KEPT_COPIES < kept.size(); ++i) {
    const std::string old = join_path(folder, kept[i].second);
    struct stat st {};
    if (::lstat(old.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(old.c_str());
  }
}

}  // namespace

std::string move_aside(std::string_view path, std::string_view tag) {
  const std::string full = globalize(path);
  if (full.empty()) return {};
  struct stat st {};
  if (::lstat(full.c_str(), &st) != 0) return {};
  const fs::path p(full);
  const std::string ext = p.has_stem() && p.stem() != p.filename() ? p.extension().string() : std::string();
  const std::string stem = full.substr(0, full.size() - ext.size());
  const int64_t now = static_cast<int64_t>(::time(nullptr));
  const std::string base = stem + "." + std::string(tag) + "-" + std::to_string(now);
  // Numbered past every copy of this second, so the newest always orders
  // last, also once older ones were pruned.
  int64_t last = 0;
  const std::string prefix = fs::path(stem).filename().string() + "." + std::string(tag) + "-";
  for (const std::string& name : list_dir(parent_dir(stem))) {
    if (auto order = aside_order(name, prefix, ext); order && order->first == now)
      last = std::max(last, order->second);
  }
  for (int64_t n = last + 1; n < last + 10000; ++n) {
    std::string target = base;
    if (n > 1) target.append("-").append(std::to_string(n));
    target.append(ext);
    if (::lstat(target.c_str(), &st) == 0) continue;
    // Never over something that appeared in between, where the system can say so.
    int rc = ::renameat2(AT_FDCWD, full.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) rc = ::rename(full.c_str(), target.c_str());
    if (rc == 0) {
      // A file set aside again and again (an oversize archive, a broken
      // settings file) must not fill the disk.
      prune_aside(stem, tag, ext);
      return target;
    }
    if (errno == EEXIST) continue;
    return {};
  }
  return {};
}

std::optional<int64_t> file_size(std::string_view path) {
  std::string full = globalize(path);
  if (full.empty()) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(full, ec)) return std::nullopt;
  auto size = fs::file_size(full, ec);
  if (ec) return std::nullopt;
  return static_cast<int64_t>(size);
}

// --- Writes ------------------------------------------------------------------

bool write_text(std::string_view path, std::string_view data) {
  std::string full = globalize(path);
  if (full.empty()) return false;
  int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = write_all(fd, data.data(), data.size());
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool write_atomic(std::string_view path, std::string_view data) {
  return replace_whole("write_atomic", globalize(path),
                       [data](int fd) { return write_all(fd, data.data(), data.size()); });
}

namespace {

/// Opens `from` (a regular file) and hands `write_to` a filler that streams it
/// into an open descriptor; false when the source cannot be read.
template <typename WriteTo>
bool stream_regular_file(std::string_view from, WriteTo&& write_to) {
  std::string src = globalize(from);
  if (src.empty()) return false;
  int in = ::open(src.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  bool ok = write_to([in](int out) {
    char buf[64 * 1024];
    for (;;) {
      ssize_t n = ::read(in, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) return true;
      if (!write_all(out, buf, static_cast<size_t>(n))) return false;
    }
  });
  ::close(in);
  return ok;
}

}  // namespace

bool copy_file(std::string_view from, std::string_view to, bool sync_folder) {
  // Through a temp file as well: a backup copy cut short must not replace a
  // good older backup.
  return stream_regular_file(
      from, [&](auto fill) { return replace_whole("copy_file", globalize(to), fill, sync_folder); });
}

bool create_file(std::string_view path, std::string_view data) {
  const std::string target = globalize(path);
  if (target.empty()) return false;
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    warn_write_failed("create_file", target, errno);
    return false;
  }
  bool ok = write_all(fd, data.data(), data.size());
  int err = ok ? 0 : (errno != 0 ? errno : EIO);
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(target.c_str());  // ours: O_EXCL made it
    warn_write_failed("create_file", target, err);
  }
  return ok;
}

bool sync_parent_dir(std::string_view path) {
  std::string full = globalize(path);
  if (full.empty()) return false;
  fsync_dir(parent_dir(full));
  return true;
}

// --- Folder operations -------------------------------------------------------

bool rename_file(std::string_view from, std::string_view to) {
  std::string src = globalize(from);
  std::string dst = globalize(to);
  if (src.empty() || dst.empty()) return false;
  return ::rename(src.c_str(), dst.c_str()) == 0;
}

bool remove_file(std::string_view path) {
  std::string full = globalize(path);
  if (full.empty()) return false;
  std::error_code ec;
  return fs::remove(full, ec) && !ec;
}

bool make_dirs(std::string_view path) {
  std::string full = globalize(path);
  if (full.empty()) return false;
  std::error_code ec;
  fs::create_directories(full, ec);
  return fs::is_directory(full, ec);
}

FileLock::~FileLock() {
  if (_fd >= 0) ::close(_fd);  // closing the descriptor drops the lock
}

namespace {

/// Opens the lock file for flock: read-write (creating it), else read-only,
/// which flock takes as well (a read-only or immutable lock file). -1 with
/// errno from the first open when neither works.
int open_lock_file(const std::string& full) {
  int fd = ::open(full.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS)) return fd;
  const int first = errno;
  fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno != ELOOP) errno = first;
  return fd;
}

/// flock on `fd`, trying again until `wait_seconds` have passed.
LockStatus flock_within(int fd, double wait_seconds) {
  using steady = std::chrono::steady_clock;
  const double wait = wait_seconds >= 0.0 ? std::min(wait_seconds, 3600.0) : 0.0;  // NaN too
  const steady::time_point deadline =
      steady::now() + std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(wait));
  std::chrono::microseconds pause(500);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockStatus::Held;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return LockStatus::Unavailable;
    const steady::time_point now = steady::now();
    if (now >= deadline) return LockStatus::Busy;
    std::this_thread::sleep_for(
        std::min<steady::duration>(pause, std::chrono::duration_cast<steady::duration>(deadline - now)));
    // Short pauses: a holder that takes the lock again at once (the other
    // process's next save) leaves it free only for moments, and a waiter
    // that slept long between tries missed them until its wait ran out.
    pause = std::min(pause * 2, std::chrono::microseconds(2000));
  }
}

}  // namespace

LockAttempt lock_file(std::string_view lock_path, double wait_seconds) {
  LockAttempt attempt;
  const std::string full = globalize(lock_path);
  if (full.empty()) return attempt;
  for (int tries = 0; tries < 2; ++tries) {
    const int fd = open_lock_file(full);
    if (fd >= 0) {
      struct stat st {};
      const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
      if (regular) {
        attempt.status = flock_within(fd, wait_seconds);
        if (attempt.status == LockStatus::Held) {
          attempt.lock = std::make_unique<FileLock>(fd);
          return attempt;
        }
        ::close(fd);
        return attempt;
      }
      ::close(fd);
      if (tries == 0 && !move_aside(lock_path, "corrupt").empty()) continue;
      return attempt;
    }
    // A symlink, a folder or a FIFO holds the name: moved out of the way once.
    if ((errno == ELOOP || errno == EISDIR || errno == ENXIO) && tries == 0 &&
        !move_aside(lock_path, "corrupt").empty())
      continue;
    return attempt;
  }
  return attempt;
}

namespace {

/// The writer's pid of a whole-file write's temporary name
/// ("<name>.tmp-<pid>-<n>"), or 0 for any other name.
pid_t temp_writer(std::string_view name) {
  const size_t at = name.rfind(".tmp-");
  if (at == std::string_view::npos || at == 0) return 0;
  std::string_view rest = name.substr(at + 5);
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 >= rest.size() || dash > 9) return 0;
  int64_t pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  for (char c : rest.substr(dash + 1))
    if (c < '0' || c > '9') return 0;
  return pid > 0 && pid <= INT32_MAX ? static_cast<pid_t>(pid) : 0;
}

bool process_running(pid_t pid) {
  // EPERM: it runs, under another user.
  return ::kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

int remove_stale_temp_files(std::string_view folder) {
  const std::string dir = globalize(folder);
  if (dir.empty()) return 0;
  int removed = 0;
  for (const std::string& name : list_dir(dir)) {
    const pid_t writer = temp_writer(name);
    if (writer == 0 || writer == ::getpid() || process_running(writer)) continue;
    const std::string path = join_path(dir, name);
    struct stat st {};
    // Only what such a write leaves: a regular file (nothing else is ever its temp).
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

std::vector<std::string> list_dir(std::string_view path) {
  std::vector<std::string> names;
  std::string full = globalize(path);
  if (full.empty()) return names;
  std::error_code ec;
  fs::directory_iterator it(full, ec);
  if (ec) return names;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tv::files
