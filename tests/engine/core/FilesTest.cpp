#include "engine/core/Files.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Env.h"
#include "engine/core/LockFixtures.h"
#include "engine/core/Text.h"

namespace tv::files {
namespace {

// A fresh folder per test, set as both roots; the defaults come back after.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/tolvash-files-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Kept so TearDown can put it back; the user root is reset with "" instead.
    old_res_ = res_root();
    set_res_root(dir_ + "/res");
    set_user_root(dir_ + "/user");
    ASSERT_TRUE(make_dirs(dir_ + "/res"));
    ASSERT_TRUE(make_dirs(dir_ + "/user"));
  }
  void TearDown() override {
    set_res_root(old_res_);
    // Back to the default, worked out lazily: asking for it now would create
    // the real user data folder.
    set_user_root("");
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string path(const std::string& rel) const { return dir_ + "/" + rel; }

  std::string dir_, old_res_;
};

TEST_F(FilesTest, GlobalizeMapsBothRootsAndPassesOtherPaths) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"res://ui/gameplay/data/a.json", dir_ + "/res/ui/gameplay/data/a.json"},
      {"res://", dir_ + "/res"},
      {"res:///x.json", dir_ + "/res/x.json"},
      {"user://saves/unbound/slot_01/chapter1_save.json",
       dir_ + "/user/saves/unbound/slot_01/chapter1_save.json"},
      {"user://", dir_ + "/user"},
      {"/abs/file.json", "/abs/file.json"},
      {"relative/file.json", "relative/file.json"},
      {"resx://a", "resx://a"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(globalize(c.in), c.out) << c.in;

  set_res_root(dir_ + "/other/");
  EXPECT_EQ(globalize("res://a.json"), dir_ + "/other/a.json") << "trailing slash of a root is dropped";
}

TEST_F(FilesTest, JoinPathUsesExactlyOneSlash) {
  // An empty side adds no slash, so "" and "b" give "b", while "/" and "b" keep the leading slash
  // of the root.
  struct Case {
    const char *a, *b, *out;
  } cases[] = {
      {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a//", "//b", "a/b"},     {"/", "b", "/b"},
      {"", "b", "b"},    {"a", "", "a"},     {"a/b", "c/d", "a/b/c/d"},
  };
  for (const auto& c : cases) EXPECT_EQ(join_path(c.a, c.b), c.out) << c.a << " + " << c.b;
}

TEST(FilesSafeRelative, Table) {
  // The rule looks at whole path parts: "a..b" is only a name, but a part equal to ".." is refused
  // even in "a/..", which would not climb above the start. Backslashes, schemes and NUL bytes are
  // refused as well.
  struct Case {
    std::string rel;
    bool safe;
  } cases[] = {
      {"ui/gameplay/data/balance_chapter1.json", true},
      {"a..b/c...json", true},
      {"./a/b.png", true},
      {"a", true},
      {"", false},
      {"/etc/passwd", false},
      {"..", false},
      {"../secret", false},
      {"a/../../b", false},
      {"a/..", false},
      {"a\\b", false},
      {"..\\b", false},
      {"res://a.png", false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_safe_relative(c.rel), c.safe) << c.rel;
}

TEST_F(FilesTest, DefaultUserRootFollowsXdgAndIsCreatedOnDemand) {
  // The environment belongs to the whole process, so both variables are saved here and restored at
  // the end for later tests.
  auto old_xdg = env::get("XDG_DATA_HOME");
  auto old_home = env::get("HOME");
  struct Case {
    // nullopt means the variable is unset. A relative XDG_DATA_HOME is ignored, as the XDG
    // standard asks, so the second row expects the same folder as the third.
    std::optional<std::string> xdg;
    std::string expected;
  } cases[] = {
      {dir_ + "/xdg", dir_ + "/xdg/tolvash"},
      {std::string("relative/ignored"), dir_ + "/home/.local/share/tolvash"},
      {std::nullopt, dir_ + "/home/.local/share/tolvash"},
  };
  for (const auto& c : cases) {
    // Both folders go before each row; otherwise one made by an earlier row would hide that this
    // one created nothing.
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "/xdg' '" + dir_ + "/home'").c_str()), 0);
    if (c.xdg) {
      env::set("XDG_DATA_HOME", *c.xdg);
    } else {
      env::unset("XDG_DATA_HOME");
    }
    env::set("HOME", dir_ + "/home");
    // Clears the root the fixture set, so that user_root() works out the default from the
    // variables just changed.
    set_user_root("");
    EXPECT_EQ(user_root(), c.expected);
    EXPECT_TRUE(is_dir(c.expected)) << c.expected;
    EXPECT_EQ(globalize("user://s.json"), c.expected + "/s.json");
  }
  // A variable that was missing is unset again, not set to "", because the two are different
  // states.
  if (old_xdg)
    env::set("XDG_DATA_HOME", *old_xdg);
  else
    env::unset("XDG_DATA_HOME");
  if (old_home)
    env::set("HOME", *old_home);
  else
    env::unset("HOME");
}

