#pragma once
// Ways a lock file can be out of reach, for the tables that check every save
// read and write refuses or waits a bounded time instead of hanging or
// skipping the lock: made immutable (root with the capability, where the file
// system has the flag), opened by a user who may only read it, held by
// another holder.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

namespace tv::lock_fixtures {

/// Sets or clears the immutable flag (chattr +i); false where it cannot be had.
inline bool set_immutable(const std::string& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

/// Clears the flag again when it goes, so the folder can be removed.
class Immutable {
 public:
  explicit Immutable(std::string path) : path_(std::move(path)), on_(set_immutable(path_, true)) {}
  ~Immutable() {
    if (on_) set_immutable(path_, false);
  }
  bool on() const { return on_; }

 private:
  std::string path_;
  bool on_;
};

/// The user a test runs as when root would ignore a file's permissions.
inline constexpr uid_t NOBODY = 65534;

/// Runs `body` where file permissions hold: as it is for an ordinary user;
/// for root, in a child that has become NOBODY. The body answers "" when it
/// held, else what went wrong; that answer comes back.
inline std::string where_permissions_hold(const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    ::close(fds[0]);
    std::string said = (::setgid(NOBODY) == 0 && ::setuid(NOBODY) == 0) ? body() : "cannot become nobody";
    if (said.empty()) said = "ok";
    ssize_t ignored = ::write(fds[1], said.data(), said.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string said;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) said.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return "the child died: " + said;
  return said == "ok" ? "" : said;
}

/// Seconds `work` takes.
inline double seconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace tv::lock_fixtures
