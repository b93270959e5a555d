/*
 * Runs SaveRepository against real files in a temporary user folder and checks writing, reading
 * with recovery from a backup, migrations, summaries and cloud bundles. Typically a record from
 * make_record is sealed into an envelope with a checksum and written, and the test then compares
 * the bytes on disk, the returned dictionary and the copies listed in its set_aside member.
 * Failures come from damaged files planted by hand, from an altered SaveFileOps, from a file size
 * limit or from a lock that is held or refused. The installed SaveFileOps, the user root and the
 * log sink are shared by the whole process, so a test that changes them has to have them put back,
 * and two of these tests must not run at once in one process.
 */
#include "services/save/SaveRepository.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/LockFixtures.h"
#include "engine/core/Log.h"
#include "engine/core/Md5.h"
#include "engine/core/Text.h"
#include "services/save/SaveFileOps.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using Repo = SaveRepository;

// Resolved under the user root that the fixture sets, so this one text names a different real file
// in each test. The folder unbound is what slot_save_path_for_account gives when no account is
// logged in.
const std::string kSlot1 = "user://saves/unbound/slot_01/chapter1_save.json";
// Two different digests of the right shape: one serves as the owner in the path and bundle tests,
// the other as a valid but foreign owner.
const std::string kHashA = md5_hex("open-id-a");
const std::string kHashB = md5_hex("open-id-b");

// The plots are chosen for the summary test: millet and radish count as planted, the blank crop_id
// and the bare 7 do not, which gives 2. The seed is 2^53 + 1, which a double cannot hold (it would
// turn into 9007199254740992), so a round trip shows whether integers stay integers.
Value make_state(int64_t day) {
  Value state = Value::parse(R"({"day": 0, "route": "north", "playtime_seconds": 90, "updated_at": 1700000000,
    "guide_state": {"completed": true},
    "farm": {"plots": [{"crop_id": "millet"}, {"crop_id": ""}, {"crop_id": "radish"}, 7]},
    "random_state": {"seed": 9007199254740993}})");
  state["day"] = day;
  return state;
}

// The version decides what the checksum covers: at 12, the default here, it covers the state
// alone, at 13 the whole record. Tests about the newer seal therefore pass 13 explicitly. The
// result carries no checksum, so dumping it directly gives an unsealed file such as the migration
// tests need.
Value make_record(int64_t day, int64_t version = 12) {
  Value r = object();
  r["version"] = version;
  r["state"] = make_state(day);
  r["achieved_milestones"] = Value::array({"first_harvest"});
  r["run_checkpoints"] = object();
  return r;
}

// Gives every test its own empty user folder and puts the shared settings back afterwards, so no
// test sees files or replaced file operations left by another.
class SaveRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/tolvash-save-XXXXXX";
    root_ = ::mkdtemp(pattern);
    files::set_user_root(root_);
  }
  // Runs even when an ASSERT has ended the test early, so it is also the safety net for tests that
  // leave altered file operations installed. The error_code overload keeps a failed removal from
  // throwing out of the teardown.
  void TearDown() override {
    SaveFileOps::restore_defaults();
    files::set_user_root("");
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // A file that cannot be read gives the text "<missing>" instead of throwing, so a comparison
  // fails with a readable message. Two unreadable files therefore compare equal, which matters
  // where both sides of a check come from raw.
  static std::string raw(const std::string& path) { return files::read_text(path).value_or("<missing>"); }
  // Writes directly through files, past the repository and the installed SaveFileOps, so it can
  // plant damage even while those are altered. It returns void because ASSERT_TRUE leaves the
  // function with a plain return; a failure here ends put but not the calling test.
  static void put(const std::string& path, const std::string& text) {
    ASSERT_TRUE(files::make_dirs(path.substr(0, path.rfind('/'))));
    ASSERT_TRUE(files::write_text(path, text));
  }
  // The same text write_save_file puts on disk for this record. dump without an error handler
  // throws on invalid UTF-8, so records holding broken text have to be printed with the replace
  // handler instead.
  static std::string envelope_text(const Value& record) { return Repo::ensure_save_envelope(record).dump(); }
  /// Names in the folder of `path` that start with `prefix`.
  static std::vector<std::string> names_with(const std::string& path, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& n : files::list_dir(path.substr(0, path.rfind('/')))) {
      if (starts_with(n, prefix)) out.push_back(n);
    }
    return out;
  }

  std::string root_;
};

// --- Checksum and envelope ------------------------------------------------------

TEST_F(SaveRepositoryTest, ChecksumIgnoresIntegerRealTwinsButNotValues) {
  // The first two texts hold the same values with integer and real swapped in both directions: 5
  // against 5.0 and 1 against 1.0, but also 2.0 against 2. The checksum must not depend on which
  // form a number has. The third changes 5 to 6 and must get another checksum.
  Value whole = Value::parse(R"({"a": 5, "b": {"c": [1, 2.0]}})");
  Value real = Value::parse(R"({"a": 5.0, "b": {"c": [1.0, 2]}})");
  Value other = Value::parse(R"({"a": 6, "b": {"c": [1, 2]}})");
  std::string sum = Repo::calculate_checksum(whole);
  EXPECT_EQ(sum, Repo::calculate_checksum(real));
  EXPECT_NE(sum, Repo::calculate_checksum(other));
  EXPECT_TRUE(Repo::is_valid_account_hash(sum));  // 32 lower-case hex digits
}

TEST_F(SaveRepositoryTest, WriteThenReadRoundTripsWithEqualChecksums) {
  Value record = make_record(9);
  record["state"]["grain"] = 5.0;  // printed as 5.0, hashed like 5
  Value written = Repo::write_save_file(kSlot1, record);
  ASSERT_TRUE(get_bool(written, "ok")) << get_string(written, "message");

  Value read = Repo::read_save_file(kSlot1);
  ASSERT_TRUE(get_bool(read, "ok")) << get_string(read, "message");
  EXPECT_FALSE(get_bool(read, "recovered"));
  EXPECT_EQ(get_string(read, "message"), "");
  const Value& save = read["save"];
  // At version 12 the seal covers the state alone, so the stored checksum can be compared with
  // calculate_checksum of the state, once as it was in memory and once as it was parsed back. A
  // version 13 record needs calculate_record_checksum instead.
  EXPECT_EQ(get_string(save, "checksum"), Repo::calculate_checksum(record["state"]));
  EXPECT_EQ(get_string(save, "checksum"), Repo::calculate_checksum(save["state"]));
  EXPECT_EQ(save["state"]["random_state"]["seed"].get<int64_t>(), 9007199254740993LL);
  EXPECT_EQ(save["achieved_milestones"], record["achieved_milestones"]);
  EXPECT_EQ(get_int(save, "version"), 12);
  EXPECT_FALSE(files::exists(Repo::temp_path_for(kSlot1)));
}

TEST_F(SaveRepositoryTest, StateWithBrokenTextStillSavesAndReadsBack) {
  Value record = make_record(2);
  // The bytes ff and fe cannot occur in valid UTF-8. The file holds repaired text where the record
  // holds the raw bytes, so the checksum computed at write time has to match the one computed from
  // the repaired text, or the read below would refuse the file.
  record["state"]["note"] = std::string("a\xff\xfe b");
  Value written = Repo::write_save_file(kSlot1, record);
  ASSERT_TRUE(get_bool(written, "ok")) << get_string(written, "message");
  EXPECT_TRUE(get_bool(Repo::read_save_file(kSlot1), "ok"));
}