TEST_F(FilesTest, ReadWriteAndSizeKeepBytesExactly) {
  // Ten bytes: six for the two characters, a NUL, 0xff, a newline and the literal's own closing
  // NUL. Code that stops at a NUL or insists on valid UTF-8 would change them.
  const std::string data("中文\0\xff\n", 10);
  ASSERT_TRUE(write_text("user://a.bin", data));
  EXPECT_EQ(read_text("user://a.bin"), data);
  EXPECT_EQ(read_text(path("user/a.bin")), data);
  EXPECT_EQ(file_size("user://a.bin"), 10);
  EXPECT_TRUE(exists("user://a.bin"));
  EXPECT_FALSE(is_dir("user://a.bin"));

  // Shorter than the first content, so leftover bytes would show.
  ASSERT_TRUE(write_text("user://a.bin", "x"));
  EXPECT_EQ(read_text("user://a.bin"), "x") << "plain write truncates";

  EXPECT_EQ(read_text("user://missing.json"), std::nullopt);
  EXPECT_EQ(read_text("user://"), std::nullopt) << "a folder is not a file";
  EXPECT_EQ(file_size("user://missing.json"), std::nullopt);
  EXPECT_EQ(file_size("user://"), std::nullopt);
  // Writing does not create missing folders; callers need make_dirs first.
  EXPECT_FALSE(write_text("user://no/such/folder/a.json", "x"));
}

TEST_F(FilesTest, AtomicWriteReplacesWholeAndLeavesNoTemp) {
  ASSERT_TRUE(make_dirs("user://saves/slot_01"));
  EXPECT_TRUE(write_atomic("user://saves/slot_01/chapter1_save.json", "{\"v\":1}"));
  EXPECT_TRUE(write_atomic("user://saves/slot_01/chapter1_save.json", "{\"v\":2}"));
  EXPECT_EQ(read_text("user://saves/slot_01/chapter1_save.json"), "{\"v\":2}");
  // The save is the only name in the folder, so no temporary file outlived the two writes.
  EXPECT_EQ(list_dir("user://saves/slot_01"), std::vector<std::string>{"chapter1_save.json"});
  // Empty text is a valid write that leaves a file of 0 bytes, not a failure.
  EXPECT_TRUE(write_atomic("user://saves/slot_01/chapter1_save.json", ""));
  EXPECT_EQ(file_size("user://saves/slot_01/chapter1_save.json"), 0);
}

TEST_F(FilesTest, FailedAtomicWriteKeepsOldContentAndNoTemp) {
  // Runs as root in CI, so permissions cannot make a write fail; these can.
  ASSERT_TRUE(write_text("user://blocker", "a file, not a folder"));
  // The inner folder makes the target non-empty, and its presence at the end shows that the failed
  // write did not clear the target.
  ASSERT_TRUE(make_dirs("user://dir_target/inner"));
  struct Case {
    const char* name;
    const char* target;
    const char* folder;  // listed before and after: nothing may appear in it
  } cases[] = {
      {"target is a folder", "user://dir_target", "user://"},
      {"parent is a file", "user://blocker/save.json", "user://"},
      {"parent missing", "user://nowhere/save.json", "user://"},
  };
  for (const auto& c : cases) {
    // Comparing the listing before and after catches a temporary file left by any of the failed
    // writes.
    auto before = list_dir(c.folder);
    EXPECT_FALSE(write_atomic(c.target, "new")) << c.name;
    EXPECT_EQ(list_dir(c.folder), before) << c.name;
  }
  EXPECT_EQ(read_text("user://blocker"), "a file, not a folder");
  EXPECT_TRUE(is_dir("user://dir_target/inner"));
}

