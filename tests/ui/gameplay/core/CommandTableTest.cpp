// A module made of command rows: the handled list, preview and settle all come
// from the rows, so the preview's availability is the check, a refused preview
// gives the refused settle's own words whatever its preview function shows, and
// a refused settle never reaches the build.

#include "ui/gameplay/core/CommandTable.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/gameplay/core/TableModule.h"

namespace tv {
namespace {

// A small fake module whose four command rows cover the combinations of check, build and preview
// function, with a test that runs preview and settle over them and compares the two. Checks return
// an empty verdict to pass or a refusal to stop. The build functions count their calls, so the
// test can tell whether a refused settle got as far as building.
class WellModule : public TableModule<WellModule> {
 public:
  // The table is a function-local static, built once on first call and shared by all instances, so
  // rows hold member pointers rather than anything bound to one module.
  static const CommandTable<WellModule>& command_table() {
    static const CommandTable<WellModule> table{
        {"well.draw", &WellModule::check_draw, &WellModule::build_draw, &WellModule::preview_draw},
        {"well.look", nullptr, &WellModule::build_look, nullptr},
        {"well.dig", &WellModule::check_dig, &WellModule::build_look, nullptr},
        {"well.seal", &WellModule::check_seal, &WellModule::build_look, &WellModule::preview_draw},
    };
    return table;
  }
  // Mutable because the build functions are const and the test holds a const module.
  mutable int builds = 0;

 private:
  kit::Verdict check_draw(const Value& state, const Value& command) const {
    // Order matters: with no bucket and water_left 0 both conditions fail, and the test expects
    // the bucket's words.
    if (get_string(command, "bucket_id").empty()) return kit::refusal("没有水桶", "先拿一只桶。");
    // A missing water_left reads as 0, so a state without the key is refused as dry.
    if (get_int(state, "water_left", 0) <= 0)
      return kit::refusal("井已见底", "明日再来。", kit::words({"见底"}));
    return {};
  }
  kit::Verdict check_dig(const Value&, const Value&) const { return kit::refusal("土太硬", "挖不动。"); }
  kit::Verdict check_seal(const Value&, const Value&) const {
    // Carries a reason but no title or body, so there are no words to show.
    return kit::bare_refusal(Value{{"reason", "sealed"}});
  }
  Value build_draw(const Value&, const Value&, Value& rolls) const {
    ++builds;
    // Uses up one roll, so rolls must not be empty on entry; a refused draw must leave both of the
    // test's rolls in place.
    rolls.erase(rolls.begin());
    return kit::accepted(Value{{"inventory_change", Value{{"clean_water", 1}}}},
                         kit::success_result("打满一桶", "水凉。", kit::words({"一桶"})));
  }
  // Also the build for the dig and seal rows, whose checks always refuse; if a refusal let the
  // build through, the counter would rise.
  Value build_look(const Value&, const Value&, Value&) const {
    ++builds;
    return kit::accepted(Value::object(), kit::success_result("看井", "井水还在。", Value::array()));
  }
  Value preview_draw(const Value&, const Value&, const kit::Verdict& verdict) const {
    // The available value is deliberately a string: the test expects the check's true or false in
    // its place. On a refusal the title and emphasis here must give way too, while refused
    // survives as an extra key.
    return Value{{"available", "ignored"},
                 {"title", "打水"},
                 {"refused", verdict.has_value()},
                 {"emphasis", kit::words({"打水"})}};
  }
};

TEST(CommandTableTest, TheRowsAnswerEveryCommandQuestion) {
  const WellModule m;
  // Vector equality also pins the order, which must follow the rows.
  EXPECT_EQ(m.handled(), (std::vector<std::string>{"well.draw", "well.look", "well.dig", "well.seal"}));
  EXPECT_TRUE(m.can_handle("well.look"));
  EXPECT_FALSE(m.can_handle("well.fill"));

  struct Row {
    const char* name;
    Value state;
    Value command;
    Value preview;
    // Empty when the settle result is expected to have no title.
    const char* settle_title;
  };
  const Value full{{"water_left", 3}};
  const Value dry{{"water_left", 0}};
  const Row rows[] = {
      {"passes: the row's own preview keys follow available",
       full,
       {{"type", "well.draw"}, {"bucket_id", "b1"}},
       {{"available", true}, {"title", "打水"}, {"refused", false}, {"emphasis", Value::array({"打水"})}},
       "打满一桶"},
      {"first refusal row wins, its words over the preview function's",
       dry,
       {{"type", "well.draw"}},
       {{"available", false},
        {"title", "没有水桶"},
        {"refused", true},
        {"emphasis", Value::array({"没有水桶"})},
        {"blocked", true},
        {"body", "先拿一只桶。"}},
       "没有水桶"},
      {"second refusal row",
       dry,
       {{"type", "well.draw"}, {"bucket_id", "b1"}},
       {{"available", false},
        {"title", "井已见底"},
        {"refused", true},
        {"emphasis", Value::array({"见底"})},
        {"blocked", true},
        {"body", "明日再来。"}},
       "井已见底"},
      {"a wordless refusal shows no words, whatever the preview function gives",
       full,
       {{"type", "well.seal"}},
       {{"available", false}, {"refused", true}, {"blocked", true}},
       ""},
      {"no check always passes", dry, {{"type", "well.look"}}, {{"available", true}}, "看井"},
      {"without preview keys a refusal shows its reason",
       full,
       {{"type", "well.dig"}},
       {{"available", false},
        {"blocked", true},
        {"title", "土太硬"},
        {"body", "挖不动。"},
        {"emphasis", Value::array({"土太硬"})}},
       "土太硬"},
      {"a type the table lacks",
       full,
       {{"type", "well.fill"}},
       {{"available", false}, {"blocked", true}},
       ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(m.preview(row.state, row.command), row.preview) << row.name;
    // One module serves all rows, so the count accumulates and must be compared with its value
    // just before this settle.
    const int builds_before = m.builds;
    Value rolls = Value::array({0.5, 0.25});
    const Value out = m.settle(row.state, row.command, rolls);
    const bool success = get_bool(dict_ref(out, "result"), "success");
    // Ties the two paths together: settle must succeed exactly when the preview says available.
    EXPECT_EQ(success, get_bool(row.preview, "available")) << row.name;
    EXPECT_EQ(get_string(dict_ref(out, "result"), "title"), row.settle_title) << row.name;
    if (!success) {
      // A refusal builds nothing, takes no roll and carries no effects.
      EXPECT_EQ(m.builds, builds_before) << row.name;
      EXPECT_EQ(rolls.size(), 2u) << row.name;
      EXPECT_EQ(out["effects"], Value::object()) << row.name;
      // The greyed-out button says what the refused settle says.
      for (const char* key : {"blocked", "title", "body"})
        EXPECT_EQ(get_value(row.preview, key), get_value(dict_ref(out, "result"), key))
            << row.name << " " << key;
    }
  }
}

}  // namespace
}  // namespace tv
