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

#include <stdio.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>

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

std::string move_aside(std::string_view path, std::string_view tag) {
  const std::string full = globalize(path);
  if (full.empty()) return {};
  struct stat st {};
  if (::lstat(full.c_str(), &st) != 0) return {};
  const fs::path p(full);
  const std::string ext = p.has_stem() && p.stem() != p.filename() ? p.extension().string() : std::string();
  const std::string stem = full.substr(0, full.size() - ext.size());
  const std::string base =
      stem + "." + std::string(tag) + "-" + std::to_string(static_cast<int64_t>(::time(nullptr)));
  for (int n = 1; n < 10000; ++n) {
    std::string target = base;
    if (n > 1) target.append("-").append(std::to_string(n));
    target.append(ext);
    if (::lstat(target.c_str(), &st) == 0) continue;
    // Never over something that appeared in between, where the system can say so.
    int rc = ::renameat2(AT_FDCWD, full.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) rc = ::rename(full.c_str(), target.c_str());
    if (rc == 0) return target;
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

std::unique_ptr<FileLock> lock_file(std::string_view lock_path) {
  const std::string full = globalize(lock_path);
  if (full.empty()) return nullptr;
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = ::open(full.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) {
      struct stat st {};
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        int rc;
        do {
          rc = ::flock(fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc == 0) return std::make_unique<FileLock>(fd);
      }
      ::close(fd);
      if (attempt == 0 && !S_ISREG(st.st_mode) && !move_aside(lock_path, "corrupt").empty()) continue;
      return nullptr;
    }
    // A symlink, a folder or a FIFO holds the name: moved out of the way once.
    if ((errno == ELOOP || errno == EISDIR || errno == ENXIO) && attempt == 0 &&
        !move_aside(lock_path, "corrupt").empty())
      continue;
    return nullptr;
  }
  return nullptr;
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