TEST_F(FilesTest, AtomicWriteCutShortKeepsOldFileWhole) {
  // A file-size limit makes write(2) fail halfway, even for root: the old
  // save must survive untouched and the half-written temp must go.
  const std::string old_text = "{\"state\":\"old and whole\"}";
  ASSERT_TRUE(write_atomic("user://save.json", old_text));
  // 256 KiB against a limit of 4096 bytes, so the write breaks off after it has begun.
  const std::string big(256 * 1024, 'x');

  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // By default SIGXFSZ ends the process; ignored, it lets write(2) return an error that the code
  // under test can handle.
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  // Only the soft limit is lowered, so it can be raised again without privileges.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after the limit and the handler are back, so test output
  // written to a file does not fall under the limit.
  bool ok = write_atomic("user://save.json", big);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(ok);
  EXPECT_EQ(read_text("user://save.json"), old_text);
  EXPECT_EQ(list_dir("user://"), std::vector<std::string>{"save.json"});

  // The same limit on a copy: the backup being replaced stays whole.
  ASSERT_TRUE(write_text("user://big_source", big));
  // big_source was written while the old limit was in force; the small one applies to the copy
  // alone.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  old_handler = ::signal(SIGXFSZ, SIG_IGN);
  bool copied = copy_file("user://big_source", "user://save.json");
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(copied);
  EXPECT_EQ(read_text("user://save.json"), old_text);
  EXPECT_EQ(list_dir("user://"), (std::vector<std::string>{"big_source", "save.json"}));
}

TEST_F(FilesTest, ConcurrentAtomicWritesNeverMixContents) {
  // Each writer has its own temp name, so the file always holds one whole text.
  std::vector<std::thread> threads;
  std::vector<std::string> texts;
  // Each text is one letter repeated 20000 times, "a" to "h", so a blend of two writers equals
  // none of them.
  for (int i = 0; i < 8; ++i) texts.push_back(std::string(20000, static_cast<char>('a' + i)));
  for (int i = 0; i < 8; ++i) {
    // `i` is captured by value because the loop changes it while the threads run; `texts` is no
    // longer changed, so a reference will do.
    threads.emplace_back([&, i] {
      for (int k = 0; k < 10; ++k) EXPECT_TRUE(write_atomic("user://shared.json", texts[i]));
    });
  }
  for (auto& t : threads) t.join();
  auto final_text = read_text("user://shared.json");
  ASSERT_TRUE(final_text.has_value());
  // Which writer comes last is open, so any one of the eight whole texts is right.
  EXPECT_NE(std::find(texts.begin(), texts.end(), *final_text), texts.end());
  EXPECT_EQ(list_dir("user://"), std::vector<std::string>{"shared.json"});
}

TEST_F(FilesTest, CopyRenameRemoveAndMakeDirs) {
  // Four letters, a NUL and five letters: a copy that treated this as a C string would keep only
  // "save".
  const std::string data("save\0bytes", 10);
  ASSERT_TRUE(write_text("user://main.json", data));

  EXPECT_TRUE(copy_file("user://main.json", "user://main.prereset.bak.json"));
  EXPECT_EQ(read_text("user://main.prereset.bak.json"), data);
  ASSERT_TRUE(write_text("user://other.json", "other"));
  EXPECT_TRUE(copy_file("user://other.json", "user://main.prereset.bak.json")) << "overwrites";
  EXPECT_EQ(read_text("user://main.prereset.bak.json"), "other");
  // Both failing copies come before the check that the backup still reads "other", so a failed
  // copy must not empty its target.
  EXPECT_FALSE(copy_file("user://missing.json", "user://main.prereset.bak.json"));
  EXPECT_FALSE(copy_file("user://", "user://dir_copy.json")) << "a folder is no source";
  EXPECT_EQ(read_text("user://main.prereset.bak.json"), "other");
  EXPECT_FALSE(exists("user://dir_copy.json"));

  EXPECT_TRUE(rename_file("user://other.json", "user://main.json")) << "replaces the target";
  EXPECT_FALSE(exists("user://other.json"));
  EXPECT_EQ(read_text("user://main.json"), "other");
  // The first rename moved the source away, so the same source cannot be renamed twice.
  EXPECT_FALSE(rename_file("user://other.json", "user://x.json"));

  EXPECT_TRUE(make_dirs("user://saves/tap_x/slot_02"));
  EXPECT_TRUE(make_dirs("user://saves/tap_x/slot_02")) << "existing folder is fine";
  EXPECT_FALSE(make_dirs("user://main.json/sub")) << "a file in the way";
  // Unlike an existing folder, an existing file at the path itself is a failure.
  EXPECT_FALSE(make_dirs("user://main.json"));

  EXPECT_FALSE(remove_file("user://saves")) << "folder not empty";
  // remove_file takes an empty folder as well as a file.
  EXPECT_TRUE(remove_file("user://saves/tap_x/slot_02"));
  EXPECT_TRUE(remove_file("user://main.json"));
  EXPECT_FALSE(remove_file("user://main.json")) << "nothing left to remove";
  EXPECT_FALSE(exists("user://main.json"));
}

