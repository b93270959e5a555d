// The sweep: every route of the route table, and the popups a page opens from
// its main buttons, in three played games (a new game, day 10, past the month,
// each reached by real commands and opened as a player opens the save), on the
// three phones the pages are laid out for (1080 x 1920, 1080 x 2400, 720 x
// 1280: the page's own size, not a 1080 page shrunk), with the desktop
// platform mounted and the first-session guide and the screen intros on, as a
// new player has them. Each page is looked at when it opens (the guide's card,
// the intro's card and its first pointing step, as they come) and once they are
// put away; each picture is checked for what a player should never meet
// (SweepChecks.h), and each page, left alone, for frames asked for what nobody
// sees move.
//
// The faults found today are listed in known_faults.tsv beside this file, one
// row per fault: page, state, viewport, kind, text; a page is a route, a route
// with the moment ("farm_field@guide", "@unlock", "@library", "@intro", "@coach") or route>opener for
// the popup a button opens. The test fails on a fault that has no row, and on a
// row whose fault no longer occurs: a page's owner deletes the rows of what was
// mended, and the table only shrinks. Each run writes what it found to
// <build>/screens/sweep/faults_*.tsv.
//
// One case is one state on one phone and a share of the routes (or the
// popups), so that none runs long under the sanitizers. The pictures go to
// <build>/screens/sweep/, and all the routes' bare pictures onto one contact
// sheet, <build>/screens/sweep_contact_sheet.png (docs/screens.png is a copy).
// The frames put nothing on the window; only the pictures are drawn.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "engine/gfx/App.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/TextFinder.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/Viewport.h"
#include "services/session/GameSession.h"
#include "support/PlayedGame.h"
#include "ui/components/system_popup/SystemScanPopup.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/guide/GuideDirector.h"
#include "ui/guide/GuideOverlay.h"
#include "ui/guide/SystemGuideCoach.h"
#include "ui/guide/SystemGuideManager.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/AppServices.h"
#include "ui/routing/RouteTable.h"
#include "ui/sweep/SweepChecks.h"
#include "ui/sweep/SweptApp.h"

