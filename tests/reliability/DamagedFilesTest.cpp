// A corpus of damaged files, made from real saves of a played game: every file
// is either loaded (from the backup where one is good) or refused with the
// game's own message and kept aside. Never a crash, never a state that grows
// without bound. The same for broken settings and broken packaged content.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "ReliabilityHarness.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Md5.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Random.h"
#include "services/save/SaveRepository.h"
#include "services/session/GameSession.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"
#include "ui/gameplay/core/StoryLogAppliers.h"
#include "ui/platform/adapters/MockPlatformAdapter.h"
#include "ui/platform/legal/LegalConsentService.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
// The calling thread's CPU time: the growth tests time the work itself, which the other
// processes of a busy machine do not add to as they do to the wall clock.
struct ThreadCpuClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<ThreadCpuClock>;
  static constexpr bool is_steady = true;
  static time_point now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return time_point(duration(int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec));
  }
};

constexpr const char* kSlotPath = "user://saves/unbound/slot_01/chapter1_save.json";

// The messages a read may refuse a file with.
const std::set<std::string>& read_refusals() {
  static const std::set<std::string> messages = {
      "存档为空",           "存档已损坏",         "存档无法读取",    "存档缺少主账页", "存档缺少校验和",
      "存档校验失败",       "主档损坏且无备份",   "备份存档为空",    "备份存档已损坏", "备份存档无法读取",
      "备份存档缺少主账页", "备份存档缺少校验和", "备份存档校验失败"};
  return messages;
}

const std::set<std::string>& load_titles() {
  static const std::set<std::string> titles = {GameSaveCodec::LOADED_TITLE, GameSaveCodec::RESET_TITLE,
                                               GameSaveCodec::REFUSED_VERSION_TITLE,
                                               GameSaveCodec::REFUSED_CONTENT_TITLE};
  return titles;
}

void write_raw(const std::string& path, const std::string& bytes) {
  const std::string real = files::globalize(path);
  fs::create_directories(fs::path(real).parent_path());
  std::ofstream out(real, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string file_text(const Value& envelope) { return envelope.dump(); }

// Real saves: a new game and the same game after some play, as files.
struct Corpus {
  Value early;  // envelope after a few commands
  Value later;  // envelope after more play
};

const Corpus& corpus() {
  static const Corpus c = [] {
    auto hub = GameDataCenter::new_chapter1();
    SeededRng rng(11);
    for (int i = 0; i < 4; ++i) hub->dispatch(reliability::random_valid_command(*hub, rng));
    Corpus made;
    made.early = SaveRepository::ensure_save_envelope(GameSaveCodec::to_save(*hub));
    for (int i = 0; i < 12; ++i) hub->dispatch(reliability::random_valid_command(*hub, rng));
    made.later = SaveRepository::ensure_save_envelope(GameSaveCodec::to_save(*hub));
    return made;
  }();
  return c;
}

const std::string& early_text() {
  static const std::string text = file_text(corpus().early);
  return text;
}

const std::string& early_canonical() {
  static const std::string text = canonical_json(corpus().early);
  return text;
}

class DamagedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<reliability::ScratchUserDir>(
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    project_settings::set_headless(true);
  }
  void TearDown() override { scratch_.reset(); }

  fs::path slot_dir() const { return scratch_->path() / "saves/unbound/slot_01"; }
  void clear_slot() { fs::remove_all(slot_dir()); }
  size_t kept_aside(const char* tag) const {
    size_t n = 0;
    if (!fs::exists(slot_dir())) return 0;
    for (const auto& entry : fs::directory_iterator(slot_dir())) {
      if (entry.path().filename().string().find(std::string(".") + tag + "-") != std::string::npos) ++n;
    }
    return n;
  }

  // Reads the damaged main file (with or without a good backup) and judges
  // it; answers "" when the outcome is one the game allows. `original` is the
  // canonical text of the save the bytes were damaged from.
  std::string judge_main(const std::string& bytes, bool with_backup, GameDataCenter& hub,
                         const std::string& original) {
    clear_slot();
    if (with_backup) write_raw(SaveRepository::backup_path_for(kSlotPath), early_text());
    write_raw(kSlotPath, bytes);
    const Value read = SaveRepository::read_save_file(kSlotPath);
    if (!get_bool(read, "ok")) {
      if (with_backup) return "a good backup was not used: " + get_string(read, "message");
      if (!read_refusals().count(get_string(read, "message"))) return "unknown refusal " + read.dump();
      if (kept_aside("corrupt") == 0) return "refused file was not kept aside";
      return "";
    }
    if (get_bool(read, "recovered")) {
      if (canonical_json(read["save"]) != early_canonical()) return "recovered something but the backup";
      if (kept_aside("corrupt") == 0) return "damaged main file was not kept aside";
      return "";  // the backup is a save the game wrote itself
    }
    // The seal covers the whole record, milestones, checkpoints and version
    // included: damage never reads as a valid save.
    if (canonical_json(read["save"]) != original) return "a damaged file read as valid: " + read.dump();
    const Value loaded = GameSaveCodec::load_save(hub, read["save"]);
    if (!load_titles().count(get_string(loaded, "title"))) return "unknown load outcome " + loaded.dump();
    return reliability::broken_invariant(hub.state(), 0);
  }

  std::unique_ptr<reliability::ScratchUserDir> scratch_;
};

TEST_F(DamagedFilesTest, BitFlipsAndTruncationsLoadFromTheBackupOrAreRefusedAndKept) {
  auto hub = GameDataCenter::new_chapter1();
  const std::string good = file_text(corpus().later);
  const std::string good_canonical = canonical_json(corpus().later);
  const std::string small = early_text();
  SeededRng rng(424242);
  int64_t tried = 0;

  const int64_t flips = reliability::env_count("TOLVASH_DAMAGE_FLIPS", 60);
  for (int64_t i = 0; i < flips; ++i) {
    std::string bytes = good;
    const auto at = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(bytes.size()) - 1));
    bytes[at] = static_cast<char>(bytes[at] ^ (1 << rng.randi_range(0, 7)));
    const bool with_backup = (i % 2) == 0;
    const std::string fault = judge_main(bytes, with_backup, *hub, good_canonical);
    ASSERT_EQ(fault, "") << "bit flip at byte " << at << (with_backup ? " with backup" : " without backup");
    ++tried;
  }
  // Every tenth byte of the smaller save; half with a good backup beside.
  for (size_t cut = 0; cut < small.size(); cut += 10) {
    const bool with_backup = (cut / 10) % 2 == 0;
    const std::string fault = judge_main(small.substr(0, cut), with_backup, *hub, early_canonical());
    ASSERT_EQ(fault, "") << "truncated at " << cut << (with_backup ? " with backup" : " without backup");
    ++tried;
  }
  RecordProperty("files_tried", std::to_string(tried));
}