TEST_F(FilesTest, ListDirSortsNamesAndToleratesMissing) {
  for (const char* name : {"user://b.json", "user://a.json", "user://c.json"})
    ASSERT_TRUE(write_text(name, "{}"));
  ASSERT_TRUE(make_dirs("user://a_dir"));
  // Files and folders are sorted together by byte value: "a.json" comes before "a_dir" because "."
  // is lower than "_".
  EXPECT_EQ(list_dir("user://"), (std::vector<std::string>{"a.json", "a_dir", "b.json", "c.json"}));
  EXPECT_TRUE(list_dir("user://missing").empty());
  // A path that is a file lists as empty, just like a missing one, so an empty result does not
  // prove that a folder exists.
  EXPECT_TRUE(list_dir("user://a.json").empty());
}

// The reads a player's files go through never follow a symlink, and no read
// waits on a FIFO or a device.
TEST_F(FilesTest, ReadsRefuseWhatIsNoRegularFileWithoutWaiting) {
  ASSERT_TRUE(write_text("user://real.json", "real"));
  ASSERT_EQ(::symlink(path("user/real.json").c_str(), path("user/link.json").c_str()), 0);
  // /dev/zero never ends, so a read that followed this link without checking the file type would
  // not return.
  ASSERT_EQ(::symlink("/dev/zero", path("user/zero.json").c_str()), 0);
  // A plain open for reading on a FIFO waits for a writer, and none ever comes here.
  ASSERT_EQ(::mkfifo(path("user/fifo.json").c_str(), 0600), 0);
  ASSERT_TRUE(make_dirs("user://folder.json"));
  struct Case {
    const char* name;
    const char* path;
    // The two readers differ on one row: read_text follows a symlink to a regular file,
    // read_regular_file refuses it. entry_kind reports the link itself, whatever it leads to.
    std::optional<std::string> text;     // read_text
    std::optional<std::string> regular;  // read_regular_file
    EntryKind kind;
  } cases[] = {
      {"a file", "user://real.json", "real", "real", EntryKind::File},
      {"a symlink to it", "user://link.json", "real", std::nullopt, EntryKind::Symlink},
      {"a symlink to /dev/zero", "user://zero.json", std::nullopt, std::nullopt, EntryKind::Symlink},
      {"a FIFO", "user://fifo.json", std::nullopt, std::nullopt, EntryKind::Other},
      {"a folder", "user://folder.json", std::nullopt, std::nullopt, EntryKind::Directory},
      {"nothing", "user://none.json", std::nullopt, std::nullopt, EntryKind::Missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_text(c.path), c.text);
    EXPECT_EQ(read_regular_file(c.path), c.regular);
    EXPECT_EQ(entry_kind(c.path), c.kind);
  }
}

TEST_F(FilesTest, CreateFileNeverReplacesOrWritesThroughWhatIsThere) {
  ASSERT_TRUE(write_text("user://outside.json", "outside"));
  // A link sits where a temporary file would go; writing through it would overwrite outside.json.
  ASSERT_EQ(::symlink(path("user/outside.json").c_str(), path("user/planted.tmp").c_str()), 0);
  ASSERT_TRUE(write_text("user://stale.tmp", "stale"));
  // Both calls must fail because the name is taken, by a link in one case and by a plain file in
  // the other.
  EXPECT_FALSE(create_file("user://planted.tmp", "new"));
  EXPECT_FALSE(create_file("user://stale.tmp", "new"));
  EXPECT_EQ(read_text("user://outside.json"), "outside");
  EXPECT_EQ(read_text("user://stale.tmp"), "stale");
  EXPECT_TRUE(create_file("user://fresh.tmp", "new"));
  EXPECT_EQ(read_text("user://fresh.tmp"), "new");
}

