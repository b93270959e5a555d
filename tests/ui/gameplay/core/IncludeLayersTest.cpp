// The layers of the core, read from the sources' own #include lines: an
// include never points up. From the bottom: engine/core, the core's protocol
// (module protocol, command table, kit, result schema, roll buffer, shared
// resolvers and names, clock helpers, release policy, the modules' interface
// headers), the modules, the hub (which knows the modules through the
// protocol only), the composition root, then the session, the runner, the
// services and the screens. Above the core, the view models and the screens
// know the game through the snapshot and the protocol, never a module class.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tv {
namespace {

namespace fs = std::filesystem;

enum Layer { ENGINE = 0, PROTOCOL = 1, MODULE = 2, HUB = 3, COMPOSITION = 4, OUTER = 5 };

const char* layer_name(int layer) {
  static const char* const names[] = {"engine", "protocol", "module", "hub", "composition root", "outer"};
  return names[layer];
}

bool starts(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

std::string stem(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  return name.substr(0, name.find('.'));
}

// Paths are as the sources include them ("ui/gameplay/core/GameModule.h",
// "engine/core/Value.h"); the first matching row decides.
int layer_of(const std::string& path) {
  struct Row {
    const char* prefix;
    int layer;
  };
  if (starts(path, "engine/")) return ENGINE;
  if (starts(path, "ui/gameplay/core/")) {
    const std::string name = stem(path);
    static const char* const protocol[] = {"GameModule",   "CommandTable", "TableModule",      "ModuleKit",
                                           "ResultSchema", "RollBuffer",   "PlayerFacingNames"};
    for (const char* p : protocol) {
      if (name == p) return PROTOCOL;
    }
    if (name.size() > 8 && name.compare(name.size() - 8, 8, "Resolver") == 0) return PROTOCOL;
    if (name == "Chapter1Composition") return COMPOSITION;
    return HUB;
  }
  const Row rows[] = {{"ui/gameplay/time/", PROTOCOL}, {"ui/gameplay/liveops/", PROTOCOL}};
  for (const Row& row : rows) {
    if (starts(path, row.prefix)) return row.layer;
  }
  if (starts(path, "ui/gameplay/")) {
    // A module's interface header (I<Class>.h) is the protocol's side of it.
    const std::string name = stem(path);
    if (name.size() > 1 && name[0] == 'I' && std::isupper(static_cast<unsigned char>(name[1])))
      return PROTOCOL;
    return MODULE;
  }
  return OUTER;
}

struct Include {
  std::string from;  // as included, relative to src/ or the repository root
  std::string to;
  int line;
  bool quoted;  // "..." (the project's own) rather than <...>
};

std::vector<Include> project_includes(const fs::path& root) {
  std::vector<Include> out;
  const std::regex include_line(R"(^\s*#\s*include\s+(["<])([^">]+)[">])");
  for (const char* top : {"src", "engine", "tools"}) {
    const fs::path base = root / top;
    if (!fs::exists(base)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      // Files under src/ are included without the "src/" part.
      std::string from = fs::relative(entry.path(), std::string(top) == "src" ? base : root).generic_string();
      std::ifstream in(entry.path());
      std::string text;
      int number = 0;
      while (std::getline(in, text)) {
        ++number;
        std::smatch m;
        if (std::regex_search(text, m, include_line))
          out.push_back({from, m[2].str(), number, m[1].str() == "\""});
      }
    }
  }
  return out;
}

TEST(IncludeLayersTest, NoIncludePointsUp) {
  const fs::path root = fs::path(TOLVASH_TEST_RES_DIR).parent_path();
  const std::vector<Include> includes = project_includes(root);
  ASSERT_GT(includes.size(), 500u);
  size_t core_files = 0;
  for (const Include& inc : includes) {
    if (!inc.quoted || (!starts(inc.from, "ui/gameplay/") && !starts(inc.from, "engine/"))) continue;
    ++core_files;
    const int from = layer_of(inc.from);
    const int to = layer_of(inc.to);
    EXPECT_LE(to, from) << inc.from << ":" << inc.line << " (" << layer_name(from) << ") includes " << inc.to
                        << " (" << layer_name(to) << ")";
    // The hub knows the modules through the protocol's interfaces only; the
    // composition root is the one file that names them.
    EXPECT_FALSE(from == HUB && to == MODULE) << inc.from << ":" << inc.line << " includes " << inc.to;
  }
  EXPECT_GT(core_files, 300u);
}

TEST(IncludeLayersTest, TheLayersAreWhereTheyShouldBe) {
  struct Row {
    const char* path;
    int layer;
  };
  const Row rows[] = {
      {"engine/core/Value.h", ENGINE},
      {"ui/gameplay/core/GameModule.h", PROTOCOL},
      {"ui/gameplay/core/ModuleKit.h", PROTOCOL},
      {"ui/gameplay/core/InventoryReservationResolver.h", PROTOCOL},
      {"ui/gameplay/pawn/IPawnSystem.h", PROTOCOL},
      {"ui/gameplay/time/TimeProgressionSystem.h", PROTOCOL},
      {"ui/gameplay/pawn/PawnSystem.h", MODULE},
      {"ui/gameplay/manor/ManorNightRaid.cpp", MODULE},
      {"ui/gameplay/core/GameDataCenter.h", HUB},
      {"ui/gameplay/core/HubSnapshotBuilder.cpp", HUB},
      {"ui/gameplay/core/Chapter1Composition.cpp", COMPOSITION},
      {"services/session/GameSession.cpp", OUTER},
      {"ui/liveops/ReleaseFeatureService.h", OUTER},
      {"tools/cli/CliRunner.cpp", OUTER},
      {"ui/screens/farm/FarmScreen.cpp", OUTER},
  };
  for (const Row& row : rows) EXPECT_EQ(layer_of(row.path), row.layer) << row.path;
}

// The headless core never reaches the drawing layer or SDL.
TEST(IncludeLayersTest, TheGameCoreNeverIncludesTheDrawingLayer) {
  const fs::path root = fs::path(TOLVASH_TEST_RES_DIR).parent_path();
  for (const Include& inc : project_includes(root)) {
    if (!starts(inc.from, "ui/gameplay/") && !starts(inc.from, "services/")) continue;
    EXPECT_FALSE(starts(inc.to, "engine/gfx/") || starts(inc.to, "SDL")) << inc.from << ":" << inc.line;
  }
}

// Above the core the arrows run down too: the app names the screens, the
// screens sit on routing, routing on the guide, the guide on the page parts,
// the parts on the guide's target registry, the kit and the effects. A row is
// an arrow that once ran back up; includes within the file's own folder pass.
TEST(IncludeLayersTest, TheAppsArrowsRunDown) {
  struct Row {
    const char* from;  // a folder, or a file's path without its extension
    const char* to;
    const char* instead;
  };
  const Row rows[] = {
      {"ui/", "app/", "the composition root beside main.cpp is included by nothing"},
      {"ui/routing/", "ui/screens/", "register the screen in app/RouteScreens"},
      {"ui/components/", "ui/guide/", "enter targets through ui/guide_targets"},
      {"ui/guide_targets/", "ui/", "the registry knows the engine only"},
      {"ui/guide/", "ui/routing/", "ask the router through IAppRouter"},
      {"ui/animation/", "ui/components/", "build effects from the engine and the tokens"},
      {"ui/components/kit/", "ui/components/popups/",
       "what the kit's popup shell stands on lives in the kit"},
  };
  const fs::path root = fs::path(TOLVASH_TEST_RES_DIR).parent_path();
  const std::vector<Include> includes = project_includes(root);
  for (const Row& row : rows) {
    size_t seen = 0;
    for (const Include& inc : includes) {
      if (!inc.quoted || !starts(inc.from, row.from)) continue;
      ++seen;
      const std::string own_folder = fs::path(inc.from).parent_path().generic_string() + "/";
      if (starts(inc.to, own_folder)) continue;
      EXPECT_FALSE(starts(inc.to, row.to))
          << inc.from << ":" << inc.line << " includes " << inc.to << ": " << row.instead;
    }
    EXPECT_GT(seen, 0u) << row.from << " includes nothing: the row names a place that has gone";
  }
}

// No two sources of the hub, the services or the app include each other, even
// through others (the save codec knows the hub through ISaveCodecHub). A file
// and its header count as one; a module's folder keeps its own files apart.
TEST(IncludeLayersTest, NoFileCircleAboveTheModules) {
  const fs::path root = fs::path(TOLVASH_TEST_RES_DIR).parent_path();
  const auto unit = [](const std::string& path) { return path.substr(0, path.rfind('.')); };
  const auto watched = [](const std::string& path) {
    if (starts(path, "engine/") || starts(path, "tools/")) return false;
    return !starts(path, "ui/gameplay/") || starts(path, "ui/gameplay/core/");
  };
  std::map<std::string, std::set<std::string>> edges;
  for (const Include& inc : project_includes(root)) {
    if (!inc.quoted || !watched(inc.from) || !watched(inc.to) || unit(inc.from) == unit(inc.to)) continue;
    edges[unit(inc.from)].insert(unit(inc.to));
  }
  ASSERT_GT(edges.size(), 200u);
  // Depth first; a unit met again while on the path closes a circle.
  std::map<std::string, int> mark;  // 1: on the path, 2: done
  std::vector<std::string> path;
  std::set<std::string> circles;
  std::function<void(const std::string&)> visit = [&](const std::string& u) {
    mark[u] = 1;
    path.push_back(u);
    for (const std::string& v : edges[u]) {
      if (mark[v] == 1) {
        std::string circle;
        for (auto it = std::find(path.begin(), path.end(), v); it != path.end(); ++it) circle += *it + " -> ";
        circles.insert(circle + v);
      } else if (mark[v] == 0) {
        visit(v);
      }
    }
    path.pop_back();
    mark[u] = 2;
  };
  for (const auto& [u, _] : edges)
    if (mark[u] == 0) visit(u);
  for (const std::string& circle : circles) ADD_FAILURE() << "a file circle: " << circle;
}

// A module class's header: a …System.h of a module's own folder (not its
// I…System.h interface, not the protocol's time or live-ops helpers).
bool is_module_class_header(const std::string& path) {
  if (layer_of(path) != MODULE) return false;
  const std::string name = stem(path);
  return name.size() > 6 && name.compare(name.size() - 6, 6, "System") == 0;
}

TEST(IncludeLayersTest, TheRuleKnowsAModuleClassHeader) {
  struct Row {
    const char* path;
    bool module_class;
  };
  const Row rows[] = {
      {"ui/gameplay/market/MarketSystem.h", true},      {"ui/gameplay/cooking/CookingSystem.h", true},
      {"ui/gameplay/pawn/IPawnSystem.h", false},        {"ui/gameplay/time/TimeProgressionSystem.h", false},
      {"ui/gameplay/core/PlayerFacingNames.h", false},  {"ui/gameplay/core/GrainContractResolver.h", false},
      {"ui/gameplay/story/StoryAssetCatalog.h", false}, {"engine/gfx/Canvas.h", false},
  };
  for (const Row& row : rows) EXPECT_EQ(is_module_class_header(row.path), row.module_class) << row.path;
}

// The files under `tops` (relative to src/) that call state() on a hub, a
// session or anything else (not a name that merely ends in it, such as
// draw_state()).
std::set<std::string> files_reading_live_state(const fs::path& src, std::initializer_list<const char*> tops) {
  const std::regex live_state(R"((->|\.)\s*state\s*\(\s*\))");
  std::set<std::string> out;
  for (const char* top : tops) {
    for (const auto& entry : fs::recursive_directory_iterator(src / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      std::ifstream in(entry.path());
      std::string text;
      while (std::getline(in, text)) {
        if (std::regex_search(text, live_state)) {
          out.insert(fs::relative(entry.path(), src).generic_string());
          break;
        }
      }
    }
  }
  return out;
}

// A view model is built from the snapshot alone: no module class, no live
// state, no drawing.
TEST(IncludeLayersTest, ViewModelsReadNoModuleClassAndNoDrawing) {
  const fs::path root = fs::path(TOLVASH_TEST_RES_DIR).parent_path();
  size_t seen = 0;
  for (const Include& inc : project_includes(root)) {
    if (!starts(inc.from, "ui/view_models/")) continue;
    ++seen;
    EXPECT_FALSE(is_module_class_header(inc.to)) << inc.from << ":" << inc.line << " includes " << inc.to;
    EXPECT_FALSE(starts(inc.to, "engine/gfx/") || starts(inc.to, "SDL")) << inc.from << ":" << inc.line;
  }
  EXPECT_GT(seen, 50u);
  for (const std::string& file : files_reading_live_state(root / "src", {"ui/view_models"}))
    ADD_FAILURE() << file << " reads the live state: build the view from the snapshot";
}

// Screens and their parts that still read past their view model, each page's
// owner shrinking it: a module class's header, or the live state (`state()`).
// A file not listed may do neither; a listed file that no longer does must
// leave the list. Every page reads its view model today.
const std::set<std::string>& screens_still_reading_past_their_view() {
  static const std::set<std::string> files = {};
  return files;
}

TEST(IncludeLayersTest, ScreensReadNoModuleClassAndNoLiveState) {
  const fs::path root = fs::path(TOLVASH_TEST_RES_DIR).parent_path();
  const fs::path src = root / "src";
  std::set<std::string> offenders;
  size_t seen = 0;
  for (const Include& inc : project_includes(root)) {
    if (!starts(inc.from, "ui/screens/") && !starts(inc.from, "ui/components/")) continue;
    ++seen;
    if (is_module_class_header(inc.to)) offenders.insert(inc.from);
  }
  for (const std::string& file : files_reading_live_state(src, {"ui/screens", "ui/components"}))
    offenders.insert(file);
  EXPECT_GT(seen, 200u);
  const std::set<std::string>& listed = screens_still_reading_past_their_view();
  for (const std::string& file : offenders)
    EXPECT_TRUE(listed.contains(file))
        << file << " reads a module class or the live state: read the view model";
  for (const std::string& file : listed)
    EXPECT_TRUE(offenders.contains(file))
        << file << " no longer reads past its view model: take it off the list";
}

}  // namespace
}  // namespace tv