// The file format is fixed for good: old saves must load and a file written
// today must match one written by earlier builds byte for byte, whether the
// record is lent or handed over.
TEST_F(SaveRepositoryTest, FileBytesAndChecksumAreFixed) {
  const std::string bad_key = std::string("k\xfe");
  // Builds a new value on each call, so one row below can hand over a temporary while lent stays
  // available for the comparison at the end. Members are printed in the order they are added here,
  // so moving a line changes the expected bytes.
  auto make = [&] {
    Value state = object();
    state["day"] = 3;
    state["whole"] = 5.0;
    state["tenth"] = 0.1;
    state["huge"] = 1e300;
    state["neg_zero"] = -0.0;
    state["big_whole"] = 1e20;
    state["small"] = 1e-7;
    state["id"] = int64_t{9007199254740993};
    // Above the largest signed 64-bit integer, so it has to be printed from an unsigned value:
    // read as signed it would come out as -1.
    state["u"] = std::numeric_limits<uint64_t>::max();
    state["名字"] = "托尔瓦什";
    // The literal is split after ff because a hex escape takes in every hex digit that follows it,
    // and b is one. Joined together, the escape would no longer mean a single byte.
    state["bad"] = std::string(
        "a\xff"
        "b");
    state["ctl"] = std::string("\x01\t");
    state[bad_key] = Value::array({1.5, true, nullptr});
    Value record = object();
    record["version"] = 12;
    record["state"] = std::move(state);
    return record;
  };
  // What the library's replace handler writes in place of an invalid byte. It appears twice in the
  // expected text, once in the value of bad and once in the broken key.
  const std::string replaced = "\xef\xbf\xbd";
  // The pinned bytes show the printing rules together: whole reals keep their .0, negative zero
  // keeps its sign, exponents are written as 1e+300 and 1e-07, names outside ASCII are not
  // escaped, and control characters are. Members follow insertion order with the checksum last. If
  // this text has to change to make the test pass, files already written no longer match.
  const std::string expected =
      R"({"version":12,"state":{"day":3,"whole":5.0,"tenth":0.1,"huge":1e+300,"neg_zero":-0.0,)"
      R"("big_whole":1e+20,"small":1e-07,"id":9007199254740993,"u":18446744073709551615,)"
      R"("名字":"托尔瓦什","bad":"a)" +
      replaced + R"(b","ctl":"\u0001\t","k)" + replaced +
      R"(":[1.5,true,null]},"checksum":"caf3c337b18ee7e7700a123c1d13c545"})";
  const Value lent = make();
  // The arguments ask for no indentation, unescaped non-ASCII text and replacement of invalid
  // bytes. The file is later compared with the same expected text, so however write_save_file
  // produces its output, it has to equal the library's.
  const std::string library_text =
      Repo::ensure_save_envelope(lent).dump(-1, ' ', false, Value::error_handler_t::replace);
  EXPECT_EQ(library_text, expected);

  struct Case {
    const char* name;
    // The rows differ in how the record is passed: lent is a const object that must survive
    // unchanged, while make() is a temporary that may be consumed. Both must give the same bytes.
    std::function<Value()> write;
  } cases[] = {
      {"record lent", [&] { return Repo::write_save_file(kSlot1, lent); }},
      {"record handed over", [&] { return Repo::write_save_file(kSlot1, make()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the second row would find the first row's file and take the path for replacing
    // an existing save.
    fs::remove_all(root_ + "/saves");
    Value written = c.write();
    ASSERT_TRUE(get_bool(written, "ok")) << get_string(written, "message");
    EXPECT_EQ(raw(kSlot1), expected);
    EXPECT_EQ(written["save"].dump(-1, ' ', false, Value::error_handler_t::replace), expected);
    Value read = Repo::read_save_file(kSlot1);
    ASSERT_TRUE(get_bool(read, "ok")) << get_string(read, "message");
    EXPECT_EQ(get_string(read["save"], "checksum"), "caf3c337b18ee7e7700a123c1d13c545");
  }
  EXPECT_EQ(lent, make()) << "a lent record is not changed";
}

// Since the record is sealed whole, the current file format is fixed the same
// way: the checksum covers every member but itself, and goes last.
TEST_F(SaveRepositoryTest, WholeRecordSealBytesAreFixed) {
  Value record = object();
  record["version"] = 13;
  record["state"] = Value{{"day", 3}, {"whole", 5.0}, {"名字", "托尔瓦什"}};
  record["achieved_milestones"] = Value::array({"first_harvest"});
  record["run_checkpoints"] = Value{{"cp", Value{{"state", Value{{"day", 2.0}}}}}};
  const std::string expected =
      R"({"version":13,"state":{"day":3,"whole":5.0,"名字":"托尔瓦什"},"achieved_milestones":["first_harvest"],)"
      R"("run_checkpoints":{"cp":{"state":{"day":2.0}}},"checksum":"f6e0abe6bb979383ab640951f08cd9a1"})";
  Value written = Repo::write_save_file(kSlot1, record);
  ASSERT_TRUE(get_bool(written, "ok")) << get_string(written, "message");
  EXPECT_EQ(raw(kSlot1), expected);
  EXPECT_EQ(Repo::ensure_save_envelope(record).dump(), expected);
  // The parsed text still contains its checksum member, so calculate_record_checksum has to leave
  // that member out itself. If it did not, no stored checksum could match.
  EXPECT_EQ(get_string(written["save"], "checksum"), Repo::calculate_record_checksum(Value::parse(expected)))
      << "the reader agrees";

  // Every member is sealed; a record of an older version is still read by its state alone.
  struct Case {
    const char* name;
    int64_t version;
    // Applied after sealing and without sealing again, so the envelope keeps the checksum of its
    // unchanged form.
    std::function<void(Value&)> change;
    bool still_valid;
  } cases[] = {
      {"milestones", 13, [](Value& e) { e["achieved_milestones"].push_back("free"); }, false},
      {"checkpoints", 13, [](Value& e) { e["run_checkpoints"]["cp"]["state"]["day"] = 9; }, false},
      {"version lowered", 13, [](Value& e) { e["version"] = 10; }, false},
      {"version raised", 13, [](Value& e) { e["version"] = 14; }, false},
      {"another member", 13, [](Value& e) { e["extra"] = 1; }, false},
      {"state", 13, [](Value& e) { e["state"]["day"] = 4; }, false},
      {"old milestones", 12, [](Value& e) { e["achieved_milestones"].push_back("free"); }, true},
      {"old state", 12, [](Value& e) { e["state"]["day"] = 4; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same record is sealed under the rule for the row's version and then edited. Lowering 13
    // to 10 makes the reader check the state alone, but the stored checksum was made over the
    // whole record, so it does not match and the milestones cannot be opened to edits that way. At
    // 12 an added milestone passes because the seal does not reach it.
    Value base = record;
    base["version"] = c.version;
    Value envelope = Repo::ensure_save_envelope(base);
    c.change(envelope);
    EXPECT_EQ(get_bool(Repo::validate_save_envelope(envelope), "ok"), c.still_valid);
  }
}

// Found by attack: with 24 KB free a save failed with "备份失败" and left the
// backup cut short (it was copied in place), so a damaged main file could no
// longer be recovered. A failed write never touches the files that were good.
TEST_F(SaveRepositoryTest, AFullDiskLeavesTheBackupWhole) {
  ASSERT_TRUE(get_bool(Repo::write_save_file(kSlot1, make_record(1, 13)), "ok"));
  // The second write turns day 1 into the backup and leaves day 2 as the main file, so there are
  // two good files that the failing write could harm.
  ASSERT_TRUE(get_bool(Repo::write_save_file(kSlot1, make_record(2, 13)), "ok"));
  const std::string main_before = raw(kSlot1);
  Value big = make_record(3, 13);
  big["state"]["ledger"] = std::string(256 * 1024, 'x');

  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // Passing the file size limit raises SIGXFSZ, whose default action ends the process. With the
  // signal ignored the write call fails with an error instead, which is how a full disk looks to
  // the repository.
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  // Lowers the soft limit alone. An ordinary process may raise that again up to the hard limit,
  // but could not raise a lowered hard limit.
  small.rlim_cur = main_before.size() / 2;  // less room than one save takes
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // No ASSERT may stand between setting the limits and putting them back: an early return would
  // leave the whole test process with the small limit.
  const Value written = Repo::write_save_file(kSlot1, big);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(get_bool(written, "ok"));
  EXPECT_EQ(get_string(written, "message"), "无法写入临时文件");
  EXPECT_EQ(raw(kSlot1), main_before);
  // The backup is read here as a save in its own right, so its JSON and checksum are checked. A
  // backup cut short would fail at this point.
  const Value backup = Repo::read_save_file(Repo::backup_path_for(kSlot1));
  ASSERT_TRUE(get_bool(backup, "ok")) << "the backup is whole: " << get_string(backup, "message");
  // So a main file damaged later is still recovered.
  put(kSlot1, "damaged");
  const Value read = Repo::read_save_file(kSlot1);
  ASSERT_TRUE(get_bool(read, "ok")) << read;
  EXPECT_TRUE(get_bool(read, "recovered"));
  // Accepts either earlier save as the recovered one, day 1 or day 2, and so does not fix how far
  // the failed write got with the backup.
  EXPECT_GE(get_int(read["save"]["state"], "day"), 1);
}

// Found by attack: a symlink at the temporary or the backup name, pointing out
// of the user folder, made the next save write there.
TEST_F(SaveRepositoryTest, SymlinksAtTheTemporaryOrBackupNameAreNeverWrittenThrough) {
  // Resolves to a file beside the temporary folder whose name contains the folder's unique name.
  // TearDown removes root_ alone, so the test deletes this file itself at the end.
  const std::string outside = root_ + "/../" + fs::path(root_).filename().string() + "_outside.json";
  for (const std::string& planted : {Repo::temp_path_for(kSlot1), Repo::backup_path_for(kSlot1)}) {
    SCOPED_TRACE(planted);
    fs::remove_all(root_ + "/saves");
    ASSERT_TRUE(files::write_text(outside, "outside"));
    ASSERT_TRUE(get_bool(Repo::write_save_file(kSlot1, make_record(1, 13)), "ok"));
    // Exactly one save comes before this. create_symlink throws if the name is taken, and a second
    // save would already have put a real backup there.
    fs::create_symlink(outside, files::globalize(planted));
    // Two saves, because the first one meets the planted link and the second has to work with what
    // the first left in its place. Afterwards day 3 must be the main file and day 2 the backup,
    // both as proper saves, while the link's target still reads "outside".
    for (int64_t day : {2, 3}) {
      const Value written = Repo::write_save_file(kSlot1, make_record(day, 13));
      ASSERT_TRUE(get_bool(written, "ok")) << get_string(written, "message");
    }
    EXPECT_EQ(raw(outside), "outside");
    EXPECT_EQ(get_int(Repo::read_save_file(kSlot1)["save"]["state"], "day"), 3);
    EXPECT_EQ(get_int(Repo::read_save_file(Repo::backup_path_for(kSlot1))["save"]["state"], "day"), 2);
    EXPECT_FALSE(files::exists(Repo::temp_path_for(kSlot1)));
  }
  fs::remove(outside);
}

TEST_F(SaveRepositoryTest, EnsureEnvelopeFillsStateChecksumAndVersion) {
  // A state that is a list is replaced by an empty dictionary, a missing version gets the current
  // one, and the checksum is made from the replaced state and not from the list.
  Value bare = Value::parse(R"({"state": [1, 2]})");
  Value env = Repo::ensure_save_envelope(bare);
  EXPECT_EQ(env["state"], object());
  EXPECT_EQ(get_int(env, "version"), Repo::SAVE_SCHEMA_VERSION);
  EXPECT_EQ(get_string(env, "checksum"), Repo::calculate_checksum(object()));

  Value real_version = make_record(3);
  // A version that arrives as the real 12.0 has to become the integer 12 in the envelope. The
  // conversion happens on a copy, which the last check confirms by looking for a checksum in the
  // source record.
  real_version["version"] = 12.0;
  Value env2 = Repo::ensure_save_envelope(real_version);
  EXPECT_TRUE(env2["version"].is_number_integer());
  EXPECT_EQ(get_int(env2, "version"), 12);
  EXPECT_FALSE(has(real_version, "checksum")) << "the record itself is not changed";
}

TEST_F(SaveRepositoryTest, ValidationMessagesFirstFailingCheckWins) {
  Value good = Repo::ensure_save_envelope(make_record(4));
  Value tampered = good;
  tampered["state"]["day"] = 40;
  Value no_checksum = good;
  no_checksum.erase("checksum");
  // The rows follow the order of the checks. The row whose state is a list also lacks a checksum,
  // yet it reports the state, because that is looked at first. The tampered row was sealed at day
  // 4 and then set to 40, so everything but the comparison passes.
  struct Case {
    const char* name;
    Value envelope;
    bool ok;
    const char* message;
  } cases[] = {
      {"not a dictionary", Value::array(), false, "存档为空"},
      {"empty", object(), false, "存档为空"},
      {"no state", Value{{"checksum", "x"}}, false, "存档缺少主账页"},
      {"state is a list", Value{{"state", Value::array()}}, false, "存档缺少主账页"},
      {"no checksum", no_checksum, false, "存档缺少校验和"},
      {"tampered state", tampered, false, "存档校验失败"},
      {"good", good, true, "存档可用"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value v = Repo::validate_save_envelope(c.envelope);
    EXPECT_EQ(get_bool(v, "ok"), c.ok);
    EXPECT_EQ(get_string(v, "message"), c.message);
  }
}

// --- Read with recovery ---------------------------------------------------------------

struct DamagedFile {
  const char* name;
  std::string text;
  const char* message;  // the read's message when there is no backup
};

// The damage that both recovery tests run through, with one text for each way a read can fail:
// JSON that does not parse, nothing but blanks, a wrong top-level type, no state, or a checksum
// that disagrees. Built on call rather than stored, since the texts derive from a real envelope
// for day 6. The backup in the recovery test holds day 5, so the result shows which file it came
// from.
std::vector<DamagedFile> damaged_files() {
  std::string good = Repo::ensure_save_envelope(make_record(6)).dump();
  Value wrong = Repo::ensure_save_envelope(make_record(6));
  wrong["checksum"] = std::string(32, '0');
  return {
      {"truncated", good.substr(0, good.size() / 2), "存档已损坏"},
      {"empty", "", "存档为空"},
      {"blank", "  \n", "存档为空"},
      {"not JSON", "账本被水泡过", "存档已损坏"},
      {"a JSON list", "[1,2,3]", "存档已损坏"},
      {"trailing garbage", good + "}x", "存档已损坏"},
      {"no state", R"({"version":12,"checksum":"abc"})", "存档缺少主账页"},
      {"wrong checksum", wrong.dump(), "存档校验失败"},
  };
}

TEST_F(SaveRepositoryTest, DamagedMainFileIsRecoveredFromBackupRepairedAndKept) {
  for (const DamagedFile& d : damaged_files()) {
    SCOPED_TRACE(d.name);
    // A slot other than the first, so the slot_id in the result must have been taken from the path
    // and not be a default.
    const std::string path = "user://saves/unbound/slot_02/chapter1_save.json";
    std::string backup_text = envelope_text(make_record(5));
    put(path, d.text);
    put(Repo::backup_path_for(path), backup_text);

    Value read = Repo::read_save_file(path);
    ASSERT_TRUE(get_bool(read, "ok")) << get_string(read, "message");
    EXPECT_TRUE(get_bool(read, "recovered"));
    EXPECT_EQ(get_string(read, "message"), "");
    EXPECT_EQ(get_string(read, "slot_id"), "slot_02");
    EXPECT_EQ(get_int(read["save"]["state"], "day"), 5);
    EXPECT_EQ(raw(path), backup_text) << "the main file is repaired from the backup";
    // The damaged bytes were kept before the repair replaced them.
    ASSERT_EQ(read["set_aside"].size(), 1u);
    // The ASSERT on the size just before has to stop the test when the list is empty: converting
    // an element that is not there to a string would throw instead of failing cleanly.
    std::string kept = read["set_aside"][0].get<std::string>();
    EXPECT_TRUE(starts_with(kept, "user://saves/unbound/slot_02/chapter1_save.corrupt-")) << kept;
    EXPECT_EQ(raw(kept), d.text);
    fs::remove_all(root_ + "/saves");
  }
}

TEST_F(SaveRepositoryTest, DamagedMainFileWithoutBackupIsRefusedAndKept) {
  for (const DamagedFile& d : damaged_files()) {
    SCOPED_TRACE(d.name);
    put(kSlot1, d.text);
    Value read = Repo::read_save_file(kSlot1);
    EXPECT_FALSE(get_bool(read, "ok"));
    // Separates damage from a first launch. A caller that mistook one for the other could start a
    // new game over a file that may still be rescued.
    EXPECT_FALSE(get_bool(read, "missing"));
    EXPECT_EQ(get_string(read, "message"), d.message);
    EXPECT_EQ(raw(kSlot1), d.text) << "the damaged file stays in place";
    ASSERT_EQ(read["set_aside"].size(), 1u);
    // Holds for the empty file too: no bytes are still something that was found there, so a copy
    // is kept and has to read back as the same empty text.
    EXPECT_EQ(raw(read["set_aside"][0].get<std::string>()), d.text);

    // The next save (a new chapter) must not lose the damaged file either.
    Value written = Repo::write_save_file(kSlot1, make_record(1));
    ASSERT_TRUE(get_bool(written, "ok")) << get_string(written, "message");
    EXPECT_FALSE(files::exists(Repo::backup_path_for(kSlot1))) << "an invalid main file is never backed up";
    EXPECT_EQ(names_with(kSlot1, "chapter1_save.corrupt-").size(), 1u) << "the same damage is kept once";
    fs::remove_all(root_ + "/saves");
  }
}

// Found by attack: a main file that could not be read (no permission) read as
// "存档为空", and every later save failed because it could not be copied aside.
// It is moved aside instead, and saving goes on.
TEST_F(SaveRepositoryTest, AnUnreadableMainFileIsMovedAsideAndSavingGoesOn) {
  put(kSlot1, envelope_text(make_record(4, 13)));
  const std::string locked = files::read_text(kSlot1).value();
  SaveFileOps no_permission = SaveFileOps::defaults();
  // Copied before the member is replaced. The lambda calls this copy; if it looked the function up
  // again it would reach itself.
  const auto read = no_permission.read_text;
  no_permission.read_text = [read](std::string_view p) -> std::optional<std::string> {
    // Matches the main file's name and not the backup or a kept copy, so just that one file
    // appears to be unreadable. The file itself stays intact on disk, which lets the test compare
    // its bytes later.
    if (ends_with(p, "slot_01/chapter1_save.json")) return std::nullopt;
    return read(p);
  };
  SaveFileOps::install(no_permission);
  const Value first = Repo::read_save_file(kSlot1);
  EXPECT_FALSE(get_bool(first, "ok"));
  EXPECT_EQ(get_string(first, "message"), "存档无法读取");
  // The file operations are still altered here. The write can succeed because the read before it
  // has already moved the unreadable file away from the main name.
  const Value written = Repo::write_save_file(kSlot1, make_record(1, 13));
  SaveFileOps::restore_defaults();
  ASSERT_EQ(first["set_aside"].size(), 1u);
  EXPECT_EQ(raw(first["set_aside"][0].get<std::string>()), locked) << "moved, not lost";
  EXPECT_TRUE(get_bool(written, "ok")) << get_string(written, "message");
  EXPECT_EQ(get_int(Repo::read_save_file(kSlot1)["save"]["state"], "day"), 1);
}

TEST_F(SaveRepositoryTest, MissingFilesAndBadBackups) {
  // First launch: no save yet, not damage.
  Value none = Repo::read_save_file(kSlot1);
  EXPECT_FALSE(get_bool(none, "ok"));
  EXPECT_TRUE(get_bool(none, "missing"));
  EXPECT_EQ(get_string(none, "message"), "主档不存在");
  EXPECT_TRUE(none["set_aside"].empty());

  // Only a good backup: recovered and the main file written again.
  std::string backup_text = envelope_text(make_record(8));
  put(Repo::backup_path_for(kSlot1), backup_text);
  // The steps of this test build on one another. This read finds no main file, recovers day 8 from
  // the backup and writes the main file anew; the next step then overwrites that main file with
  // damage.
  Value from_backup = Repo::read_save_file(kSlot1);
  EXPECT_TRUE(get_bool(from_backup, "recovered"));
  EXPECT_EQ(raw(kSlot1), backup_text);

  // Damaged main and damaged backup: refused, both kept.
  Value wrong = Repo::ensure_save_envelope(make_record(8));
  wrong["checksum"] = std::string(32, 'f');
  put(kSlot1, "{");
  put(Repo::backup_path_for(kSlot1), wrong.dump());
  Value both = Repo::read_save_file(kSlot1);
  EXPECT_FALSE(get_bool(both, "ok"));
  EXPECT_EQ(get_string(both, "message"), "备份存档校验失败");
  // The main file's copy comes first and the backup's second, and the checks below rely on that
  // order. When both are bad, the message speaks of the backup, the last one tried.
  ASSERT_EQ(both["set_aside"].size(), 2u);
  EXPECT_EQ(raw(both["set_aside"][0].get<std::string>()), "{");
  EXPECT_EQ(raw(both["set_aside"][1].get<std::string>()), wrong.dump());
}

TEST_F(SaveRepositoryTest, KeptCopiesAreNeverOverwritten) {
  put(kSlot1, "first damage");
  Repo::read_save_file(kSlot1);
  Repo::read_save_file(kSlot1);  // the same damage again: no second copy
  put(kSlot1, "second damage");
  Value read = Repo::read_save_file(kSlot1);
  // Three reads but two kept copies: the first damage was seen twice with the same bytes and is
  // kept once. The order of a folder listing is not assumed, so the contents are searched instead
  // of indexed.
  std::vector<std::string> kept = names_with(kSlot1, "chapter1_save.corrupt-");
  ASSERT_EQ(kept.size(), 2u);
  std::vector<std::string> contents;
  for (const std::string& n : kept) contents.push_back(raw("user://saves/unbound/slot_01/" + n));
  EXPECT_NE(std::find(contents.begin(), contents.end(), "first damage"), contents.end());
  EXPECT_NE(std::find(contents.begin(), contents.end(), "second damage"), contents.end());
}

TEST_F(SaveRepositoryTest, FutureVersionReadsButIsKeptBeforeBeingReplaced) {
  // The file layer does not judge versions; the hub refuses this one, and the
  // new chapter saved afterwards must not make it disappear.
  std::string future = envelope_text(make_record(30, 13));
  put(kSlot1, future);
  Value read = Repo::read_save_file(kSlot1);
  ASSERT_TRUE(get_bool(read, "ok"));
  EXPECT_EQ(get_int(read["save"], "version"), 13);

  // A version 12 record replaces a valid version 13 file. The old file becomes the backup, but two
  // later saves push it out of there: the backup is the future file after this write, day 1 after
  // the next and day 2 after the third. The copy in set_aside is what still holds it.
  Value first = Repo::write_save_file(kSlot1, make_record(1));
  ASSERT_TRUE(get_bool(first, "ok"));
  ASSERT_EQ(first["set_aside"].size(), 1u);
  EXPECT_EQ(get_string(first, "message"), "");
  EXPECT_EQ(raw(first["set_aside"][0].get<std::string>()), future);
  Repo::write_save_file(kSlot1, make_record(2));
  Repo::write_save_file(kSlot1, make_record(3));
  EXPECT_EQ(raw(first["set_aside"][0].get<std::string>()), future) << "kept after later saves";
  EXPECT_NE(raw(Repo::backup_path_for(kSlot1)), future) << "backup moved on, the kept copy did not";
}

// --- The write routine ---------------------------------------------------------------

TEST_F(SaveRepositoryTest, WritingTwiceKeepsThePreviousEnvelopeAsBackup) {
  Value first = Repo::write_save_file(kSlot1, make_record(1));
  Value second = Repo::write_save_file(kSlot1, make_record(2));
  ASSERT_TRUE(get_bool(second, "ok"));
  // The save member of the result is exactly the envelope that went to disk, so its dump can stand
  // for the file's earlier bytes. A valid file of the same version moves to the backup and needs
  // no further copy, hence the empty set_aside.
  EXPECT_EQ(raw(Repo::backup_path_for(kSlot1)), first["save"].dump());
  EXPECT_EQ(raw(kSlot1), second["save"].dump());
  EXPECT_TRUE(second["set_aside"].empty());
}

// Moving garbage into the backup's place would destroy the last valid save, so the invalid main
// file is set aside while the backup keeps its bytes.
TEST_F(SaveRepositoryTest, WritingOverAnInvalidMainFileLeavesTheBackupUntouched) {
  std::string good_backup = envelope_text(make_record(4));
  put(kSlot1, "garbage");
  put(Repo::backup_path_for(kSlot1), good_backup);
  Value written = Repo::write_save_file(kSlot1, make_record(5));
  ASSERT_TRUE(get_bool(written, "ok"));
  EXPECT_EQ(raw(Repo::backup_path_for(kSlot1)), good_backup);
  EXPECT_EQ(get_int(Repo::read_save_file(kSlot1)["save"]["state"], "day"), 5);
  ASSERT_EQ(written["set_aside"].size(), 1u);
  EXPECT_EQ(raw(written["set_aside"][0].get<std::string>()), "garbage");
}

// The write judges the main file it replaces by its bytes: a file changed
// behind its back after its own last write is judged anew, never trusted.
TEST_F(SaveRepositoryTest, MainFileChangedAfterTheLastWriteIsJudgedAgain) {
  struct Case {
    const char* name;
    // Receives the bytes the first write left and returns what is planted in their place, so a row
    // can alter a real file or bring its own.
    std::function<std::string(const std::string& written)> replace;
    const char* kept_tag;  // "" when nothing is kept aside
    bool backed_up;        // the replaced main file becomes the backup
  } cases[] = {
      {"garbage", [](const std::string&) { return std::string("garbage"); }, "corrupt", false},
      {"state edited, checksum stale",
       [](const std::string& w) {
         std::string t = w;
         // The searched text is 7 characters long and its replacement has the same length. The
         // JSON stays well formed and just the checksum no longer fits, so a test for parsable
         // text would not be enough to catch it.
         t.replace(t.find("\"day\":1"), 7, "\"day\":9");
         return t;
       },
       "corrupt", false},
      {"valid file of a newer game", [](const std::string&) { return envelope_text(make_record(30, 13)); },
       "refused", true},
      {"valid file of this game", [](const std::string&) { return envelope_text(make_record(7)); }, "", true},
      {"the same bytes written again", [](const std::string& w) { return w; }, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ + "/saves");
    Value first = Repo::write_save_file(kSlot1, make_record(1));
    ASSERT_TRUE(get_bool(first, "ok"));
    const std::string replaced = c.replace(raw(kSlot1));
    put(kSlot1, replaced);
    Value second = Repo::write_save_file(kSlot1, make_record(2));
    ASSERT_TRUE(get_bool(second, "ok")) << get_string(second, "message");
    // Two separate decisions are checked: whether the replaced file is kept aside, and whether it
    // becomes the backup. A valid file from a newer version gets both, a damaged one is kept aside
    // alone, and a valid file of the same version goes to the backup alone.
    if (std::string(c.kept_tag).empty()) {
      EXPECT_TRUE(second["set_aside"].empty());
    } else {
      ASSERT_EQ(second["set_aside"].size(), 1u);
      const std::string kept = second["set_aside"][0].get<std::string>();
      EXPECT_NE(kept.find(std::string(".") + c.kept_tag + "-"), std::string::npos) << kept;
      EXPECT_EQ(raw(kept), replaced);
    }
    if (c.backed_up) {
      EXPECT_EQ(raw(Repo::backup_path_for(kSlot1)), replaced);
    } else {
      EXPECT_FALSE(files::exists(Repo::backup_path_for(kSlot1))) << "a damaged file is never the backup";
    }
    EXPECT_EQ(get_int(Repo::read_save_file(kSlot1)["save"]["state"], "day"), 2);
  }
}

// The written file is checked by its bytes and the envelope's own checksum, not
// parsed again: whatever the state holds, the file must read back valid.
TEST_F(SaveRepositoryTest, AwkwardStatesWriteAndReadBackValid) {
  std::string deep = "1";
  // Puts 200 lists inside one another, so both the writer and the parser have to handle deep
  // nesting.
  for (int i = 0; i < 200; ++i) deep = "[" + deep + "]";
  struct Case {
    const char* name;
    std::function<void(Value&)> add;
  } cases[] = {
      {"keys of broken text that merge once repaired",
       [](Value& s) {
         // Two different keys in memory that turn into the same key once the invalid byte is
         // replaced. The file then holds fewer distinct keys than the record did, and the checksum
         // has to agree with what a parser makes of it.
         s[std::string("k\xff")] = 1;
         s[std::string("k\xfe")] = Value::parse(R"({"x":[1,2]})");
       }},
      {"not a number and infinity",
       [](Value& s) {
         // JSON has no form for these, and the library prints them as null. The checksum must
         // therefore treat them in memory as the null that will be read back.
         s["nan"] = std::nan("");
         s["inf"] = HUGE_VAL;
       }},
      {"whole and huge reals",
       [](Value& s) {
         s["w"] = 5.0;
         s["big"] = 1e20;
         s["tiny"] = 1e-300;
       }},
      {"largest unsigned and smallest integer",
       [](Value& s) {
         // The two ends of the integer range. The first does not fit a signed 64-bit integer and
         // the second does not fit an unsigned one, so neither type alone could carry both.
         s["u"] = std::numeric_limits<uint64_t>::max();
         s["i"] = std::numeric_limits<int64_t>::min();
       }},
      {"empty key, control characters, deep nesting",
       [deep](Value& s) {
         s[""] = std::string("\x01\t\"\\");
         s["deep"] = Value::parse(deep);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ + "/saves");
    Value record = make_record(4);
    c.add(record["state"]);
    for (int round = 0; round < 2; ++round) {  // the second write judges the first one's file
      Value written = Repo::write_save_file(kSlot1, record);
      ASSERT_TRUE(get_bool(written, "ok")) << get_string(written, "message");
      // In the second round this shows that the first round's file was judged valid when it was
      // replaced. Had it been taken for damaged, a copy would be listed here.
      EXPECT_TRUE(written["set_aside"].empty());
      Value read = Repo::read_save_file(kSlot1);
      ASSERT_TRUE(get_bool(read, "ok")) << get_string(read, "message");
      EXPECT_EQ(get_string(read["save"], "checksum"), get_string(written["save"], "checksum"));
      // A fresh judge of the same bytes agrees.
      std::optional<Value> parsed = parse_json(raw(kSlot1));
      ASSERT_TRUE(parsed.has_value());
      EXPECT_TRUE(get_bool(Repo::validate_save_envelope(*parsed), "ok"));
    }
  }
}

bool is_temp(std::string_view p) { return ends_with(p, ".tmp"); }
// A backup ends in .bak.json, so it does not match although it begins with the same name. The row
// that blocks removal relies on this to protect the main file alone.
bool is_main(std::string_view p) { return ends_with(p, "chapter1_save.json"); }

// Every row breaks some file operations during the third save and expects either a fallback that
// succeeds or a refusal with its own message. The checks after the write are the same for all
// rows: no temporary file remains, and the main file is valid without help from the backup.
TEST_F(SaveRepositoryTest, WriteFailingAtEachStepLeavesThePreviousSaveReadable) {
  struct Case {
    const char* name;
    std::function<void(SaveFileOps&)> break_it;
    bool ok;
    const char* message;
  } cases[] = {
      {"backup can be neither renamed nor copied",
       [](SaveFileOps& o) {
         // A copy of the real operations, captured by value so the wrappers still reach them after
         // o has been changed and installed.
         auto base = SaveFileOps::defaults();
         // Refuses just those copies and renames whose target is the backup. With both ways
         // blocked no backup can be made, so the save must be given up while the main file is
         // still in place.
         o.copy_file = [base](std::string_view from, std::string_view to) {
           return !ends_with(to, ".bak.json") && base.copy_file(from, to);
         };
         o.rename_file = [base](std::string_view from, std::string_view to) {
           return !ends_with(to, ".bak.json") && base.rename_file(from, to);
         };
       },
       false, "备份失败"},
      {"backup cannot be renamed, so it is copied",
       [](SaveFileOps& o) {
         // Here the copy stays available, so the failed rename to the backup is a detour and the
         // save still succeeds.
         auto base = SaveFileOps::defaults();
         o.rename_file = [base](std::string_view from, std::string_view to) {
           return !ends_with(to, ".bak.json") && base.rename_file(from, to);
         };
       },
       true, ""},
      {"temporary file cannot be written",
       [](SaveFileOps& o) {
         auto base = SaveFileOps::defaults().write_file;
         o.write_file = [base](std::string_view p, std::string_view d) { return !is_temp(p) && base(p, d); };
       },
       false, "无法写入临时文件"},
      {"temporary file reads back different",
       [](SaveFileOps& o) {
         auto base = SaveFileOps::defaults().read_text;
         o.read_text = [base](std::string_view p) -> std::optional<std::string> {
           // The temporary file on disk is complete and just its reading is falsified. The write
           // compares what it reads back before it replaces the main file, so day 2 must survive.
           if (is_temp(p)) return std::string("{\"version\":12,\"sta");
           return base(p);
         };
       },
       false, "临时文件校验失败"},
      {"temporary file disappears",
       [](SaveFileOps& o) {
         auto base = SaveFileOps::defaults().read_text;
         o.read_text = [base](std::string_view p) -> std::optional<std::string> {
           if (is_temp(p)) return std::nullopt;
           return base(p);
         };
       },
       false, "临时文件校验失败"},
      {"rename, remove and copy all fail",
       [](SaveFileOps& o) {
         auto base = SaveFileOps::defaults();
         // Refuses all renames, including the one to the backup, which therefore has to be made by
         // copying. Copies from the temporary file are refused below as well, so no way is left to
         // bring the new save to the main name.
         o.rename_file = [](std::string_view, std::string_view) { return false; };
         o.remove_file = [base](std::string_view p) { return !is_main(p) && base.remove_file(p); };
         o.copy_file = [base](std::string_view from, std::string_view to) {
           return !is_temp(from) && base.copy_file(from, to);
         };
       },
       false, "重命名临时文件失败"},
      {"rename fails after the main file was removed",
       [](SaveFileOps& o) {
         auto base = SaveFileOps::defaults();
         // Unlike the row before, the main file can be removed here. It may already be gone when
         // the last attempt fails, so the write has to put the previous bytes back; the test then
         // demands the same text as before and a read that is not marked as recovered.
         o.rename_file = [](std::string_view, std::string_view) { return false; };
         o.copy_file = [base](std::string_view from, std::string_view to) {
           return !is_temp(from) && base.copy_file(from, to);
         };
       },
       false, "重命名临时文件失败"},
      {"rename fails but the byte copy works",
       [](SaveFileOps& o) { o.rename_file = [](std::string_view, std::string_view) { return false; }; }, true,
       ""},
      {"rename over the existing main file fails, rename after removing it works",
       [](SaveFileOps& o) {
         auto base = SaveFileOps::defaults();
         // Acts like a rename that will not replace an existing file: it fails while the target
         // exists and works once it has been removed. Copying the temporary file is blocked too,
         // so removing first and renaming again is the one way this row can pass.
         o.rename_file = [base](std::string_view a, std::string_view b) {
           return !base.exists(b) && base.rename_file(a, b);
         };
         o.copy_file = [base](std::string_view from, std::string_view to) {
           return !is_temp(from) && base.copy_file(from, to);
         };
       },
       true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveFileOps::restore_defaults();
    fs::remove_all(root_ + "/saves");
    // Leaves day 1 in the backup and day 2 in the main file. The broken write then tries day 3, so
    // the day read afterwards tells which save survived.
    ASSERT_TRUE(get_bool(Repo::write_save_file(kSlot1, make_record(1)), "ok"));
    ASSERT_TRUE(get_bool(Repo::write_save_file(kSlot1, make_record(2)), "ok"));
    std::string before = raw(kSlot1);

    std::vector<std::string> warnings;
    // The sink refers to the local list of warnings. It has to be replaced by the old one before
    // this round ends, or later log lines would write into a vector that no longer exists.
    log::Sink old = log::set_sink([&](log::Level level, const std::string& line) {
      if (level == log::Level::Warning) warnings.push_back(line);
    });
    SaveFileOps broken = SaveFileOps::defaults();
    c.break_it(broken);
    SaveFileOps::install(broken);
    Value written = Repo::write_save_file(kSlot1, make_record(3));
    SaveFileOps::restore_defaults();
    log::set_sink(old);

    EXPECT_EQ(get_bool(written, "ok"), c.ok);
    EXPECT_EQ(get_string(written, "message"), c.message);
    EXPECT_FALSE(files::exists(Repo::temp_path_for(kSlot1))) << "no temporary file is left behind";
    Value read = Repo::read_save_file(kSlot1);
    ASSERT_TRUE(get_bool(read, "ok")) << get_string(read, "message");
    EXPECT_FALSE(get_bool(read, "recovered"));
    // Day 3 if the save was answered ok, otherwise day 2. Day 1 would mean the read fell back to
    // the backup, which the check on recovered also excludes.
    EXPECT_EQ(get_int(read["save"]["state"], "day"), c.ok ? 3 : 2);
    if (!c.ok) {
      EXPECT_EQ(raw(kSlot1), before);
    }
    // The warning must appear exactly when the save ends in the rename failure. Rows that recover
    // through a fallback, or fail at another step, must not log it.
    bool rename_warned = false;
    for (const std::string& w : warnings)
      rename_warned |= w.find("存档重命名失败 code=") != std::string::npos;
    EXPECT_EQ(rename_warned, std::string(c.message) == "重命名临时文件失败");
  }
}

// --- Paths, owners and slots ------------------------------------------------------------

TEST_F(SaveRepositoryTest, SlotPathsForAccounts) {
  const std::string tap = "user://saves/tap_" + md5_hex("abc");
  // Compared with a written-out digest and not with md5_hex, so a change in the hash function
  // would show up here. The expected paths below use md5_hex and would follow such a change
  // unnoticed.
  EXPECT_EQ(Repo::account_hash_for_account(Value{{"open_id", "abc"}}), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Repo::account_hash_for_account(Value{{"open_id", ""}}), "");
  EXPECT_EQ(Repo::account_hash_for_account(object()), "");
  // An account folder needs both logged_in and a non-empty open_id; with either missing the path
  // falls under unbound. A slot id that is not one of the three known names, compared with case,
  // gives slot_01 instead of a new folder.
  struct Case {
    const char* name;
    Value account;
    const char* slot;
    std::string expected;
  } cases[] = {
      {"no account", object(), "slot_01", "user://saves/unbound/slot_01/chapter1_save.json"},
      {"logged in without open id", Value{{"logged_in", true}, {"open_id", ""}}, "slot_02",
       "user://saves/unbound/slot_02/chapter1_save.json"},
      {"logged out with open id", Value{{"logged_in", false}, {"open_id", "abc"}}, "slot_03",
       "user://saves/unbound/slot_03/chapter1_save.json"},
      {"logged in", Value{{"logged_in", true}, {"open_id", "abc"}}, "slot_03",
       tap + "/slot_03/chapter1_save.json"},
      {"empty slot id", Value{{"logged_in", true}, {"open_id", "abc"}}, "",
       tap + "/slot_01/chapter1_save.json"},
      {"fourth slot", object(), "slot_04", "user://saves/unbound/slot_01/chapter1_save.json"},
      {"upper-case slot", object(), "SLOT_02", "user://saves/unbound/slot_01/chapter1_save.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Repo::slot_save_path_for_account(c.account, c.slot), c.expected);
  }
  // The path without a slot id belongs to the layout before slots, which
  // migrate_account_save_to_slots moves from. It has no slot folder, so slot_id_for_path answers
  // with an empty text for it.
  EXPECT_EQ(Repo::save_path_for_account(object()), Repo::DEFAULT_SAVE_PATH);
  EXPECT_EQ(Repo::save_path_for_account(Value{{"logged_in", true}, {"open_id", "abc"}}),
            tap + "/chapter1_save.json");
  EXPECT_EQ(Repo::slot_id_for_path(tap + "/slot_03/chapter1_save.json"), "slot_03");
  EXPECT_EQ(Repo::slot_id_for_path(Repo::DEFAULT_SAVE_PATH), "");
}

TEST_F(SaveRepositoryTest, AccountHashesInPathsMustBe32LowerHexDigits) {
  // An empty expected path means the hash was refused. A blank hash is not refused but means no
  // owner, and blanks around a valid one are trimmed. The row with 31 letters and a g has the
  // right length, so it must fail on the character itself.
  struct Case {
    const char* name;
    std::string hash;
    std::string expected;
  } cases[] = {
      {"blank", "   ", "user://saves/unbound/slot_02/chapter1_save.json"},
      {"valid", kHashA, "user://saves/tap_" + kHashA + "/slot_02/chapter1_save.json"},
      {"valid with blanks around", " " + kHashA + " ",
       "user://saves/tap_" + kHashA + "/slot_02/chapter1_save.json"},
      {"upper case", "900150983CD24FB0D6963F7D28E17F72", ""},
      {"31 digits", kHashA.substr(1), ""},
      {"33 digits", kHashA + "0", ""},
      {"not hex", std::string(31, 'a') + "g", ""},
      {"climbs out", "../../../../../../etc/passwd", ""},
      {"folder inside", "aaaaaaaaaaaaaaaa/aaaaaaaaaaaaaaa", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Repo::slot_save_path_for_account_hash(c.hash, "slot_02"), c.expected);
  }
}

TEST_F(SaveRepositoryTest, PathsOutsideTheUserFolderAreRefused) {
  // An absolute path is accepted as long as it lies under the user root. The loop below holds
  // paths that leave that folder, directly or through .., together with relative, empty and
  // folder-only ones; reading and writing must refuse them with the same message.
  const std::string inside = root_ + "/saves/custom/chapter1_save.json";
  EXPECT_TRUE(get_bool(Repo::write_save_file(inside, make_record(2)), "ok"));
  EXPECT_TRUE(get_bool(Repo::read_save_file(inside), "ok"));
  for (const std::string& path : {std::string("/tmp/elsewhere.json"), std::string("user://../escape.json"),
                                  std::string("user://saves/../../escape.json"), std::string("relative.json"),
                                  root_ + "/../escape.json", std::string(""), std::string("user://")}) {
    SCOPED_TRACE(path);
    Value w = Repo::write_save_file(path, make_record(2));
    EXPECT_FALSE(get_bool(w, "ok"));
    EXPECT_EQ(get_string(w, "message"), "存档路径无效");
    Value r = Repo::read_save_file(path);
    EXPECT_FALSE(get_bool(r, "ok"));
    EXPECT_EQ(get_string(r, "message"), "存档路径无效");
  }
  // The parent of the user folder is where the climbing paths would have landed, so this shows
  // that the refusal came before any writing.
  EXPECT_FALSE(fs::exists(fs::path(root_).parent_path() / "escape.json"));
}

// --- Migrations --------------------------------------------------------------------------

TEST_F(SaveRepositoryTest, LegacyTopLevelSaveMovesToTheDefaultPathAndIsHardened) {
  // The three old files hold days 12, 11 and 10, so the day found after the move tells which file
  // it came from. None has a checksum, and the migration has to seal what it moves or the reads
  // below would refuse it.
  Value old = make_record(12);  // the oldest layout had no checksum
  put("user://chapter1_save.json", old.dump());
  put("user://chapter1_save.bak", make_record(11).dump());
  put("user://chapter1_save.json.bak", make_record(10).dump());

  Repo::migrate_legacy_save();
  EXPECT_FALSE(files::exists("user://chapter1_save.json"));
  EXPECT_FALSE(files::exists("user://chapter1_save.bak"));
  EXPECT_TRUE(files::exists("user://chapter1_save.json.bak")) << "only the first backup moves";
  Value main = Repo::read_save_file(Repo::DEFAULT_SAVE_PATH);
  ASSERT_TRUE(get_bool(main, "ok")) << get_string(main, "message");
  EXPECT_EQ(get_int(main["save"]["state"], "day"), 12);
  // The backup's bytes are parsed and judged directly, so no recovery can hide a bad file. If it
  // is missing or not JSON, the empty dictionary makes the validation fail instead of throwing.
  Value backup = parse_json(raw(Repo::backup_path_for(Repo::DEFAULT_SAVE_PATH))).value_or(object());
  EXPECT_TRUE(get_bool(Repo::validate_save_envelope(backup), "ok"));
  EXPECT_EQ(get_int(backup["state"], "day"), 11);

  // A newer default file exists: the old one goes aside, never over an earlier aside copy.
  put("user://chapter1_save.json", "older one");
  // By now the default path holds a game, so both of these calls move the old file aside. The
  // second finds the first name taken and adds -2, which keeps both texts.
  Repo::migrate_legacy_save();
  put("user://chapter1_save.json", "oldest one");
  Repo::migrate_legacy_save();
  EXPECT_EQ(raw("user://chapter1_save.migrated_backup.json"), "older one");
  EXPECT_EQ(raw("user://chapter1_save.migrated_backup-2.json"), "oldest one");
  EXPECT_EQ(get_int(Repo::read_save_file(Repo::DEFAULT_SAVE_PATH)["save"]["state"], "day"), 12);
}

TEST_F(SaveRepositoryTest, LegacyMigrationTreatsALoneBackupAsANewerGame) {
  std::string newer_backup = envelope_text(make_record(30));
  std::string legacy = make_record(12).dump();
  // The default path has no main file, just this backup for day 30. If the migration judged by the
  // main file alone, it would put day 12 there, and a read would return that instead of recovering
  // day 30.
  put(Repo::backup_path_for(Repo::DEFAULT_SAVE_PATH), newer_backup);
  put("user://chapter1_save.json", legacy);
  Repo::migrate_legacy_save();
  EXPECT_EQ(raw(Repo::backup_path_for(Repo::DEFAULT_SAVE_PATH)), newer_backup);
  EXPECT_EQ(raw("user://chapter1_save.migrated_backup.json"), legacy);
  EXPECT_EQ(get_int(Repo::read_save_file(Repo::DEFAULT_SAVE_PATH)["save"]["state"], "day"), 30);
}

TEST_F(SaveRepositoryTest, HardeningSealsOnlyRealStatesWithoutChecksum) {
  const std::string path = "user://saves/unbound/chapter1_save.json";
  struct Case {
    const char* name;
    std::string text;
    bool sealed;
  } cases[] = {
      {"state without checksum", make_record(3).dump(), true},
      {"already has a checksum", R"({"state":{"day":3},"checksum":"keep-me"})", false},
      {"state is not a dictionary", R"({"state":[1,2,3]})", false},
      {"no state", R"({"day":3})", false},
      {"not JSON", "}{", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(path, c.text);
    // Sealing needs text that parses, a state that is a dictionary and no checksum yet. A checksum
    // that does not fit is left as it is, because a new one would make a damaged state pass as
    // valid. In the unsealed rows the bytes must not change at all.
    Repo::harden_file(path);
    if (c.sealed) {
      EXPECT_TRUE(get_bool(Repo::read_save_file(path), "ok"));
    } else {
      EXPECT_EQ(raw(path), c.text);
    }
  }
}

TEST_F(SaveRepositoryTest, AccountSaveMovesIntoSlotOneOnce) {
  Value account{{"logged_in", true}, {"open_id", "abc"}};
  // The account's path from before slots, directly in its tap_ folder. Main file and backup hold
  // different days, 7 and 6, so a mix-up between them would be noticed.
  const std::string old_path = Repo::save_path_for_account(account);
  const std::string slot_path = Repo::slot_save_path_for_account(account, "slot_01");
  std::string old_backup = envelope_text(make_record(6));
  put(old_path, envelope_text(make_record(7)));
  put(Repo::backup_path_for(old_path), old_backup);

  Value moved = Repo::migrate_account_save_to_slots(account);
  EXPECT_TRUE(get_bool(moved, "ok"));
  EXPECT_TRUE(get_bool(moved, "migrated"));
  EXPECT_EQ(get_string(moved, "legacy_path"), old_path);
  EXPECT_EQ(get_string(moved, "slot_path"), slot_path);
  EXPECT_EQ(get_int(Repo::read_save_file(slot_path)["save"]["state"], "day"), 7);
  EXPECT_EQ(raw(Repo::backup_path_for(slot_path)), old_backup);
  EXPECT_TRUE(files::exists(old_path)) << "old files stay where they were";

  // The slot is now occupied, so the second call moves nothing. That counts as ok with migrated
  // false: a caller can run the migration at each start without treating this as an error.
  Value again = Repo::migrate_account_save_to_slots(account);
  EXPECT_TRUE(get_bool(again, "ok"));
  EXPECT_FALSE(get_bool(again, "migrated"));
}

TEST_F(SaveRepositoryTest, AccountSaveMigrationRefusals) {
  Value account{{"logged_in", true}, {"open_id", "abc"}};
  const std::string old_path = Repo::save_path_for_account(account);
  const std::string slot_path = Repo::slot_save_path_for_account(account, "slot_01");

  // A slot that only its backup still holds is a game: not replaced.
  put(old_path, envelope_text(make_record(7)));
  std::string slot_backup = envelope_text(make_record(20));
  put(Repo::backup_path_for(slot_path), slot_backup);
  // ok and migrated are separate answers: here there was nothing wrong and nothing to do. Moving
  // day 7 into the slot would have hidden day 20, which the slot's backup can still bring back.
  Value kept = Repo::migrate_account_save_to_slots(account);
  EXPECT_TRUE(get_bool(kept, "ok"));
  EXPECT_FALSE(get_bool(kept, "migrated"));
  EXPECT_EQ(raw(Repo::backup_path_for(slot_path)), slot_backup);
  // Empties the slot so the next refusal comes from the unreadable old file and not from an
  // occupied slot.
  fs::remove_all(root_ + "/saves");

  put(old_path, "not a save");
  Value unreadable = Repo::migrate_account_save_to_slots(account);
  EXPECT_FALSE(get_bool(unreadable, "ok"));
  EXPECT_FALSE(get_bool(unreadable, "migrated"));
  EXPECT_EQ(get_string(unreadable, "message"), "存档已损坏");
  EXPECT_FALSE(files::exists(slot_path));
}

// --- Summaries -----------------------------------------------------------------------------

TEST_F(SaveRepositoryTest, SlotSummariesListThreeSlotsAndRepairOnTheWay) {
  Value account{{"logged_in", true}, {"open_id", "abc"}};
  const std::string slot2 = Repo::slot_save_path_for_account(account, "slot_02");
  std::string backup_text = envelope_text(make_record(14));
  put(slot2, "damaged");
  put(Repo::backup_path_for(slot2), backup_text);

  // Listing goes through the same recovery as a read, so it can write to disk: the damaged second
  // slot is repaired from its backup, which the last check confirms byte for byte.
  Value rows = Repo::list_slot_summaries(account);
  ASSERT_EQ(rows.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(get_string(rows[i], "slot_id"), Repo::SLOT_IDS[i]);
    EXPECT_EQ(get_string(rows[i], "path"), Repo::slot_save_path_for_account(account, Repo::SLOT_IDS[i]));
  }
  EXPECT_FALSE(get_bool(rows[0], "exists"));
  // A slot without a save still gets its row, with exists false and an empty summary, so the rows
  // can be matched to SLOT_IDS by index.
  EXPECT_EQ(rows[0]["summary"], object());
  EXPECT_TRUE(get_bool(rows[1], "exists"));
  EXPECT_EQ(rows[1]["summary"], Value::parse(R"({"day":14,"route":"north","playtime_seconds":90,
      "updated_at":1700000000,"guide_completed":true,"planted_plots":2})"));
  EXPECT_EQ(raw(slot2), backup_text);
}

TEST_F(SaveRepositoryTest, SummaryFieldsAndDefaults) {
  // The defaults for an empty state: day starts at 1 and not at 0, and the other numbers at 0. A
  // state of the wrong type is summarised like an empty one instead of failing.
  EXPECT_EQ(Repo::summary_from_state(object()), Value::parse(R"({"day":1,"route":"","playtime_seconds":0,
      "updated_at":0,"guide_completed":false,"planted_plots":0})"));
  EXPECT_EQ(Repo::summary_from_save(Value{{"state", Value::array()}}), Repo::summary_from_state(object()));
  // Shows which field wins: active_route before route before story_ending_type. A route that is a
  // number is turned into text, so 7 gives "7".
  struct Case {
    const char* state;
    const char* route;
  } routes[] = {
      {R"({"active_route":"a","route":"b","story_ending_type":"c"})", "a"},
      {R"({"route":"b","story_ending_type":"c"})", "b"},
      {R"({"story_ending_type":"c"})", "c"},
      {R"({"route":7})", "7"},
  };
  for (const Case& c : routes) {
    SCOPED_TRACE(c.state);
    EXPECT_EQ(get_string(Repo::summary_from_state(Value::parse(c.state)), "route"), c.route);
  }
  // Plots may also be a dictionary, in which case its values are counted. Plot p2 has no crop_id
  // and does not count, which leaves 1. A day of 3.0 must come out as an integer.
  Value dict_plots = Value::parse(R"({"day":3.0,"farm":{"plots":{"p1":{"crop_id":"millet"},"p2":{}}}})");
  Value s = Repo::summary_from_state(dict_plots);
  EXPECT_EQ(get_int(s, "planted_plots"), 1);
  EXPECT_TRUE(s["day"].is_number_integer());
}

TEST_F(SaveRepositoryTest, SummariesConflictOnTheirSixFieldsAsText) {
  Value base = Repo::summary_from_state(make_state(4));
  // Copies the base summary and changes one field, so a row's result depends on that field alone.
  auto with = [&](const char* key, Value v) {
    Value s = base;
    s[key] = std::move(v);
    return s;
  };
  Value no_day = base;
  no_day.erase("day");
  // slot_id is not among the compared fields, so it may differ. A day of 4.0 equals 4, since whole
  // reals are treated as their integer twin before the texts are compared.
  struct Case {
    const char* name;
    Value cloud;
    bool conflict;
  } cases[] = {
      {"equal", base, false},
      {"only slot id differs", with("slot_id", "slot_02"), false},
      {"whole real twin", with("day", 4.0), false},
      {"day missing on one side", no_day, true},
      {"route", with("route", "south"), true},
      {"playtime", with("playtime_seconds", 91), true},
      {"updated_at", with("updated_at", 1), true},
      {"guide", with("guide_completed", false), true},
      {"plots", with("planted_plots", 3), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Repo::summaries_conflict(base, c.cloud), c.conflict);
  }
  // An absent day is not filled in with the default of 1, so it differs from a day that is given
  // as 1.
  Value one_day = Value{{"day", 1}};
  EXPECT_TRUE(Repo::summaries_conflict(one_day, object()));
}

// --- Download backup ---------------------------------------------------------------------------

TEST_F(SaveRepositoryTest, DownloadBackupCopiesTheMainFileOrWritesAnEmptyOne) {
  const std::string expected = "user://saves/unbound/slot_01/cloud_download_backup.json";
  // With no main file the backup is still written, as an empty dictionary, so a caller finds a
  // file at the returned path either way.
  Value empty = Repo::create_download_backup(kSlot1);
  EXPECT_TRUE(get_bool(empty, "ok"));
  EXPECT_EQ(get_string(empty, "path"), expected);
  EXPECT_EQ(raw(expected), "{}");

  Repo::write_save_file(kSlot1, make_record(3));
  Value copy = Repo::create_download_backup(kSlot1);
  EXPECT_TRUE(get_bool(copy, "ok"));
  EXPECT_EQ(raw(expected), raw(kSlot1));

  SaveFileOps broken = SaveFileOps::defaults();
  broken.copy_file = [](std::string_view, std::string_view) { return false; };
  // Nothing in this test puts the real operations back; TearDown does. The path is still reported
  // when the copy fails, so a message can name it.
  SaveFileOps::install(broken);
  Value failed = Repo::create_download_backup(kSlot1);
  EXPECT_FALSE(get_bool(failed, "ok"));
  EXPECT_EQ(get_string(failed, "message"), "下载前备份失败");
  EXPECT_EQ(get_string(failed, "path"), expected);
}

// --- Cloud bundle ---------------------------------------------------------------------------------

TEST_F(SaveRepositoryTest, CloudBundleRoundTripAndOwnerCheck) {
  Value record = make_record(21);
  record["state"]["cinematic_state"] = Value{{"seen", Value::array({"intro"})}};
  Value bundle = Repo::build_cloud_bundle(record, kHashA, "0.3.1");
  EXPECT_EQ(get_string(bundle, "kind"), "back_to_tolvash_cloud_bundle");
  EXPECT_EQ(get_int(bundle, "bundle_version"), 1);
  EXPECT_EQ(get_int(bundle, "save_schema_version"), 2);
  EXPECT_EQ(get_string(bundle, "game_version"), "0.3.1");
  EXPECT_EQ(get_string(bundle, "account_hash"), kHashA);
  EXPECT_EQ(get_int(bundle["summary"], "day"), 21);
  EXPECT_EQ(bundle["guide_state"], record["state"]["guide_state"]);
  EXPECT_EQ(bundle["cinematic_state"], record["state"]["cinematic_state"]);
  // The bundle's own checksum is that of the state, in agreement with the envelope inside it at
  // version 12. Extraction compares the two and also judges the state afresh.
  EXPECT_EQ(get_string(bundle, "checksum"), Repo::calculate_checksum(record["state"]));

  // Through text, as the cloud carries it.
  Value carried = Value::parse(bundle.dump());
  // An empty expected hash turns the owner check off, so the same bundle is accepted with it and
  // with its real owner. The foreign but valid hash further down is refused, and the result then
  // carries an empty save that cannot be used by mistake.
  for (const std::string& expected : {kHashA, std::string()}) {
    Value out = Repo::extract_save_from_bundle(carried, expected);
    ASSERT_TRUE(get_bool(out, "ok")) << get_string(out, "message");
    EXPECT_EQ(get_string(out, "message"), "");
    EXPECT_EQ(out["save"], Repo::ensure_save_envelope(record));
  }
  Value other = Repo::extract_save_from_bundle(carried, kHashB);
  EXPECT_FALSE(get_bool(other, "ok"));
  EXPECT_EQ(get_string(other, "message"), "云端账本属于另一个 Tap 账号");
  EXPECT_EQ(other["save"], object());
}

TEST_F(SaveRepositoryTest, CloudBundleRefusals) {
  const Value good = Repo::build_cloud_bundle(make_record(5), kHashA);
  // Starts from a good bundle and changes one member, so the message in a row names the check for
  // that member. without does the same by removing it.
  auto with = [&](const char* key, Value v) {
    Value b = good;
    b[key] = std::move(v);
    return b;
  };
  auto without = [&](const char* key) {
    Value b = good;
    b.erase(key);
    return b;
  };
  Value tampered = good;
  tampered["game_save"]["state"]["day"] = 99;  // checksums still agree, the state does not
  struct Case {
    const char* name;
    Value bundle;
    const char* message;
  } cases[] = {
      {"empty", object(), "云端账本为空"},
      {"not a dictionary", Value::array({1}), "云端账本为空"},
      {"wrong kind", with("kind", "other"), "云端账本类型不符"},
      {"bundle version 2", with("bundle_version", 2), "云端账本版本不符"},
      {"bundle version missing", without("bundle_version"), "云端账本版本不符"},
      {"schema version 3", with("save_schema_version", 3), "云端存档结构版本不符"},
      {"no owner", without("account_hash"), "云端账本缺少账号归属"},
      {"blank owner", with("account_hash", ""), "云端账本缺少账号归属"},
      {"owner that is no hash", with("account_hash", "../../x"), "云端账本账号归属无效"},
      {"other owner", with("account_hash", kHashB), "云端账本属于另一个 Tap 账号"},
      {"no game save", without("game_save"), "云端账本缺少主档"},
      {"empty game save", with("game_save", object()), "云端账本缺少主档"},
      {"no checksum", without("checksum"), "云端账本缺少校验和"},
      {"checksum mismatch", with("checksum", std::string(32, '1')), "云端账本校验和不一致"},
      {"tampered state", tampered, "存档校验失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value out = Repo::extract_save_from_bundle(c.bundle, kHashA);
    EXPECT_FALSE(get_bool(out, "ok"));
    EXPECT_EQ(get_string(out, "message"), c.message);
    EXPECT_EQ(out["save"], object());
  }
  // The bundle has been through text, where a whole number may come back as a real, so a version
  // of 1.0 has to count as 1.
  EXPECT_TRUE(get_bool(Repo::extract_save_from_bundle(with("bundle_version", 1.0), kHashA), "ok"));
}

// --- Two writers, huge files, blocked folders ----------------------------------------

namespace two_writers {

// The first writer stops just before its temporary file becomes the main file
// until the test lets it go; the second writer says when it asks for the slot.
struct Gate {
  // Guards the flags and the thread id below. The condition variable is shared by all waiters,
  // which is why mark wakes every one of them and each checks its own condition again.
  std::mutex m;
  std::condition_variable cv;
  bool first_at_rename = false, first_done = false, release_first = false, second_waits = false,
       second_done = false;
  // Set by the first writer before it starts to save. The second thread is created after the main
  // thread has waited on the same mutex, so it sees the value without locking.
  std::thread::id first;
  // Takes the flag as a pointer to member, so one function serves all of them. The flag is changed
  // with the mutex held, so a waiter cannot check its condition, miss the change and then sleep
  // through the wake-up.
  void mark(bool Gate::*flag) {
    std::lock_guard<std::mutex> lock(m);
    this->*flag = true;
    cv.notify_all();
  }
  // The condition runs while the mutex is held, so it may read the flags but must not call mark,
  // which would lock the same mutex again.
  void wait_for(const std::function<bool()>& ready) {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, ready);
  }
};

}  // namespace two_writers

// Two writers of one slot, the first held back at its rename: every save
// answered ok is on disk. Where the lock file cannot be written (immutable,
// or read-only to its user) it is still locked; where no lock can be had at
// all, both writes refuse and the slot keeps what it held. The old lock was
// skipped there, and the second writer deleted the first one's save.
TEST_F(SaveRepositoryTest, TwoWritersWithADelayedRenameKeepEverySaveAnsweredOk) {
  namespace lf = lock_fixtures;
  const std::string lock_file = files::globalize(Repo::lock_path_for(kSlot1));
  struct Row {
    const char* name;
    // The guard is handed out through the parameter so the immutable flag outlasts this call and
    // stays on during both writes. A text in return gives the reason the row cannot run here, for
    // instance when setting the flag is not permitted, and the row is then skipped and not failed.
    std::function<std::string(std::unique_ptr<lf::Immutable>&)> arrange;  // "" when playable here
    bool no_lock;                                                         // the lock cannot be had at all
  } rows[] = {
      {"the slot's lock", [](auto&) { return std::string(); }, false},
      {"an immutable lock file",
       [&](std::unique_ptr<lf::Immutable>& flag) {
         flag = std::make_unique<lf::Immutable>(lock_file);
         return flag->on() ? std::string() : std::string("the immutable flag cannot be set here");
       },
       false},
      {"a read-only lock file",
       [&](auto&) { return ::chmod(lock_file.c_str(), 0444) == 0 ? std::string() : std::string("no chmod"); },
       false},
      {"no lock to be had", [](auto&) { return std::string(); }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::error_code ec;
    fs::remove_all(root_ + "/saves", ec);
    // Day 1 is what the slot holds before the two writers start, and what it must still hold when
    // no lock can be had. It comes before arrange, whose rows change a lock file that has to be
    // there already.
    ASSERT_TRUE(get_bool(Repo::write_save_file(kSlot1, make_record(1, 13)), "ok"));
    std::unique_ptr<lf::Immutable> flag;
    const std::string why_not = row.arrange(flag);
    if (!why_not.empty()) {
      std::cout << "[ SKIPPED ROW ] " << row.name << ": " << why_not << "\n";
      continue;
    }
    two_writers::Gate gate;
    SaveFileOps slow = SaveFileOps::defaults();
    const auto rename = slow.rename_file;
    slow.rename_file = [&gate, rename](std::string_view from, std::string_view to) {
      // Stops just the first writer, and just at the rename of its temporary file. Its other
      // renames, such as the one that makes the backup, and everything the second writer does go
      // straight on.
      if (std::this_thread::get_id() == gate.first && ends_with(from, ".tmp")) {
        gate.mark(&two_writers::Gate::first_at_rename);
        gate.wait_for([&] { return gate.release_first; });
      }
      return rename(from, to);
    };
    const auto lock = slow.lock;
    const bool no_lock = row.no_lock;
    slow.lock = [&gate, lock, no_lock](std::string_view path, double wait) {
      // Marked before the real lock is asked for, since that call can block while the first writer
      // holds the slot. Marked afterwards, the main thread would hold back the first writer while
      // the second one waits for it.
      if (std::this_thread::get_id() != gate.first) gate.mark(&two_writers::Gate::second_waits);
      return no_lock ? SaveFileOps::Lock{} : lock(path, wait);
    };
    SaveFileOps::install(slow);

    Value first, second;
    std::thread a([&] {
      {
        std::lock_guard<std::mutex> l(gate.m);
        // Set from inside the thread, before it saves, because the replaced functions compare
        // against it during the write.
        gate.first = std::this_thread::get_id();
      }
      first = Repo::write_save_file(kSlot1, make_record(2, 13));
      gate.mark(&two_writers::Gate::first_done);
    });
    // first_done is part of the condition because without a lock the first writer refuses and does
    // not reach its rename. Waiting for the rename alone would hang in that row.
    gate.wait_for([&] { return gate.first_at_rename || gate.first_done; });
    std::thread b([&] {
      second = Repo::write_save_file(kSlot1, make_record(3, 13));
      gate.mark(&two_writers::Gate::second_done);
    });
    // The second writer either waits for the slot or, without a lock, runs through.
    gate.wait_for([&] { return gate.second_waits || gate.second_done; });
    // The first writer can now finish and free the slot before the second one goes on. That fixes
    // the order: day 2 is written first, then day 3 over it.
    gate.mark(&two_writers::Gate::release_first);
    a.join();
    b.join();
    // The installed functions refer to gate, which ends with this round, so they have to be
    // replaced first. The read below then also uses the real lock.
    SaveFileOps::restore_defaults();
    // The immutable flag has to go before the mode can be changed and before the next round can
    // delete the folder.
    flag.reset();
    ::chmod(lock_file.c_str(), 0644);

    const Value read = Repo::read_save_file(kSlot1);
    ASSERT_TRUE(get_bool(read, "ok")) << get_string(read, "message");
    if (row.no_lock) {
      for (const Value* refused : {&first, &second}) {
        EXPECT_FALSE(get_bool(*refused, "ok"));
        EXPECT_EQ(get_string(*refused, "message"), Repo::MSG_LOCK_UNAVAILABLE);
      }
      EXPECT_EQ(get_int(read["save"]["state"], "day"), 1) << "nothing was written without the lock";
      continue;
    }
    EXPECT_TRUE(get_bool(first, "ok")) << get_string(first, "message");
    EXPECT_TRUE(get_bool(second, "ok")) << get_string(second, "message");
    // Every save answered ok is on disk: the later one in the main file, the
    // earlier one as its backup.
    EXPECT_EQ(get_int(read["save"]["state"], "day"), 3);
    // Parsed directly and not read as a save, so no recovery can take part. Day 2 in the backup
    // shows that the second writer saw the first one's finished save and moved it there.
    const Value backup = parse_json(raw(Repo::backup_path_for(kSlot1))).value_or(object());
    EXPECT_EQ(get_int(dict_ref(backup, "state"), "day"), 2);
    EXPECT_TRUE(names_with(kSlot1, "chapter1_save.json.tmp").empty());
  }
}

// Without the slot's lock a read writes nothing: a valid main file is read,
// one that needs its repair (or a copy kept) is left for a read that has the
// lock, and the player hears why.
TEST_F(SaveRepositoryTest, AReadWithoutTheLockOnlyReads) {
  ASSERT_TRUE(get_bool(Repo::write_save_file(kSlot1, make_record(4, 13)), "ok"));
  ASSERT_TRUE(get_bool(Repo::write_save_file(kSlot1, make_record(5, 13)), "ok"));
  SaveFileOps no_lock = SaveFileOps::defaults();
  no_lock.lock = [](std::string_view, double) { return SaveFileOps::Lock{}; };
  SaveFileOps::install(no_lock);
  const Value valid = Repo::read_save_file(kSlot1);
  EXPECT_TRUE(get_bool(valid, "ok")) << get_string(valid, "message");
  EXPECT_EQ(get_int(valid["save"]["state"], "day"), 5);

  // put goes past the file operations and needs no lock, so the damage can be planted while
  // locking is still refused.
  put(kSlot1, "damaged");
  const Value damaged = Repo::read_save_file(kSlot1);
  EXPECT_FALSE(get_bool(damaged, "ok"));
  EXPECT_TRUE(get_bool(damaged, "lock_unavailable"));
  EXPECT_EQ(get_string(damaged, "message"), Repo::MSG_LOCK_UNAVAILABLE);
  EXPECT_EQ(raw(kSlot1), "damaged") << "not repaired without the lock";
  EXPECT_TRUE(names_with(kSlot1, "chapter1_save.corrupt-").empty()) << "nor copied";
  SaveFileOps::restore_defaults();
  const Value repaired = Repo::read_save_file(kSlot1);
  EXPECT_TRUE(get_bool(repaired, "recovered")) << "the next read with the lock repairs it";
  // Day 4 is the older of the two saves, the one in the backup. It is still there because the read
  // without the lock left the folder as it was.
  EXPECT_EQ(get_int(repaired["save"]["state"], "day"), 4);
}

TEST_F(SaveRepositoryTest, AFileOrLinkWhereASaveFolderBelongsIsMovedAsideNeverFollowed) {
  // Beside the user folder and not in it, so TearDown does not reach it and the test removes it
  // itself.
  const std::string outside = root_ + "-outside";
  struct Case {
    const char* name;
    std::string place;  // the folder whose place is taken
    std::function<void(const std::string&)> block;
  } cases[] = {
      {"a file where the slot folder belongs", "saves/unbound/slot_01",
       [](const std::string& p) { ASSERT_TRUE(files::write_text(p, "not a folder")); }},
      {"a dangling link where the slot folder belongs", "saves/unbound/slot_01",
       [](const std::string& p) { ASSERT_EQ(::symlink("/nonexistent/tolvash-slot", p.c_str()), 0); }},
      {"a link to a folder outside", "saves/unbound/slot_01",
       [&outside](const std::string& p) { ASSERT_EQ(::symlink(outside.c_str(), p.c_str()), 0); }},
      {"a file where the owner folder belongs", "saves/unbound",
       [](const std::string& p) { ASSERT_TRUE(files::write_text(p, "")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(root_ + "/saves", ec);
    fs::remove_all(outside, ec);
    // Outside the user folder lies a valid save that must never be read or replaced.
    ASSERT_TRUE(files::make_dirs(outside));
    // A valid save with a day used nowhere else in this test. If a link were followed, the read
    // would succeed and return 77, which makes the mistake visible.
    const std::string planted = envelope_text(make_record(77, 13));
    ASSERT_TRUE(files::write_text(outside + "/chapter1_save.json", planted));
    const std::string place = root_ + "/" + c.place;
    // Creates the folders above the blocked place but not the place itself, since a link or file
    // can be put there just while the name is free.
    ASSERT_TRUE(files::make_dirs(place.substr(0, place.rfind('/'))));
    c.block(place);

    const Value read = Repo::read_save_file(kSlot1);
    EXPECT_FALSE(get_bool(read, "ok"));
    EXPECT_EQ(get_string(read, "message"), "存档无法读取");
    ASSERT_EQ(read["set_aside"].size(), 1u);
    EXPECT_TRUE(starts_with(read["set_aside"][0].get<std::string>(), "user://" + c.place + ".corrupt-"));

    // Works a second time because the read moved the first obstacle away; with the name still
    // taken, creating the link would fail. This time the write has to clear the place itself and
    // put a real folder there.
    c.block(place);  // blocked again before the save
    const Value written = Repo::write_save_file(kSlot1, make_record(5, 13));
    EXPECT_TRUE(get_bool(written, "ok")) << get_string(written, "message");
    EXPECT_EQ(files::entry_kind(place), files::EntryKind::Directory);
    EXPECT_EQ(get_int(Repo::read_save_file(kSlot1)["save"]["state"], "day"), 5);
    EXPECT_EQ(raw(outside + "/chapter1_save.json"), planted);
    EXPECT_EQ(files::list_dir(outside).size(), 1u) << "nothing written outside the user folder";
  }
  std::error_code ec;
  fs::remove_all(outside, ec);
}

TEST_F(SaveRepositoryTest, AFileLargerThanMemoryIsMovedAsideUnread) {
  constexpr int64_t kHuge = 100LL << 30;  // sparse: no room on the disk taken
  // Extends an empty file to 100 GiB with truncate, which sets the length without writing data.
  // Reading it into memory or copying it in full would make the test fail or take very long.
  auto make_huge = [](const std::string& path) {
    ASSERT_TRUE(files::make_dirs(files::globalize(path).substr(0, files::globalize(path).rfind('/'))));
    ASSERT_TRUE(files::write_text(path, ""));
    ASSERT_EQ(::truncate(files::globalize(path).c_str(), kHuge), 0);
  };
  const std::string backup = Repo::backup_path_for(kSlot1);
  struct Case {
    const char* name;
    // Which files are planted before the read. In the rows that fail, the message tells whether
    // the main file or the backup was too large.
    bool huge_main, huge_backup, good_backup;
    bool ok;
    const char* message;
  } cases[] = {
      {"huge main, good backup", true, false, true, true, ""},
      {"huge main, no backup", true, false, false, false, "存档过大"},
      {"no main, huge backup", false, true, false, false, "备份存档过大"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(root_ + "/saves", ec);
    if (c.huge_main) make_huge(kSlot1);
    if (c.huge_backup) make_huge(backup);
    if (c.good_backup) put(backup, envelope_text(make_record(6, 13)));
    const Value read = Repo::read_save_file(kSlot1);
    EXPECT_EQ(get_bool(read, "ok"), c.ok);
    EXPECT_EQ(get_string(read, "message"), c.message);
    // One entry, of the full size, whichever of the two files was too large. The name was changed
    // and the content was left alone.
    ASSERT_EQ(read["set_aside"].size(), 1u);
    EXPECT_EQ(files::file_size(read["set_aside"][0].get<std::string>()).value_or(0), kHuge)
        << "moved whole, never copied";
    // Saving goes on over it.
    if (c.huge_main && !c.good_backup) make_huge(kSlot1);
    // Where no good backup existed, the huge main file has just been planted again, so this save
    // has to deal with it on its own. In the first row the main file was already repaired by the
    // read.
    const Value written = Repo::write_save_file(kSlot1, make_record(8, 13));
    EXPECT_TRUE(get_bool(written, "ok")) << get_string(written, "message");
    EXPECT_EQ(get_int(Repo::read_save_file(kSlot1)["save"]["state"], "day"), 8);
  }
  // A record whose file would pass the cap is refused before anything is written.
  Value big = make_record(9, 13);
  // The padding alone is as long as the cap, so with the other members around it the file would
  // pass the cap. The refusal has to come before the existing save is touched, and day 8 is still
  // read afterwards.
  big["state"]["padding"] = std::string(static_cast<size_t>(Repo::MAX_SAVE_BYTES), 'x');
  const Value refused = Repo::write_save_file(kSlot1, big);
  EXPECT_FALSE(get_bool(refused, "ok"));
  EXPECT_EQ(get_string(refused, "message"), "存档过大");
  EXPECT_EQ(get_int(Repo::read_save_file(kSlot1)["save"]["state"], "day"), 8);
}

TEST_F(SaveRepositoryTest, KeptCopiesStopAtTheNewestFive) {
  // Each round plants different bytes, so none of the eight counts as a repeat. With a limit of
  // five, damage 1 to 3 have to give way and 4 to 8 remain.
  for (int i = 1; i <= 8; ++i) {
    put(kSlot1, "damage " + std::to_string(i));
    Repo::read_save_file(kSlot1);
  }
  std::vector<std::string> kept;
  for (const std::string& n : names_with(kSlot1, "chapter1_save.corrupt-"))
    kept.push_back(raw("user://saves/unbound/slot_01/" + n));
  // Listing order is not assumed. The numbers have one digit, so sorting them as text also puts
  // them in numeric order.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"damage 4", "damage 5", "damage 6", "damage 7", "damage 8"}));

  // What is moved aside whole (a file where the slot folder belongs) stops there too.
  const std::string folder = "user://saves/unbound/slot_01";
  for (int i = 1; i <= 8; ++i) {
    // Frees the name, since the text is written as a file where the slot folder stood. The first
    // time this also removes the copies kept in that folder by the loop above; the new ones
    // collect in the parent folder.
    fs::remove_all(files::globalize(folder));
    put(folder, "blocking " + std::to_string(i));
    Repo::read_save_file(kSlot1);
  }
  std::vector<std::string> moved;
  for (const std::string& n : names_with(folder, "slot_01.corrupt-"))
    moved.push_back(raw("user://saves/unbound/" + n));
  std::sort(moved.begin(), moved.end());
  EXPECT_EQ(moved,
            (std::vector<std::string>{"blocking 4", "blocking 5", "blocking 6", "blocking 7", "blocking 8"}));
}

TEST_F(SaveRepositoryTest, AMissingMainFileIsToldApartFromADamagedOne) {
  put(Repo::backup_path_for(kSlot1), envelope_text(make_record(3, 13)));
  const Value missing = Repo::read_save_file(kSlot1);
  // Both reads recover from the same backup, so recovered alone does not tell the cases apart. The
  // first read also writes the main file again, which is why the second case has to damage it and
  // not merely rely on its absence.
  EXPECT_TRUE(get_bool(missing, "recovered"));
  EXPECT_TRUE(get_bool(missing, "main_missing"));
  put(kSlot1, "{");
  const Value damaged = Repo::read_save_file(kSlot1);
  EXPECT_TRUE(get_bool(damaged, "recovered"));
  EXPECT_FALSE(get_bool(damaged, "main_missing"));
}

}  // namespace
}  // namespace tv