// The backup of a save is a copy through a temporary file: a symlink at the
// target is replaced, never written through, and a symlink source is refused.
TEST_F(FilesTest, CopyNeverWritesThroughOrFollowsASymlink) {
  ASSERT_TRUE(write_text("user://main.json", "main"));
  ASSERT_TRUE(write_text("user://outside.json", "outside"));
  // The backup's name is a link to another file, so a copy that simply opened its target would
  // change outside.json.
  ASSERT_EQ(::symlink(path("user/outside.json").c_str(), path("user/linked.bak.json").c_str()), 0);
  ASSERT_TRUE(copy_file("user://main.json", "user://linked.bak.json"));
  EXPECT_EQ(read_text("user://outside.json"), "outside");
  // The link itself has been replaced by a regular file holding the copy.
  EXPECT_EQ(entry_kind("user://linked.bak.json"), EntryKind::File);
  EXPECT_EQ(read_text("user://linked.bak.json"), "main");
  ASSERT_EQ(::symlink(path("user/main.json").c_str(), path("user/source_link.json").c_str()), 0);
  EXPECT_FALSE(copy_file("user://source_link.json", "user://x.json"));
  ASSERT_EQ(::mkfifo(path("user/fifo").c_str(), 0600), 0);
  EXPECT_FALSE(copy_file("user://fifo", "user://x.json")) << "and does not wait on a FIFO";
}