// Found by attack from outside: the checksum covered the state only, so flips
// in the milestones, the checkpoints (whole states) or the version loaded
// without notice, and "version":13 turned into 10 reset the chapter. Every
// one-bit flip there is now damage.
TEST_F(DamagedFilesTest, FlipsOutsideTheStateAreDamageNotLoads) {
  Value record = GameSaveCodec::to_save(*GameDataCenter::new_chapter1());
  record["achieved_milestones"] = Value::array({"survived_day_7", "first_harvest"});
  record["run_checkpoints"] = Value{{"cp_day5", Value{{"day", 5}, {"state", corpus().early["state"]}}}};
  const Value envelope = SaveRepository::ensure_save_envelope(record);
  const std::string text = file_text(envelope);
  const std::string original = canonical_json(envelope);
  auto hub = GameDataCenter::new_chapter1();
  int64_t tried = 0;
  for (const char* member : {"\"version\":", "\"achieved_milestones\":", "\"run_checkpoints\":"}) {
    const size_t from = text.find(member);
    ASSERT_NE(from, std::string::npos) << member;
    // The first 300 bytes from the member's value on, every 7th.
    const size_t to = std::min(text.size(), from + std::strlen(member) + 300);
    for (size_t at = from + std::strlen(member); at < to; at += 7) {
      for (int bit : {0, 3, 6}) {
        std::string bytes = text;
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
        ASSERT_EQ(judge_main(bytes, false, *hub, original), "") << member << " byte " << at << " bit " << bit;
        ++tried;
      }
    }
  }
  // The version of a whole-record seal, lowered to one that resets the chapter.
  std::string lowered = text;
  const std::string current = "\"version\":" + std::to_string(GameSaveCodec::SAVE_VERSION);
  ASSERT_NE(lowered.find(current), std::string::npos);
  lowered.replace(lowered.find(current), current.size(), "\"version\":10");
  clear_slot();
  write_raw(kSlotPath, lowered);
  EXPECT_EQ(get_string(SaveRepository::read_save_file(kSlotPath), "message"), "存档校验失败");
  RecordProperty("record_flips_tried", std::to_string(tried));
}

