// The classes of the UI (screens, widgets, view models, the app shell, the
// guide) read from the sources' own #include lines: no class reaches itself
// through the classes it includes. A header and its source are one class; the
// game core under ui/gameplay is left to the core's own layer test.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tv {
namespace {

namespace fs = std::filesystem;

bool in_ui(const std::string& path) {
  return path.rfind("ui/", 0) == 0 && path.rfind("ui/gameplay/", 0) != 0;
}

// "ui/guide/GuideDirector.h" and ".cpp" are the one class "ui/guide/GuideDirector".
std::string class_of(const std::string& path) { return path.substr(0, path.rfind('.')); }

using Graph = std::map<std::string, std::set<std::string>>;

Graph ui_include_graph(const fs::path& src) {
  Graph graph;
  const std::regex include_line(R"re(^\s*#\s*include\s+"([^"]+)")re");
  for (const auto& entry : fs::recursive_directory_iterator(src / "ui")) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string from = fs::relative(entry.path(), src).generic_string();
    if (!in_ui(from)) continue;
    const std::string node = class_of(from);
    graph[node];
    std::ifstream in(entry.path());
    std::string text;
    std::smatch m;
    while (std::getline(in, text))
      if (std::regex_search(text, m, include_line) && in_ui(m[1].str()) && class_of(m[1].str()) != node)
        graph[node].insert(class_of(m[1].str()));
  }
  return graph;
}

// Each cycle once, as "a -> b -> … -> a", found by a depth-first walk.
std::vector<std::string> cycles(const Graph& graph) {
  std::vector<std::string> out;
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::function<void(const std::string&)> walk = [&](const std::string& node) {
    state[node] = 1;
    path.push_back(node);
    if (auto it = graph.find(node); it != graph.end())
      for (const std::string& next : it->second) {
        if (state[next] == 1) {
          std::string cycle;
          for (auto p = std::find(path.begin(), path.end(), next); p != path.end(); ++p) cycle += *p + " -> ";
          out.push_back(cycle + next);
        } else if (state[next] == 0) {
          walk(next);
        }
      }
    path.pop_back();
    state[node] = 2;
  };
  for (const auto& [node, _] : graph)
    if (state[node] == 0) walk(node);
  return out;
}

TEST(UiIncludeCyclesTest, NoClassOfTheUiReachesItselfThroughItsIncludes) {
  const fs::path src = fs::path(TOLVASH_TEST_RES_DIR).parent_path() / "src";
  const Graph graph = ui_include_graph(src);
  ASSERT_GT(graph.size(), 200u) << "the sources were not found under " << src;
  for (const std::string& cycle : cycles(graph)) ADD_FAILURE() << cycle;
}

TEST(UiIncludeCyclesTest, ACycleIsFoundWhereverItCloses) {
  const Graph graph{
      {"ui/a/A", {"ui/b/B"}}, {"ui/b/B", {"ui/c/C"}}, {"ui/c/C", {"ui/a/A"}}, {"ui/d/D", {"ui/a/A"}}};
  EXPECT_EQ(cycles(graph), std::vector<std::string>{"ui/a/A -> ui/b/B -> ui/c/C -> ui/a/A"});
  EXPECT_TRUE(cycles({{"ui/a/A", {"ui/b/B"}}, {"ui/b/B", {}}}).empty());
}

}  // namespace
}  // namespace tv
