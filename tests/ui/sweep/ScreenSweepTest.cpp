// The sweep: every route of the route table, and the popups a page opens from
// its main buttons, in three played games (a new game, day 10, past the month,
// each reached by real commands), at the 1080 design width and 720 wide. Each
// picture is checked for what a player should never meet (SweepChecks.h),
// and each page, left alone, for frames asked for what nobody sees move.
//
// The faults found today are listed in known_faults.tsv beside this file, one
// row per fault: route (or route>opener), state, width, kind, text. The test
// fails on a fault that has no row, and on a row whose fault no longer occurs:
// a page's owner deletes the rows of what was mended, and the table only
// shrinks. Each run writes what it found to <build>/screens/sweep/faults_*.tsv.
//
// The pictures go to <build>/screens/sweep/, and all the routes' pictures onto
// one contact sheet, <build>/screens/sweep_contact_sheet.png (docs/screens.png
// is a copy). The frames put nothing on the window; only the pictures are drawn.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/TextFinder.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/Viewport.h"
#include "support/PlayedGame.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSession.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/RouteScreens.h"
#include "ui/routing/RouteTable.h"
#include "ui/sweep/SweepChecks.h"

namespace tv::ui::test {
namespace {

namespace fs = std::filesystem;

struct PlayedState {
  const char* name;
  int64_t day;
};
constexpr PlayedState kStates[] = {{"new_game", 1}, {"day10", 10}, {"day31", 31}};
constexpr int kWidths[] = {1080, 720};

/// A popup a page opens from one of its main buttons: the route, and the text
/// on the button (the whole text, or a part of it with `contains`).
struct Popup {
  const char* route;
  const char* opener;
  bool contains = false;
  /// The played states whose page shows the button (empty: all three).
  std::vector<std::string> states = {};
};
const std::vector<Popup>& popups() {
  static const std::vector<Popup> list{
      {"main_menu", "开始游戏"},
      {"main_menu", "设置"},
      // Past the month the hub opens on the month's story first.
      {"world_hub", "家人近况", false, {"new_game", "day10"}},
      {"world_hub", "今日劳作", false, {"new_game", "day10"}},
      {"world_hub", "歇息一下", false, {"new_game", "day10"}},
      {"world_hub", "米缸", true, {"new_game", "day10"}},
      // The fire seed's shortcut by the words under its drawn kindling: asleep at first, its points later.
      {"world_hub", "未醒", false, {"new_game"}},
      {"world_hub", "6点", false, {"day10"}},
      {"story_cinematic", "史"},
      {"farm_field", "查看详情"},
      {"inventory", "晾晒食材"},
      {"inventory", "制作干粮", false, {"day10"}},
      {"general_store", "确认购买", true},
      {"grain_market", "买入粟米粮契", true},
      {"trade_orders", "接下订单", true},
      {"pawn_shop", "典当", false, {"new_game", "day10"}},
      {"role_book", "人物志"},
      {"squad_formation", "阵法说明", true},
      {"village_build", "落槌开工", true},
      {"tech_tree", "选种"},
      {"household_ledger", "+"},
      {"defense_event", "点击选择守夜人"},
      {"defense_event", "点击选择工事"},
      {"venture_detail", "查看支线"},
      {"wasteland_map", "荒野驿站"},
      {"workshop", "分配工匠"},
  };
  return list;
}

std::string sweep_dir() { return std::string(TOLVASH_BINARY_DIR) + "/screens/sweep"; }

// Beside this file in the source tree.
std::string table_path() {
  return (fs::path(TOLVASH_TEST_DATA_DIR).parent_path() / "ui" / "sweep" / "known_faults.tsv").string();
}

/// The rows of the fault table for one state and width: "page<TAB>kind<TAB>text".
std::set<std::string> known_rows(const std::string& state, int width) {
  std::set<std::string> rows;
  std::ifstream in(table_path());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream cut(line);
    for (std::string cell; std::getline(cut, cell, '\t');) cells.push_back(cell);
    if (cells.size() < 5 || cells[1] != state || cells[2] != std::to_string(width)) continue;
    std::string rest = cells[4];
    for (size_t i = 5; i < cells.size(); ++i) rest += "\t" + cells[i];
    rows.insert(cells[0] + "\t" + cells[3] + "\t" + rest);
  }
  return rows;
}

/// The whole app over the harness's window, its game put back to one played
/// moment before every page.
class SweptApp {
 public:
  SweptApp(ScreenHarness& h, const play::PlayedMoment& moment) : h_(h), moment_(moment) {
    h_.app().set_presenting(false);
    h_.install_services();
    session_ = h_.tree().root()->add_child(std::make_unique<GameSession>());
    // The played game's own options: its weather seed shapes the forecasts.
    hub_ = session_->reset_chapter1(play::play_options());
    // Any command a page sends changes the game: the next page gets the played moment back.
    watch_ = hub_->command_dispatched.connect([this](const Value&, const Value&) { dirty_ = true; });
    boot();
  }
  ~SweptApp() { hub_->command_dispatched.disconnect(watch_); }
  SweptApp(const SweptApp&) = delete;
  SweptApp& operator=(const SweptApp&) = delete;