namespace tv::ui::test {
namespace {

namespace fs = std::filesystem;

struct PlayedState {
  const char* name;
  int64_t day;
};
constexpr PlayedState kStates[] = {{"new_game", 1}, {"day10", 10}, {"day31", 31}};

struct Phone {
  const char* name;
  gfx::Size2i size;
};
constexpr Phone kPhones[] = {{"1080x1920", ScreenHarness::PORTRAIT},
                             {"1080x2400", ScreenHarness::PHONE_LONG},
                             {"720x1280", ScreenHarness::PHONE_SMALL}};

/// The routes come in this many shares, one case each; the popups in kPopupParts.
constexpr int kRouteParts = 3;
constexpr int kPopupParts = 2;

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

/// The rows of the fault table for one state and phone: "page<TAB>kind<TAB>text".
std::set<std::string> known_rows(const std::string& state, const std::string& phone) {
  std::set<std::string> rows;
  std::ifstream in(table_path());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream cut(line);
    for (std::string cell; std::getline(cut, cell, '\t');) cells.push_back(cell);
    if (cells.size() < 5 || cells[1] != state || cells[2] != phone) continue;
    std::string rest = cells[4];
    for (size_t i = 5; i < cells.size(); ++i) rest += "\t" + cells[i];
    rows.insert(cells[0] + "\t" + cells[3] + "\t" + rest);
  }
  return rows;
}

/// The page a fault row names: the route and, before the cards are put away, the moment.
std::string page_of(const std::string& route, const std::string& moment) {
  return moment.empty() ? route : route + "@" + moment;
}

// Every bare picture of every route found in the sweep's folder: a row a
// route, a column a state and phone.
void write_contact_sheet() {
  constexpr int kW = 144, kH = 256, kGap = 6;
  const std::vector<std::string> routes = RouteTable::route_names();
  const int cols = int(std::size(kStates) * std::size(kPhones));
  gfx::Image sheet(cols * (kW + kGap) + kGap, int(routes.size()) * (kH + kGap) + kGap);
  sheet.fill({26, 20, 15, 255});
  for (size_t r = 0; r < routes.size(); ++r) {
    int col = 0;
    for (const PlayedState& s : kStates)
      for (const Phone& phone : kPhones) {
        const std::string path = sweep_dir() + "/" + s.name + "_" + phone.name + "_" + routes[r] + ".png";
        if (auto picture = gfx::Image::load(path)) {
          // Each picture keeps its shape inside its cell: a long phone's is narrower.
          const float k = std::min(float(kW) / float(picture->width()), float(kH) / float(picture->height()));
          const int w = std::max(1, int(float(picture->width()) * k)),
                    h = std::max(1, int(float(picture->height()) * k));
          sheet.blit(picture->resized(w, h), kGap + col * (kW + kGap) + (kW - w) / 2,
                     kGap + int(r) * (kH + kGap));
        }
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
  Phone phone;
  /// 0 .. kRouteParts-1: a share of the routes; kRouteParts and on: a share of the popups.
  int part;
  bool popups() const { return part >= kRouteParts; }
  std::string name() const {
    return std::string(state.name) + "_" + phone.name + "_" +
           (popups() ? "popups" + std::to_string(part - kRouteParts + 1)
                     : "pages" + std::to_string(part + 1));
  }
};

// Names a case in test listings ("day10 on 720x1280, pages 2"), not by its bytes.
void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name(); }

/// The share `part` of `n` items, of `parts` shares.
bool in_share(size_t index, size_t n, int part, int parts) {
  const size_t from = n * size_t(part) / size_t(parts), to = n * size_t(part + 1) / size_t(parts);
  return index >= from && index < to;
}

class ScreenSweepTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(ScreenSweepTest, EveryPageReadsAsAPlayerShouldMeetIt) {
  const SweepCase c = GetParam();
  ScreenHarness h(c.phone.size);
  TV_REQUIRE_SCREEN(h);
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  RouteScreens::register_all();
  const play::PlayedMoment& moment = played_moment(c.state.name, c.state.day);
  ASSERT_GE(moment.day, c.state.day) << "the played game ended early";
  fs::create_directories(sweep_dir());
  const std::string tag = std::string(c.state.name) + "_" + c.phone.name;

  SweptApp app(h, moment);
  std::set<std::string> found;  // "page<TAB>kind<TAB>text"
  // What a picture shows wrong: its texts, boxes and panels, its strokes and
  // colours, and, for a page left to rest, the frames it still asks for.
  auto check = [&](const std::string& picture_name, bool rested) {
    std::vector<std::string> faults = sweep::screen_faults(h.viewport());
    const std::vector<gfx::SeenText> seen = gfx::TextFinder::seen_texts(&h.viewport());
    for (std::string& f : sweep::stroke_faults(h.app().build_draw_list(1.f), seen))
      faults.push_back(std::move(f));
    const std::string path = h.screenshot("sweep/" + picture_name);
    // What a player reads on it, as `tolvash --texts` writes it.
    std::ofstream(sweep_dir() + "/" + picture_name + ".jsonl") << gfx::TextFinder::json_lines(seen);
    if (auto picture = gfx::Image::load(path)) {
      for (std::string& f : sweep::picture_faults(*picture, !seen.empty())) faults.push_back(std::move(f));
      for (std::string& f : sweep::empty_page_faults(h.viewport(), *picture)) faults.push_back(std::move(f));
      for (std::string& f : sweep::contrast_faults(seen, *picture)) faults.push_back(std::move(f));
    } else {
      faults.push_back("blank\tno picture");
    }
    if (rested) {
      // Left alone for twenty seconds, the page lets the loop sleep.
      h.frames(40, 0.5);
      for (std::string& f : sweep::busy_faults(h.app(), h.tree())) faults.push_back(std::move(f));
    }
    return std::set<std::string>(faults.begin(), faults.end());
  };
  // Each card that comes up on arrival, then the page once they are put away. What a card's
  // picture shows that the bare page shows too is the page's fault, named once, on the page.
  auto sweep_page = [&](const std::string& route) {
    if (!app.arrive(route)) {
      found.insert(route + "\tunopened\t" + app.router()->current_screen_name());
      return;
    }
    std::vector<std::pair<std::string, std::set<std::string>>> moments;
    std::set<std::string> pictured;
    for (int i = 0; i < 8; ++i) {
      const std::string card = app.card_up();
      if (card.empty()) break;
      app.let_card_in();
      if (pictured.insert(card).second)
        moments.emplace_back(card, check(tag + "_" + route + "_" + card, false));
      if (!app.put_away()) {
        found.insert(page_of(route, card) + "\tstuck\tits card cannot be put away");
        break;
      }
    }
    const std::set<std::string> bare = check(tag + "_" + route, true);
    for (const std::string& f : bare) found.insert(route + "\t" + f);
    for (const auto& [card, faults] : moments)
      for (const std::string& f : faults)
        if (!bare.count(f)) found.insert(page_of(route, card) + "\t" + f);
  };
  if (!c.popups()) {
    const std::vector<std::string> routes = RouteTable::route_names();
    for (size_t i = 0; i < routes.size(); ++i)
      if (in_share(i, routes.size(), c.part, kRouteParts)) sweep_page(routes[i]);
  } else {
    std::map<std::string, std::set<std::string>> page_faults;
    for (size_t i = 0; i < popups().size(); ++i) {
      const Popup& popup = popups()[i];
      if (!in_share(i, popups().size(), c.part - kRouteParts, kPopupParts)) continue;
      if (!popup.states.empty() &&
          std::find(popup.states.begin(), popup.states.end(), c.state.name) == popup.states.end())
        continue;
      if (!app.arrive(popup.route)) continue;
      // The page as it stands once its cards are put away, then what the button opens on it.
      app.put_all_away();
      if (!page_faults.count(popup.route))
        page_faults[popup.route] = check(tag + "_" + popup.route + "_under", false);
      const std::string page = std::string(popup.route) + ">" + popup.opener;
      // A button a list or the map has scrolled away is first dragged into view, as a player
      // would; one cut, shortened to "…" or pushed off a narrow phone is the page's fault, a row.
      if (!h.reveal_text(popup.opener, popup.contains) || !h.tap_text(popup.opener, popup.contains)) {
        found.insert(page + "\tlost\tits button is not in view");
        continue;
      }
      app.settle();
      // A popup's picture names what the page under it did not already show.
      for (const std::string& f : check(tag + "_" + popup.route + "_popup_" + std::to_string(i), true))
        if (!page_faults[popup.route].count(f)) found.insert(page + "\t" + f);
    }
  }

  {
    std::ofstream out(sweep_dir() + "/faults_" + c.name() + ".tsv");
    for (const std::string& row : found) {
      const size_t tab = row.find('\t');
      out << row.substr(0, tab) << "\t" << c.state.name << "\t" << c.phone.name << row.substr(tab) << "\n";
    }
  }
  if (!c.popups()) write_contact_sheet();

  ASSERT_TRUE(fs::exists(table_path())) << "no fault table at " << table_path();
  // This case's share of the table: the rows of its own pages.
  std::set<std::string> known;
  for (const std::string& row : known_rows(c.state.name, c.phone.name)) {
    const std::string page = row.substr(0, row.find('\t'));
    const size_t cut = page.find_first_of("@>");
    const std::string route = page.substr(0, cut);
    const bool popup_row = cut != std::string::npos && page[cut] == '>';
    if (popup_row != c.popups()) continue;
    bool mine = false;
    if (popup_row) {
      for (size_t i = 0; i < popups().size() && !mine; ++i)
        mine = in_share(i, popups().size(), c.part - kRouteParts, kPopupParts) &&
               page == std::string(popups()[i].route) + ">" + popups()[i].opener;
    } else {
      const std::vector<std::string> routes = RouteTable::route_names();
      for (size_t i = 0; i < routes.size() && !mine; ++i)
        mine = in_share(i, routes.size(), c.part, kRouteParts) && routes[i] == route;
    }
    if (mine) known.insert(row);
  }
  std::vector<std::string> fresh, gone;
  std::set_difference(found.begin(), found.end(), known.begin(), known.end(), std::back_inserter(fresh));
  std::set_difference(known.begin(), known.end(), found.begin(), found.end(), std::back_inserter(gone));
  auto as_rows = [&](const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& row : rows) {
      const size_t tab = row.find('\t');
      out += "  " + row.substr(0, tab) + "\t" + c.state.name + "\t" + c.phone.name + row.substr(tab) + "\n";
    }
    return out;
  };
  EXPECT_TRUE(fresh.empty()) << fresh.size() << " fault(s) not in " << table_path()
                             << " (mend the page, or add the row while it waits):\n"
                             << as_rows(fresh);
  EXPECT_TRUE(gone.empty()) << gone.size() << " row(s) of " << table_path()
                            << " no longer occur: delete them\n"
                            << as_rows(gone);
}

std::vector<SweepCase> cases() {
  std::vector<SweepCase> out;
  for (const PlayedState& s : kStates)
    for (const Phone& phone : kPhones)
      for (int part = 0; part < kRouteParts + kPopupParts; ++part) out.push_back({s, phone, part});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Played, ScreenSweepTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<SweepCase>& info) { return info.param.name(); });

}  // namespace
}  // namespace tv::ui::test