// Found by attack from outside: a folder, a symlink to /dev/null or /dev/zero,
// or a FIFO in place of the main file read as "存档为空" (or never answered),
// and every later save failed ("无法保留损坏的存档", "备份失败"); a symlink made
// the save read and write a file outside the slot. What is no file is moved
// aside, the player is told, and saving goes on.
TEST_F(DamagedFilesTest, NoFileInPlaceOfASaveIsMovedAsideAndSavingGoesOn) {
  const fs::path outside = scratch_->path() / "outside.json";
  struct Case {
    const char* name;
    bool in_place_of_backup;
    std::function<void(const fs::path&)> make;
  };
  const std::vector<Case> cases = {
      {"a folder", false,
       [](const fs::path& p) {
         fs::create_directories(p);
         std::ofstream(p / "inside.txt") << "x";
       }},
      {"a symlink to /dev/null", false, [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
      {"a symlink to /dev/zero", false, [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"a FIFO", false, [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a symlink to a save outside the slot", false,
       [&outside](const fs::path& p) { fs::create_symlink(outside, p); }},
      {"a folder for the backup", true, [](const fs::path& p) { fs::create_directories(p / "sub"); }},
      {"a FIFO for the backup", true, [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a symlink for the backup", true, [&outside](const fs::path& p) { fs::create_symlink(outside, p); }},
  };
  const fs::path main = files::globalize(kSlotPath);
  const fs::path backup = files::globalize(SaveRepository::backup_path_for(kSlotPath));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_slot();
    fs::create_directories(slot_dir());
    write_raw(outside.string(), early_text());
    if (c.in_place_of_backup) write_raw(kSlotPath, early_text());
    c.make(c.in_place_of_backup ? backup : main);

    GameSession session;
    GameDataCenter* hub = session.ensure_started();
    ASSERT_NE(hub, nullptr);
    if (c.in_place_of_backup) {
      EXPECT_EQ(get_string(session.last_load_result(), "title"), GameSaveCodec::LOADED_TITLE);
    } else {
      EXPECT_EQ(get_int(hub->state(), "day"), 1);
      EXPECT_TRUE(get_bool(session.last_load_result(), "damaged")) << session.last_load_result();
      EXPECT_EQ(get_string(session.last_load_result(), "message"), "存档无法读取");
      EXPECT_FALSE(session.load_notice().empty());
    }
    // Saving goes on: twice, so the second write backs up the first.
    ASSERT_TRUE(session.persist_current()) << session.last_save_error();
    ASSERT_TRUE(session.persist_current()) << session.last_save_error();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(main)));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(backup)));
    EXPECT_TRUE(get_bool(SaveRepository::read_save_file(kSlotPath), "ok"));
    EXPECT_TRUE(get_bool(SaveRepository::read_save_file(SaveRepository::backup_path_for(kSlotPath)), "ok"));
    EXPECT_GE(kept_aside("corrupt"), 1u) << "what stood there was moved aside, not lost";
    EXPECT_EQ(files::read_text(outside.string()), early_text()) << "nothing outside the slot was written";
  }
}

constexpr int64_t kHuge = 9007199254740992LL;  // 2^53

// Values that break assumptions, each put in place of one state section.
std::vector<Value> hostile_values() {
  Value deep = Value::array();
  for (int i = 0; i < 300; ++i) deep = Value::array({deep});
  // Huge but short of int64's ends (those are clamped at load: see below).
  return {Value(nullptr),
          Value(true),
          Value(-7),
          Value(kHuge),
          Value(-kHuge),
          Value(4.5e15),
          Value(-0.5),
          Value("\xe9\x94\x99"),
          Value::array(),
          Value::array({1, "x", nullptr}),
          Value::object(),
          Value{{"unexpected", Value::array({-1})}},
          deep};
}

// Every integer leaf of `v` made huge or negative, by `rng`.
void poison_numbers(Value& v, SeededRng& rng) {
  if (v.is_object() || v.is_array()) {
    for (auto& child : v) poison_numbers(child, rng);
    return;
  }
  if (!v.is_number()) return;
  switch (rng.randi_range(0, 3)) {
    case 0:
      v = kHuge;
      break;
    case 1:
      v = -1000000000000LL;
      break;
    case 2:
      v = 4.5e15;
      break;
    default:
      break;
  }
}

// A checksummed save whose state has hostile content loads or is refused with
// the game's message, and the game goes on from it.
std::string judge_record(GameDataCenter& hub, const Value& state, size_t input_size) {
  Value record = corpus().later;
  record["state"] = state;
  const Value envelope = SaveRepository::ensure_save_envelope(record);
  if (!get_bool(SaveRepository::validate_save_envelope(envelope), "ok")) return "envelope did not validate";
  Value loaded;
  try {
    loaded = GameSaveCodec::load_save(hub, envelope);
  } catch (const std::exception& e) {
    return std::string("load_save threw: ") + e.what();
  }
  if (!load_titles().count(get_string(loaded, "title"))) return "unknown load outcome " + loaded.dump();
  const size_t size = canonical_json(hub.state()).size();
  if (size > 4 * input_size + (1 << 20)) return "state grew to " + std::to_string(size) + " bytes";
  try {
    SeededRng rng(input_size);
    hub.dispatch(reliability::random_valid_command(hub, rng));
    (void)hub.snapshot();
    (void)GameSaveCodec::to_save(hub);
  } catch (const std::exception& e) {
    return std::string("play after loading threw: ") + e.what();
  }
  return "";
}

TEST_F(DamagedFilesTest, WellFormedSavesWithHostileStateSectionsNeverCrashTheLoad) {
  const Value& base = corpus().later["state"];
  const size_t input_size = canonical_json(base).size();
  int64_t tried = 0;
  std::vector<std::string> faults;
  auto hub = GameDataCenter::new_chapter1();
  const std::vector<Value> values = hostile_values();
  const int64_t per_key = std::min<int64_t>(reliability::env_count("TOLVASH_DAMAGE_VALUES_PER_KEY", 1),
                                            static_cast<int64_t>(values.size()));
  SeededRng pick(2718);
  // CI (one value per key) alternates: every other section goes missing, the
  // rest take one hostile value; more values per key try both for each.
  size_t index = 0;
  for (const auto& [key, original] : base.items()) {
    (void)original;
    const bool alternate = per_key == 1;
    if (!alternate || index % 2 == 0) {
      Value state = base;
      state.erase(key);
      const std::string fault = judge_record(*hub, state, input_size);
      if (!fault.empty()) faults.push_back("without \"" + key + "\": " + fault);
      ++tried;
    }
    const int64_t values_here = alternate ? (index % 2 == 1 ? 1 : 0) : per_key;
    ++index;
    for (int64_t n = 0; n < values_here; ++n) {
      const Value& hostile =
          per_key == static_cast<int64_t>(values.size())
              ? values[static_cast<size_t>(n)]
              : values[static_cast<size_t>(pick.randi_range(0, static_cast<int64_t>(values.size()) - 1))];
      Value state = base;
      state[key] = hostile;
      const std::string fault = judge_record(*hub, state, input_size);
      if (!fault.empty())
        faults.push_back("\"" + key + "\" = " + hostile.dump().substr(0, 40) + ": " + fault);
      ++tried;
    }
  }
  // Huge and negative numbers everywhere.
  SeededRng rng(99);
  for (int round = 0; round < 5; ++round) {
    Value state = base;
    poison_numbers(state, rng);
    const std::string fault = judge_record(*hub, state, input_size);
    if (!fault.empty()) faults.push_back("poisoned numbers round " + std::to_string(round) + ": " + fault);
    ++tried;
  }
  for (const std::string& f : faults) ADD_FAILURE() << f;
  RecordProperty("states_tried", std::to_string(tried));
}

// A checksummed save whose numbers hold int64's ends (or a real like 1e300,
// which get_int reads as int64's end) used to load, and the next command
// overflowed in module sums (public unrest, survival costs). Loading pulls
// every number back to 2^53; seeds stay as written.
TEST_F(DamagedFilesTest, Int64EndsInALoadedSaveNeverOverflow) {
  auto hub = GameDataCenter::new_chapter1();
  const std::vector<Value> ends = {Value(std::numeric_limits<int64_t>::min()),
                                   Value(std::numeric_limits<int64_t>::max()),
                                   Value(std::numeric_limits<uint64_t>::max()), Value(1e300), Value(-1e300)};
  struct Place {
    const char* section;  // nullptr: a top-level key
    const char* key;
  };
  const std::vector<Place> places = {
      {nullptr, "energy"},         {nullptr, "satiety"},          {nullptr, "water"},
      {nullptr, "labor"},          {nullptr, "household_health"}, {nullptr, "village_attitude"},
      {"threat", "public_unrest"}, {"economy", "food_days"},      {"population", "total"}};
  for (const Place& place : places) {
    for (const Value& end : ends) {
      Value state = corpus().later["state"];
      if (place.section == nullptr) {
        state[place.key] = end;
      } else {
        ensure_dict(state, place.section)[place.key] = end;
      }
      EXPECT_EQ(judge_record(*hub, state, canonical_json(state).size()), "")
          << (place.section ? place.section : "") << "." << place.key << " = " << end;
    }
  }
}

TEST(LoadedNumbersTest, ClampsCountsAndKeepsSeeds) {
  Value state =
      Value{{"silver_wen", std::numeric_limits<int64_t>::max()},
            {"weather_seed", std::numeric_limits<uint64_t>::max()},
            {"market", Value{{"material_seed", std::numeric_limits<int64_t>::min()}, {"panic", -1e300}}},
            {"random_state", Value{{"rng_state", std::numeric_limits<int64_t>::min()}}},
            {"log", Value::array({Value{{"delta", 1e300}}, 7, 2.5})}};
  GameSaveCodec::clamp_loaded_numbers(state);
  const int64_t limit = GameSaveCodec::LOADED_NUMBER_LIMIT;
  EXPECT_EQ(state["silver_wen"].get<int64_t>(), limit);
  EXPECT_EQ(state["weather_seed"].get<uint64_t>(), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(state["market"]["material_seed"].get<int64_t>(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(state["random_state"]["rng_state"].get<int64_t>(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(as_int(state["market"]["panic"]), -limit);
  EXPECT_EQ(as_int(state["log"][0]["delta"]), limit);
  EXPECT_EQ(canonical_json(state["log"]), "[{\"delta\":9007199254740992},7,2.5]");
}

TEST_F(DamagedFilesTest, WholeFileOddities) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* read_message;  // "" when the read succeeds
    const char* load_title;    // for a read that succeeds
    const char* kept_tag;      // what the session keeps aside, or nullptr
  };
  Value future = corpus().later;
  future["version"] = GameSaveCodec::SAVE_VERSION + 1;
  Value state_list = corpus().later;
  state_list["state"] = Value::array({1, 2});  // written raw: the envelope would make it {}
  std::string nested(100000, '[');
  const std::string good = file_text(corpus().later);
  std::string bad_utf8 = good;
  const size_t quote = bad_utf8.find("\"day\"");
  bad_utf8.replace(quote + 1, 3, "\xff\xfe\xfd");
  std::string utf16 = "\xff\xfe";
  for (char c : good.substr(0, 400)) utf16 += std::string{c, '\0'};
  const std::vector<Case> cases = {
      {"empty file", "", "存档为空", "", "corrupt"},
      {"blanks", "   \n\t ", "存档为空", "", "corrupt"},
      {"not an object", "[1,2,3]", "存档已损坏", "", "corrupt"},
      {"binary garbage", std::string("\x00\x01\xff\xfe garbage", 13), "存档已损坏", "", "corrupt"},
      {"deep nesting", nested, "存档已损坏", "", "corrupt"},
      {"invalid UTF-8", bad_utf8, "存档已损坏", "", "corrupt"},
      {"trailing garbage", good + "\n}garbage", "存档已损坏", "", "corrupt"},
      {"UTF-16", utf16, "存档已损坏", "", "corrupt"},
      {"future version", file_text(SaveRepository::ensure_save_envelope(future)), "",
       GameSaveCodec::REFUSED_VERSION_TITLE, "refused"},
      {"state is a list", file_text(state_list), "存档缺少主账页", "", "corrupt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_slot();
    write_raw(kSlotPath, c.bytes);
    const Value read = SaveRepository::read_save_file(kSlotPath);
    EXPECT_EQ(get_bool(read, "ok"), std::string(c.read_message).empty()) << read;
    if (!get_bool(read, "ok")) {
      EXPECT_EQ(get_string(read, "message"), c.read_message);
    }

    // The session starts a playable game either way and keeps the file.
    GameSession session;
    GameDataCenter* hub = session.ensure_started();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(get_int(hub->state(), "day"), 1);
    if (c.load_title[0] != '\0') {
      EXPECT_EQ(get_string(session.last_load_result(), "title"), c.load_title);
    }
    EXPECT_FALSE(session.load_notice().empty());
    if (c.read_message[0] != '\0') {
      // The player is told through the load result that the file was damaged and kept.
      const Value& told = session.last_load_result();
      EXPECT_TRUE(get_bool(told, "damaged")) << told;
      EXPECT_EQ(get_string(told, "message"), c.read_message);
      EXPECT_EQ(get_string(told, "notice"), session.load_notice());
    }
    ASSERT_TRUE(session.persist_current());
    EXPECT_GE(kept_aside(c.kept_tag), 1u) << "the unreadable file must be kept before the new save";
    const Value reread = SaveRepository::read_save_file(kSlotPath);
    EXPECT_TRUE(get_bool(reread, "ok")) << reread;
  }
}

// A copy of the packaged root with one file replaced.
class ResCopy {
 public:
  explicit ResCopy(const fs::path& where) : dir_(where / "res") {
    fs::create_directories(where);
    fs::copy(TOLVASH_TEST_RES_DIR, dir_, fs::copy_options::recursive);
    files::set_res_root(dir_.string());
  }
  ~ResCopy() {
    files::set_res_root("");
    project_settings::reset();
  }
  void replace(const std::string& rel, const std::string& bytes) {
    std::ofstream out(dir_ / rel, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  void restore(const std::string& rel) {
    fs::copy_file(fs::path(TOLVASH_TEST_RES_DIR) / rel, dir_ / rel, fs::copy_options::overwrite_existing);
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

struct ErrorLines {
  std::vector<std::string> lines;
  log::Sink old;
  ErrorLines() {
    old = log::set_sink([this](log::Level level, const std::string& text) {
      if (level == log::Level::Error) lines.push_back(text);
    });
  }
  ~ErrorLines() { log::set_sink(old); }
};

TEST_F(DamagedFilesTest, GarbageSettingsFileStillStartsTheGame) {
  ResCopy res(scratch_->path());
  for (const std::string& garbage : {std::string("{not json"), std::string("[1,2]"), std::string("\xff\xfe"),
                                     std::string(""), std::string(5000, '{')}) {
    res.replace("project_settings.json", garbage);
    ErrorLines errors;
    project_settings::reset();
    EXPECT_FALSE(project_settings::has("quorvel/save/async_enabled"));
    EXPECT_TRUE(project_settings::get_bool("quorvel/save/async_enabled", true));
    EXPECT_EQ(errors.lines.size(), 1u) << "one error line for the broken settings file";
    auto hub = GameDataCenter::new_chapter1();
    EXPECT_EQ(get_int(hub->state(), "day"), 1);
  }
}

// Files whose damage would be reported other than as one error line; none
// today, kept so a new exception has to be named here.
const std::set<std::string>& known_error_line_faults() {
  static const std::set<std::string> names = {};
  return names;
}

// How many error lines name `name` when that packaged data file is garbage.
size_t error_lines_for_garbage(const fs::path& where, const std::string& name) {
  ResCopy res(where);
  res.replace("ui/gameplay/data/" + name, "{\"garbage\": [1, 2,,, \xff");
  ErrorLines errors;
  auto hub = GameDataCenter::new_chapter1();
  size_t naming = 0;
  for (const std::string& line : errors.lines) naming += line.find(name) != std::string::npos ? 1 : 0;
  return naming;
}

// Two files feed two modules each and the milestones are read by their
// detector: a broken one still gives exactly one error line.
TEST_F(DamagedFilesTest, FilesReadTwiceOrByTheDetectorGiveExactlyOneErrorLine) {
  for (const char* name :
       {"cooking_recipes_chapter1.json", "ventures_chapter1.json", "milestone_definitions.json"}) {
    EXPECT_EQ(error_lines_for_garbage(scratch_->path() / name, name), 1u) << name;
  }
}

TEST_F(DamagedFilesTest, AGarbagePackagedDataFileStillStartsTheGameWithOneErrorLine) {
  ResCopy res(scratch_->path());
  const fs::path data = res.dir() / "ui/gameplay/data";
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(data)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  ASSERT_GT(names.size(), 10u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string rel = "ui/gameplay/data/" + name;
    res.replace(rel, "{\"garbage\": [1, 2,,, \xff");
    {
      ErrorLines errors;
      std::unique_ptr<GameDataCenter> hub;
      ASSERT_NO_THROW(hub = GameDataCenter::new_chapter1());
      ASSERT_NE(hub, nullptr);
      EXPECT_FALSE(hub->state().empty());
      size_t naming = 0;
      for (const std::string& line : errors.lines) naming += line.find(name) != std::string::npos ? 1 : 0;
      if (!known_error_line_faults().count(name)) {
        EXPECT_EQ(naming, 1u) << "exactly one error line names the broken file";
        EXPECT_EQ(errors.lines.size(), naming) << "no other errors";
      }
      SeededRng rng(5);
      for (int i = 0; i < 3; ++i)
        ASSERT_NO_THROW(hub->dispatch(reliability::random_valid_command(*hub, rng)));
      ASSERT_NO_THROW((void)GameSaveCodec::to_save(*hub));
    }
    res.restore(rel);
  }
}

// A sparse file larger than memory in place of each file the game reads:
// never read (a read would reserve it whole), set aside where it is the
// player's, and the game starts all the same.
TEST_F(DamagedFilesTest, AFileLargerThanMemoryIsNeverReadAndTheGameStarts) {
  constexpr int64_t kLargerThanMemory = 100LL << 30;  // sparse: no room on the disk taken
  auto make_huge = [](const std::string& path) {
    const fs::path real = files::globalize(path);
    fs::create_directories(real.parent_path());
    std::ofstream(real, std::ios::binary | std::ios::trunc).close();
    fs::resize_file(real, static_cast<uintmax_t>(kLargerThanMemory));
  };
  // Where the huge file went: a name beside it that starts like it.
  auto set_aside_beside = [](const std::string& path) -> std::string {
    const fs::path real = files::globalize(path);
    if (!fs::exists(real.parent_path())) return "";
    const std::string stem = real.stem().string() + ".";
    for (const auto& entry : fs::directory_iterator(real.parent_path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(stem, 0) == 0 && entry.is_regular_file() &&
          static_cast<int64_t>(entry.file_size()) == kLargerThanMemory)
        return name;
    }
    return "";
  };
  auto a_session_starts = [](const char* message) {
    return [message] {
      GameSession session;
      GameDataCenter* hub = session.ensure_started();
      ASSERT_NE(hub, nullptr);
      EXPECT_EQ(get_int(hub->state(), "day"), 1);
      EXPECT_TRUE(get_bool(session.last_load_result(), "damaged")) << session.last_load_result();
      EXPECT_EQ(get_string(session.last_load_result(), "message"), message);
      EXPECT_FALSE(session.load_notice().empty()) << "the player is told";
      EXPECT_TRUE(session.persist_current()) << session.last_save_error();
    };
  };
  const std::string archive =
      MockPlatformAdapter::archive_path(md5_hex(MockPlatformAdapter::TEST_OPEN_ID), "slot_01");
  struct Case {
    const char* name;
    std::string path;
    std::function<void()> start;
  };
  const std::vector<Case> cases = {
      {"the main save", kSlotPath, a_session_starts("存档过大")},
      {"the backup", SaveRepository::backup_path_for(kSlotPath), a_session_starts("备份存档过大")},
      {"the privacy consent", LegalConsentService::CONSENT_PATH,
       [] {
         EXPECT_TRUE(LegalConsentService::read_consent().empty()) << "asked again, as on a first start";
       }},
      {"a cloud archive", archive,
       [] {
         MockPlatformAdapter mock;
         mock.setup(Value::object());
         Value first, second;
         mock.list_archives([&](const Value& r) { first = r; });
         mock.list_archives([&](const Value& r) { second = r; });
         // The slot reads as damaged; the listing itself (the other slots) goes on.
         ASSERT_TRUE(get_bool(first, "ok")) << first;
         ASSERT_EQ(first["data"]["archives"].size(), 1u) << first;
         EXPECT_TRUE(get_bool(first["data"]["archives"][0], "damaged"));
         EXPECT_EQ(get_string(first["data"]["archives"][0], "message"), "云端存档格式损坏");
         EXPECT_TRUE(get_bool(second, "ok")) << second;
         EXPECT_TRUE(second["data"]["archives"].empty()) << "set aside, no longer listed";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(scratch_->path() / "saves");
    make_huge(c.path);
    ASSERT_NO_FATAL_FAILURE(c.start());
    EXPECT_FALSE(fs::exists(files::globalize(c.path)) &&
                 static_cast<int64_t>(fs::file_size(files::globalize(c.path))) == kLargerThanMemory)
        << "no longer in the way";
    EXPECT_NE(set_aside_beside(c.path), "") << "moved aside whole, never copied";
  }

  // Packaged content is not the player's to move: the file is refused with one
  // error line naming it and the game starts without it.
  ResCopy res(scratch_->path());
  const std::string rel = "ui/gameplay/data/chapter1_quests.json";
  std::ofstream(res.dir() / rel, std::ios::binary | std::ios::trunc).close();
  fs::resize_file(res.dir() / rel, static_cast<uintmax_t>(kLargerThanMemory));
  ErrorLines errors;
  std::unique_ptr<GameDataCenter> hub;
  ASSERT_NO_THROW(hub = GameDataCenter::new_chapter1());
  ASSERT_NE(hub, nullptr);
  size_t naming = 0;
  for (const std::string& line : errors.lines)
    naming += line.find("chapter1_quests.json") != std::string::npos;
  EXPECT_EQ(naming, 1u);
  SeededRng rng(5);
  for (int i = 0; i < 3; ++i) ASSERT_NO_THROW(hub->dispatch(reliability::random_valid_command(*hub, rng)));
  res.restore(rel);
}

// Wide sections of a loaded save: every load, command and the reads a screen
// makes after it stay linear in the keys (four times the keys take well under eight times as long: a search
// per key would take sixteen, whatever the build or the machine's load), and loading never fills a small file
// into a huge state.
TEST_F(DamagedFilesTest, WideSectionsLoadAndPlayInLinearTimeAndBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr int64_t kDefaultKeys = 16000;  // the growth test holds at any size; sanitizers are slow
#else
  constexpr int64_t kDefaultKeys = 40000;
#endif
  const int64_t keys = reliability::env_count("TOLVASH_WIDE_KEYS", kDefaultKeys);
  auto hub = GameDataCenter::new_chapter1();
  const Value plain = GameSaveCodec::to_save(*hub);
  // The waking story first: a new game's home bar holds the night's rest until it is read.
  const std::vector<Value> commands = {
      Value{{"type", "story.advance"}},
      Value{{"type", "survival.execute_action"}, {"action_id", "daily_water_plan"}},
      Value{{"type", "storage.distribute_ration"}},
      Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}},
  };
  // The slowest step (the load, then each command) of a record, in seconds:
  // the best of three rounds, so a moment of a busy machine does not count.
  auto slowest_step = [&](const Value& record) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
      auto game = GameDataCenter::new_chapter1(GameDataCenter::chapter1_options_from_save(record));
      auto t0 = ThreadCpuClock::now();
      GameSaveCodec::load_save(*game, record);
      auto t1 = ThreadCpuClock::now();
      double slowest = std::chrono::duration<double>(t1 - t0).count();
      Value result;
      for (const Value& command : commands) {
        t0 = ThreadCpuClock::now();
        result = game->dispatch(command);
        t1 = ThreadCpuClock::now();
        slowest = std::max(slowest, std::chrono::duration<double>(t1 - t0).count());
        // What the screen reads after the tap: the home record, then the whole one.
        for (bool home : {true, false}) {
          t0 = ThreadCpuClock::now();
          const bool empty = (home ? game->snapshot_home() : game->snapshot())->empty();
          t1 = ThreadCpuClock::now();
          EXPECT_FALSE(empty);
          slowest = std::max(slowest, std::chrono::duration<double>(t1 - t0).count());
        }
      }
      EXPECT_TRUE(has(result, "day_crossed")) << "the rest settles a day: " << result;
      best = std::min(best, slowest);
    }
    return best;
  };
  using Widen = std::function<void(Value & state, int64_t n)>;
  auto wide_map = [](const char* section, Value value) -> Widen {
    return [section, value](Value& state, int64_t n) {
      Value& map = state[section];
      if (!map.is_object()) map = Value::object();
      for (int64_t i = 0; i < n; ++i) map["junk_" + std::to_string(i)] = value;
    };
  };
  struct Case {
    const char* name;
    Widen widen;
  };
  const std::vector<Case> cases = {
      {"inventory", wide_map("inventory", 1)},
      {"npc_affections", wide_map("npc_affections", 3)},
      {"story_flags", wide_map("story_flags", true)},
      {"unlocks", wide_map("unlocks", true)},
      {"xinhuo_buffs", wide_map("xinhuo_buffs", 1)},
      {"population", wide_map("population", 2)},
      {"economy", wide_map("economy", 1.5)},
      {"threat", wide_map("threat", 5)},
      {"top-level keys",
       [](Value& state, int64_t n) {
         for (int64_t i = 0; i < n; ++i) state["junk_key_" + std::to_string(i)] = i;
       }},
      {"farm plots",
       [](Value& state, int64_t n) {
         Value& plots = state["farm"]["plots"];
         for (int64_t i = 0; i < n; ++i)
           plots.push_back(Value{{"id", 1 + i % 6}, {"crop_id", "sweet_potato"}});
       }},
      {"event log",
       [](Value& state, int64_t n) {
         for (int64_t i = 0; i < n; ++i) state["event_log"].push_back(Value{{"title", "x"}});
       }},
  };
  const size_t plain_size = compact_json(plain).size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value record = plain, quarter = plain;
    c.widen(record["state"], keys);
    c.widen(quarter["state"], keys / 4);
    const size_t input = compact_json(record).size();
    auto game = GameDataCenter::new_chapter1(GameDataCenter::chapter1_options_from_save(record));
    ASSERT_TRUE(get_bool(GameSaveCodec::load_save(*game, record), "success"));
    const size_t loaded = compact_json(game->state()).size();
    EXPECT_LT(loaded, plain_size * 3 + input * 2) << "a small file never fills into a huge state";
    const double seconds = slowest_step(record);
    const double quarter_seconds = slowest_step(quarter);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator (its quarantine of freed blocks) grows with
    // the heap, so its timings say nothing about our code's growth: the
    // release build checks that; this build checks the reads and the memory.
    (void)quarter_seconds;
#else
    EXPECT_LT(seconds, 8.0 * quarter_seconds + 0.02)
        << c.name << ": " << seconds * 1000 << " ms for " << keys << " keys, " << quarter_seconds * 1000
        << " ms for a quarter of them";
#endif
    RecordProperty(std::string("wide_") + c.name, std::to_string(static_cast<int>(seconds * 1000)) + " ms");
  }
}

// A save from before the hired hands had ids of their own is upgraded in time
// that grows with its size: the people named in its texts, the ids moved in
// wide member sections. Found by attack: a text holding " zu" 800k times took
// 8.6 s (each id replaced shifted the rest of the text), a 16 MiB file 489 s.
TEST_F(DamagedFilesTest, AnOldSaveUpgradesInLinearTime) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr int64_t kDefault = 100000;
#else
  constexpr int64_t kDefault = 400000;
#endif
  const int64_t n = reliability::env_count("TOLVASH_WIDE_KEYS", kDefault);
  Value plain = GameSaveCodec::to_save(*GameDataCenter::new_chapter1());
  plain["version"] = static_cast<int64_t>(SaveVersion::SealedRecord);
  using Widen = std::function<void(Value & state, int64_t n)>;
  struct Case {
    const char* name;
    Widen widen;
    std::function<bool(const Value& state, int64_t n)> upgraded;
  };
  const std::vector<Case> cases = {
      {"people named in a long text",
       [](Value& state, int64_t count) {
         std::string text;
         for (int64_t i = 0; i < count; ++i) text += "账 zu";
         state["household_notes"] = text;
       },
       [](const Value& state, int64_t count) {
         const std::string& text = get_string(state, "household_notes");
         return text.size() == static_cast<size_t>(count) * std::string("账 阿祖").size() &&
                text.find("zu") == std::string::npos;
       }},
      {"ids moved in a wide member section",
       [](Value& state, int64_t count) {
         Value& map = state["manor"]["night_raid"]["watch_notes"];
         map = Value::object();
         auto& members = map.get_ref<Value::object_t&>();  // appended: the keys are new
         for (int64_t i = 0; i < count; ++i) members.emplace_back("post_" + std::to_string(i), "doz");
       },
       [](const Value& state, int64_t count) {
         const Value& map = dict_ref(dict_ref(dict_ref(state, "manor"), "night_raid"), "watch_notes");
         return static_cast<int64_t>(map.size()) == count && get_string(map, "post_0") == "lao_dou";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value wide = plain, narrow = plain;
    c.widen(wide["state"], n);
    c.widen(narrow["state"], n / 4);
    auto load_seconds = [&](const Value& record, int64_t count) {
      auto hub = GameDataCenter::new_chapter1();
      const auto t0 = ThreadCpuClock::now();
      const Value loaded = GameSaveCodec::load_save(*hub, record);
      const double seconds = std::chrono::duration<double>(ThreadCpuClock::now() - t0).count();
      EXPECT_TRUE(get_bool(loaded, "success")) << loaded;
      EXPECT_TRUE(c.upgraded(hub->state(), count)) << "upgraded";
      return seconds;
    };
    // The two sizes take turns, so a busy machine slows both alike; each keeps its best round.
    double whole = 1e9, quarter = 1e9;
    for (int round = 0; round < 3; ++round) {
      quarter = std::min(quarter, load_seconds(narrow, n / 4));
      whole = std::min(whole, load_seconds(wide, n));
    }
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(whole, 8.0 * quarter + 0.05)
        << whole * 1000 << " ms for " << n << ", " << quarter * 1000 << " ms for a quarter";
#else
    (void)quarter;
#endif
    RecordProperty(std::string("upgrade_") + c.name, std::to_string(static_cast<int>(whole * 1000)) + " ms");
  }
}

// A save that would not fit its file once loaded never leaves a game whose
// every save fails ("存档过大", and the upgrade paid again at each launch):
// an old save whose people, once named, outgrow the file keeps its texts as
// they were and plays on; one the load itself takes past the cap is kept
// aside as it is, the player told, and the new chapter saves.
TEST_F(DamagedFilesTest, ASaveThatWouldOutgrowItsFileOnLoadNeverFailsEverySave) {
  const int64_t cap = SaveRepository::MAX_SAVE_BYTES;
  Value plain = GameSaveCodec::to_save(*GameDataCenter::new_chapter1());
  plain["state"]["day"] = 6;
  plain["state"]["calendar_clock"]["absolute_day"] = 6;
  struct Row {
    const char* name;
    std::function<Value()> record;
    bool loads;
  };
  const std::vector<Row> rows = {
      {"old texts whose people would outgrow the file",
       [&] {
         Value r = plain;
         r["version"] = static_cast<int64_t>(SaveVersion::SealedRecord);
         std::string text;
         const std::string unit = "记zu，";  // 8 bytes, 12 once named
         while (static_cast<int64_t>(text.size()) < cap * 3 / 4) text += unit;
         r["state"]["household_notes"] = text;
         return r;
       },
       true},
      {"a file the load completes past the cap",
       [&] {
         const int64_t room = cap - 4096;
         Value r = Value{{"version", GameSaveCodec::SAVE_VERSION},
                         {"state", Value{{"day", 6}, {"household_notes", std::string(room, 'x')}}},
                         {"achieved_milestones", Value::array()},
                         {"run_checkpoints", Value::object()}};
         return r;
       },
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    clear_slot();
    const Value record = row.record();
    const Value written = SaveRepository::write_save_file(kSlotPath, record);
    ASSERT_TRUE(get_bool(written, "ok")) << get_string(written, "message");
    const std::string original = *files::read_text(kSlotPath, cap);
    {
      GameSession session;
      GameDataCenter* hub = session.ensure_started();
      const Value& loaded = session.last_load_result();
      EXPECT_EQ(get_bool(loaded, "success"), row.loads) << loaded;
      if (row.loads) {
        EXPECT_EQ(get_string(loaded, "notice"), GameSaveCodec::NOTICE_NAMES_KEPT) << "the player is told";
        EXPECT_EQ(get_int(hub->state(), "day"), 6);
        EXPECT_EQ(get_string(hub->state(), "household_notes"),
                  get_string(record["state"], "household_notes"));
      } else {
        EXPECT_EQ(get_string(loaded, "title"), GameSaveCodec::REFUSED_SIZE_TITLE);
        EXPECT_FALSE(session.load_notice().empty()) << "the player is told";
        ASSERT_EQ(kept_aside("refused"), 1u) << "kept before anything replaces it";
        for (const auto& entry : fs::directory_iterator(slot_dir())) {
          if (entry.path().filename().string().find(".refused-") == std::string::npos) continue;
          EXPECT_TRUE(files::read_text(entry.path().string(), cap) == original) << "kept as it was";
        }
      }
      // Saving goes on, and what is saved reads back.
      ASSERT_TRUE(session.persist_current()) << session.last_save_error();
      hub->dispatch(Value{{"type", "mainline.consume_story"}});
      ASSERT_TRUE(session.persist_current()) << session.last_save_error();
    }
    GameSession reopened;
    reopened.ensure_started();
    EXPECT_TRUE(get_bool(reopened.last_load_result(), "success")) << reopened.last_load_result();
    EXPECT_EQ(reopened.load_notice(), "") << "nothing left to tell";
  }
}

// A loaded log keeps its cap and its newest entries; any other list is cut.
TEST_F(DamagedFilesTest, LoadedListsKeepTheirCaps) {
  Value record = GameSaveCodec::to_save(*GameDataCenter::new_chapter1());
  Value& state = record["state"];
  for (int i = 0; i < 200000; ++i) state["event_log"].push_back(Value{{"n", i}});
  for (int i = 0; i < 5000; ++i) state["read_story_script_ids"].push_back("script_" + std::to_string(i));
  auto hub = GameDataCenter::new_chapter1();
  ASSERT_TRUE(get_bool(GameSaveCodec::load_save(*hub, record), "success"));
  const Value& events = array_ref(hub->state(), "event_log");
  ASSERT_EQ(static_cast<int64_t>(events.size()), StoryLogAppliers::EVENT_LOG_LIMIT);
  EXPECT_EQ(get_int(events.back(), "n"), 199999) << "the newest entries stay";
  EXPECT_LE(array_ref(hub->state(), "read_story_script_ids").size(), GameSaveCodec::MAX_LOADED_LIST_LENGTH);
}

}  // namespace
}  // namespace tv
