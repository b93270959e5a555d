// One number per fact: in each played game (a new game, day 10, past the
// month, and a careless game at its bad ending), every page that shows one of
// the facts a player checks from page to page (the household's water and the clean
// water of it, the food in store in grain terms and by weight, the rice jar's loose
// grain, the xinhuo points, the wall's strength, the ending's name)
// is opened as a player opens it, and what it reads there must be what every
// other page reads.
//
// A disagreement waits in known_faults.tsv beside this file as a row of the
// page "facts": facts, state, viewport, "disagree", "fact: route value | …"; the
// test fails on one without its row and on a row that no longer occurs.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "engine/gfx/TextFinder.h"
#include "engine/gfx/Viewport.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/sweep/SweptApp.h"

namespace tv::ui::test {
namespace {

namespace fs = std::filesystem;

/// Where a page shows a fact: its route (and the button that opens it on the route, if any: its
/// words, or its name where it is a picture),
/// the label beside the value ("" when the value's own text says what it is), and the value's
/// pattern, whose first group is the value.
struct Reading {
  const char* fact;
  const char* route;
  const char* opener;
  const char* label;
  const char* pattern;
};

const std::vector<Reading>& readings() {
  static const std::vector<Reading> list{
      // The water in the jar, muddy water too: the home's figure and its water account.
      {"饮水", "world_hub", "", "", "^饮水\n([0-9]+)升$"},
      {"饮水", "world_hub", "WaterLabel", "水缸存水", "^([0-9]+)升$"},
      // The clean water of it, which the stove cooks with.
      {"净水", "cooking", "", "", "(?:^|　)净水 ([0-9]+)"},
      {"净水", "world_hub", "WaterLabel", "其中干净井水", "^([0-9]+)升$"},
      // The food in store in grain terms, every food counted by what it feeds.
      {"余粮", "cooking", "", "", "^余粮 ([0-9.]+)"},
      {"余粮", "defense_event", "", "粮草储备", "^([0-9.]+)升"},
      {"余粮", "world_hub", "FoodLabel", "家中口粮折算", "^([0-9.]+)斤$"},
      // The loose grain in the rice jar. The store shows no figure of all its food in grain
      // terms: its household card gives this grain beside the other food's weight.
      {"散粮", "farm_field", "", "余粮", "^([0-9.]+)升"},
      {"散粮", "inventory", "", "家中口粮", "^([0-9.]+)升"},
      {"散粮", "world_hub", "FoodLabel", "其中米缸散粮", "^([0-9.]+)斤$"},
      // All the food in store, in 斤.
      {"粮食", "world_hub", "", "", "^粮食\n([0-9]+)斤$"},
      {"粮食", "inventory", "", "家中口粮", "\\+([0-9]+)斤食物"},
      {"粮食", "farm_field", "", "余粮", "^([0-9]+)斤"},
      // The xinhuo points: the hub's badge (a drawn flame beside its count) and the library it opens.
      {"薪火点", "world_hub", "", "", "^([0-9]+)点$"},
      {"薪火点", "world_hub", "Hotspot_xinhuo", "", "^当前薪火：([0-9]+)$"},
      // The wall: its strength now, on the build page and in the night's defence.
      {"城墙", "village_build", "", "城墙耐久", "^([0-9]+)$"},
      {"城墙", "defense_event", "", "庄园耐久", "^([0-9]+)%$"},
      // The ending's name: the ending page's title (under its rewind seal) and its entry in the
      // collection (after the entry's seal).
      {"结局", "chapter_ending", "", "回梦重落", "^(.+)$"},
      {"结局", "chapter_ending", "", "结局图鉴", "^(.+)$"},
  };
  return list;
}

struct PlayedState {
  const char* name;
  int64_t day;
};
constexpr PlayedState kStates[] = {{"new_game", 1}, {"day10", 10}, {"day31", 31}, {"famine", 0}};
constexpr const char* kViewport = "1080x1920";

/// The facts each state's pages show more than once today: a reading that finds nothing there
/// any more (a label renamed) would agree with everything, so it fails instead.
const std::map<std::string, std::vector<std::string>>& shown_twice() {
  static const std::map<std::string, std::vector<std::string>> facts{
      {"new_game", {"余粮", "散粮", "饮水"}},
      {"day10", {"余粮", "净水", "粮食", "薪火点", "饮水"}},
      {"day31", {"余粮", "散粮", "城墙"}},
      {"famine", {"结局"}},
  };
  return facts;
}

std::string table_path() {
  return (fs::path(TOLVASH_TEST_DATA_DIR).parent_path() / "ui" / "sweep" / "known_faults.tsv").string();
}

/// The table's rows of the page "facts" for one state: "kind<TAB>text".
std::set<std::string> known_rows(const std::string& state) {
  std::set<std::string> rows;
  std::ifstream in(table_path());
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream cut(line);
    for (std::string cell; std::getline(cut, cell, '\t');) cells.push_back(cell);
    if (cells.size() >= 5 && cells[0] == "facts" && cells[1] == state && cells[2] == kViewport)
      rows.insert(cells[3] + "\t" + cells[4]);
  }
  return rows;
}

/// What `reading` finds among the texts a player sees now, or "".
std::string read(const Reading& reading, const std::vector<std::string>& texts) {
  const std::regex pattern(reading.pattern);
  for (size_t i = 0; i < texts.size(); ++i) {
    if (*reading.label != '\0' && trim(texts[i]) != reading.label) continue;
    // With a label, the value is the next text that fits; without one, the text itself.
    const size_t from = *reading.label != '\0' ? i + 1 : i;
    for (size_t j = from; j < texts.size() && j <= from + 2; ++j) {
      std::smatch m;
      // A lone character beside a label is its seal, not its value.
      if (text_length(texts[j]) > 1 && std::regex_search(texts[j], m, pattern) && m.size() > 1)
        return m[1].str();
      if (*reading.label == '\0') break;
    }
  }
  return "";
}

bool same_value(const std::string& a, const std::string& b) {
  char* ea = nullptr;
  char* eb = nullptr;
  const double x = std::strtod(a.c_str(), &ea), y = std::strtod(b.c_str(), &eb);
  if (ea != a.c_str() && *ea == '\0' && eb != b.c_str() && *eb == '\0') return std::abs(x - y) < 0.05;
  return a == b;
}

/// Taps the button that opens a page: a picture by its name, else the words a player sees.
bool tap_opener(ScreenHarness& h, const char* opener) {
  if (const auto* picture = dynamic_cast<const gfx::Control*>(h.viewport().find_child(opener, true)))
    return h.is_seen(picture) && h.tap(picture);
  return h.tap_text(opener);
}

class FactAgreementTest : public ::testing::TestWithParam<PlayedState> {};

TEST_P(FactAgreementTest, EveryPageThatShowsAFactReadsTheSameValue) {
  const PlayedState state = GetParam();
  ScreenHarness h(ScreenHarness::PORTRAIT);
  TV_REQUIRE_SCREEN(h);
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  RouteScreens::register_all();
  SweptApp app(h, played_moment(state.name, state.day), false);

  // fact -> "route value" of each page that shows it.
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> shown;
  for (const Reading& reading : readings()) {
    if (!app.arrive(reading.route)) continue;
    if (*reading.opener != '\0' && !tap_opener(h, reading.opener)) continue;
    app.settle();
    const std::string value = read(reading, gfx::TextFinder::visible_texts(&h.viewport()));
    if (value.empty()) continue;
    const std::string where =
        std::string(reading.route) + (*reading.opener != '\0' ? ">" : "") + reading.opener;
    shown[reading.fact].emplace_back(where, value);
  }
  std::set<std::string> found;
  for (const auto& [fact, pages] : shown) {
    bool agree = true;
    for (const auto& [where, value] : pages) agree = agree && same_value(value, pages.front().second);
    if (agree) continue;
    std::string row = "disagree\t" + fact + ":";
    for (const auto& [where, value] : pages) row += (row.back() == ':' ? " " : " | ") + where + " " + value;
    found.insert(row);
  }
  for (const std::string& fact : shown_twice().at(state.name))
    EXPECT_GE(shown[fact].size(), 2u) << fact << " is read on fewer than two pages: mend its readings";
  const std::set<std::string> known = known_rows(state.name);
  std::vector<std::string> fresh, gone;
  std::set_difference(found.begin(), found.end(), known.begin(), known.end(), std::back_inserter(fresh));
  std::set_difference(known.begin(), known.end(), found.begin(), found.end(), std::back_inserter(gone));
  auto as_rows = [&](const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& row : rows)
      out += std::string("  facts\t") + state.name + "\t" + kViewport + "\t" + row + "\n";
    return out;
  };
  EXPECT_TRUE(fresh.empty()) << "pages that disagree, not in " << table_path() << ":\n" << as_rows(fresh);
  EXPECT_TRUE(gone.empty()) << "rows of " << table_path() << " that no longer occur: delete them\n"
                            << as_rows(gone);
  // What each state shows, for whoever reads the log.
  for (const auto& [fact, pages] : shown)
    for (const auto& [where, value] : pages)
      std::printf("[facts] %s %s: %s %s\n", state.name, fact.c_str(), where.c_str(), value.c_str());
}

INSTANTIATE_TEST_SUITE_P(Played, FactAgreementTest, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<PlayedState>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tv::ui::test