  /// The router anew (screens, cache and popups gone), the session kept.
  void boot() {
    gfx::Tween::kill_all();
    for (Node* child : h_.viewport().get_children()) h_.viewport().remove_child(child);
    h_.tree().deferred_queue().clear();
    router_ = h_.mount(std::make_unique<AppRouter>());
    h_.frames(3);
    dirty_ = true;
  }

  /// Opens a route as `tolvash --route` does and lets it settle; false when it did not open.
  bool open(const std::string& route) {
    if (dirty_) {
      play::restore(*hub_, moment_);
      hub_->state_changed.emit();
      dirty_ = false;
      h_.frames(2);
    }
    if (route != router_->current_screen_name()) {
      const Value params = RouteTable::legacy_world_hub_layer(route).empty()
                               ? Value::object()
                               : Value{{"_world_hub_passthrough", true}};
      router_->navigate_to(route, params);
    }
    for (int i = 0; i < 30 && (router_->navigation_in_progress() || router_->current_screen_name() != route);
         ++i)
      h_.frame(0.1);
    const bool reached = router_->current_screen_name() == route;
    // A page may move on by itself (a film that has nothing to play): the picture is what it leads to.
    settle();
    return reached;
  }
  /// One second of play in ten frames: cards faded in, reveals done.
  void settle() { h_.frames(10, 0.1); }

  AppRouter* router() const { return router_; }

 private:
  ScreenHarness& h_;
  const play::PlayedMoment& moment_;
  GameSession* session_ = nullptr;
  AppRouter* router_ = nullptr;
  GameDataCenter* hub_ = nullptr;
  ConnectionId watch_ = 0;
  bool dirty_ = true;
};

const play::PlayedMoment& played(const PlayedState& state) {
  static std::map<std::string, play::PlayedMoment> cache;
  auto it = cache.find(state.name);
  if (it != cache.end()) return it->second;
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(play::play_options());
  auto moments = play::play_moments(*hub, {{state.name, state.day}});
  return cache.emplace(state.name, std::move(moments.front())).first->second;
}

// Every picture of every route found in the sweep's folder: a row a route,
// a column a state and width.
void write_contact_sheet() {
  constexpr int kW = 144, kH = 256, kGap = 6;
  const std::vector<std::string> routes = RouteTable::route_names();
  const int cols = int(std::size(kStates) * std::size(kWidths));
  gfx::Image sheet(cols * (kW + kGap) + kGap, int(routes.size()) * (kH + kGap) + kGap);
  sheet.fill({26, 20, 15, 255});
  for (size_t r = 0; r < routes.size(); ++r) {
    int col = 0;
    for (const PlayedState& s : kStates)
      for (int width : kWidths) {
        const std::string path =
            sweep_dir() + "/" + s.name + "_" + std::to_string(width) + "_" + routes[r] + ".png";
        if (auto picture = gfx::Image::load(path))
          sheet.blit(picture->resized(kW, kH), kGap + col * (kW + kGap), kGap + int(r) * (kH + kGap));
        ++col;
      }
  }
  // The cases run side by side: each writes a sheet of what is there so far, whole, then renames it.
  const std::string path = std::string(TOLVASH_BINARY_DIR) + "/screens/sweep_contact_sheet.png";
  const std::string part = path + "." + std::to_string(::getpid()) + ".part";
  if (sheet.save_png(part)) {
    std::error_code ec;
    fs::rename(part, path, ec);
  }
}

struct SweepCase {
  PlayedState state;
  int width;
};

// Names a case in test listings ("day10 at 720"), not by its bytes.
void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.state.name << " at " << c.width; }

class ScreenSweepTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(ScreenSweepTest, EveryPageReadsAsAPlayerShouldMeetIt) {
  const SweepCase c = GetParam();
  ScreenHarness h(c.width == 1080 ? ScreenHarness::PORTRAIT : ScreenHarness::PHONE_SMALL);
  TV_REQUIRE_SCREEN(h);
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  RouteScreens::register_all();
  const play::PlayedMoment& moment = played(c.state);
  ASSERT_GE(moment.day, c.state.day) << "the played game ended early";
  fs::create_directories(sweep_dir());
  const std::string tag = std::string(c.state.name) + "_" + std::to_string(c.width);