// Every way a lock file can be out of reach ends in a bounded time: it is
// locked (a lock file that cannot be written is locked read-only), or the
// caller hears that another holder keeps it or that none can be had. The
// old lock waited for ever on a holder and gave up on a read-only file.
TEST_F(FilesTest, ALockIsTakenOrRefusedWithinItsWait) {
  namespace lf = lock_fixtures;
  // In seconds. It is long enough to tell waiting from giving up at once, and short enough to keep
  // the test quick.
  constexpr double kWait = 0.3;
  // A user who may not write needs to reach the folder at all.
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  // mkdtemp makes its folder with mode 0700, so another user needs both folders opened up.
  ASSERT_EQ(::chmod(path("user").c_str(), 0755), 0);
  struct Case {
    const char* name;
    std::function<std::string()> arrange;  // "" when the row can be played here, else why not
    std::string lock;                      // the lock file, under user/
    bool without_permissions;              // tried by a user permissions hold for
    LockStatus expected;
    bool waits;  // the whole wait passes first
  };
  // Declared outside the table because the rows fill them in through captured references, and the
  // lock has to stay held after its arrange call returns.
  std::unique_ptr<LockAttempt> holder;
  std::unique_ptr<lf::Immutable> immutable;
  const std::vector<Case> cases = {
      {"a free lock", [] { return std::string(); }, "free/a.lock", false, LockStatus::Held, false},
      {"held by another holder",
       [&] {
         // A wait of 0 asks only once; nobody else has this lock yet, so it should be had straight
         // away.
         holder = std::make_unique<LockAttempt>(lock_file(path("user/held/a.lock"), 0));
         return holder->status == LockStatus::Held ? "" : "could not hold it";
       },
       "held/a.lock", false, LockStatus::Busy, true},
      {"an immutable lock file",
       [&] {
         if (!write_text(path("user/immutable/a.lock"), "")) return "no file";
         immutable = std::make_unique<lf::Immutable>(path("user/immutable/a.lock"));
         return immutable->on() ? "" : "the immutable flag cannot be set here";
       },
       "immutable/a.lock", false, LockStatus::Held, false},
      {"a lock file its user may only read",
       [&] {
         // The lock file must exist before its mode becomes 0444; the row then expects Held
         // although the file cannot be opened for writing.
         if (!write_text(path("user/readonly/a.lock"), "")) return "no file";
         ::chmod(path("user/readonly").c_str(), 0755);
         return ::chmod(path("user/readonly/a.lock").c_str(), 0444) == 0 ? "" : "no chmod";
       },
       "readonly/a.lock", true, LockStatus::Held, false},
      {"a folder that takes no new file",
       [&] { return ::chmod(path("user/closed").c_str(), 0555) == 0 ? "" : "no chmod"; }, "closed/a.lock",
       true, LockStatus::Unavailable, false},
      {"a missing folder", [] { return std::string(); }, "missing/a.lock", false, LockStatus::Unavailable,
       false},
  };
  // "missing" is left out on purpose, since its row needs a folder that does not exist.
  for (const char* folder : {"free", "held", "immutable", "readonly", "closed"})
    ASSERT_TRUE(make_dirs(path("user/") + folder));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Arranged just before the attempt. A row that cannot be set up on this system is reported and
    // passed over, not failed.
    const std::string why_not = c.arrange();
    if (!why_not.empty()) {
      std::cout << "[ SKIPPED ROW ] " << c.name << ": " << why_not << "\n";
      continue;
    }
    const std::string lock_path = path("user/" + c.lock);
    // Gives its verdict as text, "" for success, so that the same steps can run directly or
    // through where_permissions_hold and be compared in one place.
    auto attempt = [&]() -> std::string {
      LockAttempt got;
      const double took = lf::seconds_of([&] { got = lock_file(lock_path, kWait); });
      if (got.status != c.expected) return "status " + std::to_string(static_cast<int>(got.status));
      // A lock object and the status Held must come together; either one without the other would
      // mislead a caller.
      if ((got.lock != nullptr) != (c.expected == LockStatus::Held))
        return "a lock without Held, or none with it";
      // The held row must take between 0.3 and 1.3 seconds. The other rows have only the upper
      // bound, whose extra second allows for a slow machine.
      if (c.waits && took < kWait) return "gave up before its wait: " + std::to_string(took);
      if (took > kWait + 1.0) return "waited past its bound: " + std::to_string(took);
      return "";
    };
    EXPECT_EQ(c.without_permissions ? lf::where_permissions_hold(attempt) : attempt(), "");
  }
  EXPECT_FALSE(exists(path("user/missing"))) << "a missing folder is not made";
  // Once the holder lets go, the lock is had at once.
  holder.reset();
  // Asked with a wait of 0, so it succeeds only if resetting the holder really released the lock.
  EXPECT_EQ(lock_file(path("user/held/a.lock"), 0).status, LockStatus::Held);
}