  SweptApp app(h, moment);
  std::set<std::string> found;  // "page<TAB>kind<TAB>text"
  std::map<std::string, std::set<std::string>> page_faults;
  auto check = [&](const std::string& picture_name) {
    std::vector<std::string> faults = sweep::screen_faults(h.viewport());
    const bool has_text = !gfx::TextFinder::seen_texts(&h.viewport()).empty();
    const std::string path = h.screenshot("sweep/" + picture_name);
    // What a player reads on it, as `tolvash --texts` writes it.
    std::ofstream(sweep_dir() + "/" + picture_name + ".jsonl")
        << gfx::TextFinder::json_lines(gfx::TextFinder::seen_texts(&h.viewport()));
    if (auto picture = gfx::Image::load(path)) {
      for (std::string& f : sweep::picture_faults(*picture, has_text)) faults.push_back(std::move(f));
    } else {
      faults.push_back("blank\tno picture");
    }
    // Left alone for twenty seconds, the page lets the loop sleep.
    h.frames(40, 0.5);
    for (std::string& f : sweep::busy_faults(h.app(), h.tree())) faults.push_back(std::move(f));
    return faults;
  };
  for (const std::string& route : RouteTable::route_names()) {
    if (!app.open(route)) {
      found.insert(route + "\tunopened\t" + app.router()->current_screen_name());
      continue;
    }
    for (const std::string& f : check(tag + "_" + route)) {
      found.insert(route + "\t" + f);
      page_faults[route].insert(f);
    }
  }
  std::vector<std::string> lost;  // popups whose button is not on their page
  for (const Popup& popup : popups()) {
    if (!popup.states.empty() &&
        std::find(popup.states.begin(), popup.states.end(), c.state.name) == popup.states.end())
      continue;
    app.boot();
    if (!app.open(popup.route)) continue;
    const std::string page = std::string(popup.route) + ">" + popup.opener;
    if (!h.tap_text(popup.opener, popup.contains)) {
      lost.push_back(page);
      continue;
    }
    app.settle();
    // A popup's picture names what the page under it did not already show.
    for (const std::string& f :
         check(tag + "_" + popup.route + "_popup_" + std::to_string(&popup - popups().data())))
      if (!page_faults[popup.route].count(f)) found.insert(page + "\t" + f);
  }

  {
    std::ofstream out(sweep_dir() + "/faults_" + tag + ".tsv");
    for (const std::string& row : found) {
      const size_t tab = row.find('\t');
      out << row.substr(0, tab) << "\t" << c.state.name << "\t" << c.width << row.substr(tab) << "\n";
    }
  }
  write_contact_sheet();

  ASSERT_TRUE(fs::exists(table_path())) << "no fault table at " << table_path();
  const std::set<std::string> known = known_rows(c.state.name, c.width);
  std::vector<std::string> fresh, gone;
  std::set_difference(found.begin(), found.end(), known.begin(), known.end(), std::back_inserter(fresh));
  std::set_difference(known.begin(), known.end(), found.begin(), found.end(), std::back_inserter(gone));
  auto as_rows = [&](const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& row : rows) {
      const size_t tab = row.find('\t');
      out += "  " + row.substr(0, tab) + "\t" + c.state.name + "\t" + std::to_string(c.width) +
             row.substr(tab) + "\n";
    }
    return out;
  };
  EXPECT_TRUE(fresh.empty()) << fresh.size() << " fault(s) not in " << table_path()
                             << " (mend the page, or add the row while it waits):\n"
                             << as_rows(fresh);
  EXPECT_TRUE(lost.empty()) << "the sweep's popups whose button is not on the page (mend the popup list "
                               "above, or the page): "
                            << ::testing::PrintToString(lost);
  EXPECT_TRUE(gone.empty()) << gone.size() << " row(s) of " << table_path()
                            << " no longer occur: delete them\n"
                            << as_rows(gone);
}

std::vector<SweepCase> cases() {
  std::vector<SweepCase> out;
  for (const PlayedState& s : kStates)
    for (int w : kWidths) out.push_back({s, w});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Played, ScreenSweepTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<SweepCase>& info) {
                           return std::string(info.param.state.name) + "_" + std::to_string(info.param.width);
                         });

}  // namespace
}  // namespace tv::ui::test