// A holder that lets the lock go only for moments, taking it again at once
// (another process saving again and again), still lets a waiter in within its
// wait: a waiter that slept up to 50 ms between tries missed every gap.
TEST_F(FilesTest, AWaiterGetsInBetweenAHoldersBackToBackHolds) {
  ASSERT_TRUE(make_dirs(path("user/busy")));
  const std::string lock_path = path("user/busy/a.lock");
  // `holding` tells the main thread that the lock has been taken once, so the waiter starts
  // against a real holder; `stop` ends the loop.
  std::atomic<bool> stop{false}, holding{false};
  std::thread holder([&] {
    while (!stop) {
      LockAttempt held = lock_file(lock_path, 5.0);
      // At the end this thread may itself be waiting for the lock that `got` keeps. Its 5 second
      // bound and this return let the join finish.
      if (held.status != LockStatus::Held) return;
      holding = true;
      // Held for 3 ms and free for about 0.1 ms, so the lock is open for only some 3% of each
      // round.
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      held.lock.reset();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  while (!holding) std::this_thread::yield();
  // Two seconds cover at most about 640 rounds of 3.1 ms, so a waiter that tries often enough
  // meets many gaps.
  const LockAttempt got = lock_file(lock_path, 2.0);
  stop = true;
  // The thread has to be joined before the test returns, since destroying a running std::thread
  // ends the program.
  holder.join();
  EXPECT_EQ(got.status, LockStatus::Held);
}

// A kill during a whole-file write leaves its temporary file; those of
// writers that have ended are removed, nothing else.
TEST_F(FilesTest, StaleTempFilesOfEndedWritersAreRemovedAndNothingElse) {
  // A child that exits at once provides a process id known to belong to an ended writer.
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  // _exit skips the exit handlers and stream buffers inherited from the test process.
  if (ended == 0) ::_exit(0);
  // Until it is waited for, an ended child remains as a zombie and its id still counts as
  // existing.
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string dead = std::to_string(ended), mine = std::to_string(::getpid());
  ASSERT_TRUE(make_dirs("user://slot"));
  // The pattern for removal is a file name, ".tmp-", the writer's process id, a dash and a number,
  // with that process no longer running.
  const std::vector<std::string> stale = {"save.json.tmp-" + dead + "-0",
                                          "save.bak.json.tmp-" + dead + "-17"};
  // Each of these misses the pattern in one way: no suffix at all, a writer still alive, no
  // number, a number that is not one, or a part too many.
  const std::vector<std::string> kept = {"save.json",
                                         "save.json.tmp-" + mine + "-3",  // this process writes on
                                         "save.json.tmp-1-2",             // a running process
                                         "save.json.tmp",          // the save's own, removed by its write
                                         "save.json.tmp-" + dead,  // not the name such a write leaves
                                         "save.json.tmp-" + dead + "-x",
                                         "notes.tmp-" + dead + "-1-1"};
  for (const auto& name : stale) ASSERT_TRUE(write_text("user://slot/" + name, "half"));
  for (const auto& name : kept) ASSERT_TRUE(write_text("user://slot/" + name, "keep"));
  // The name fits the pattern, but it belongs to a folder.
  ASSERT_TRUE(make_dirs("user://slot/folder.tmp-" + dead + "-1"));
  // The result counts the files removed, so it must equal the stale ones exactly.
  EXPECT_EQ(remove_stale_temp_files("user://slot"), static_cast<int>(stale.size()));
  for (const auto& name : stale) EXPECT_FALSE(exists("user://slot/" + name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(exists("user://slot/" + name)) << name;
  EXPECT_TRUE(is_dir("user://slot/folder.tmp-" + dead + "-1")) << "only files";
  EXPECT_EQ(remove_stale_temp_files("user://nowhere"), 0);
}

// A file set aside again and again (an oversize archive, a broken settings
// file) keeps only its newest copies: the old ones filled the disk.
TEST_F(FilesTest, MovingAsideKeepsTheNewestCopiesOfEachFileAndTag) {
  std::vector<std::string> moved;
  // Three rounds more than are kept, so the three oldest copies have to go.
  for (int i = 0; i < MAX_KEPT_COPIES + 3; ++i) {
    ASSERT_TRUE(write_text("user://settings.json", "copy " + std::to_string(i)));
    // Returns the path of the new copy, or an empty string on failure. The move also clears the
    // name, so each round writes settings.json afresh.
    moved.push_back(move_aside("user://settings.json", "oversize"));
    ASSERT_FALSE(moved.back().empty());
  }
  ASSERT_TRUE(write_text("user://settings.json", "other tag"));
  // Another tag has its own count, so this copy must not push out one of the "oversize" copies.
  ASSERT_FALSE(move_aside("user://settings.json", "corrupt").empty());
  ASSERT_TRUE(make_dirs("user://old.oversize-1.json"));  // a folder once moved aside stays
  std::vector<std::string> oversize, corrupt;
  // list_dir gives bare names, so the prefixes are matched without a folder.
  for (const std::string& name : list_dir("user://")) {
    if (starts_with(name, "settings.oversize-")) oversize.push_back(name);
    if (starts_with(name, "settings.corrupt-")) corrupt.push_back(name);
  }
  ASSERT_EQ(oversize.size(), static_cast<size_t>(MAX_KEPT_COPIES));
  EXPECT_EQ(corrupt.size(), 1u);
  // Starts at index 3, as `moved` holds three more paths than are kept; from there on each copy
  // must still exist.
  for (size_t i = moved.size() - MAX_KEPT_COPIES; i < moved.size(); ++i)
    EXPECT_TRUE(exists(moved[i])) << "the newest stay: " << moved[i];
  // The newest copy carries the number of the last round, which shows that the returned paths
  // match the contents moved.
  EXPECT_EQ(read_text(moved.back()), "copy " + std::to_string(moved.size() - 1));
  EXPECT_TRUE(is_dir("user://old.oversize-1.json"));
}

}  // namespace
}  // namespace tv::files
