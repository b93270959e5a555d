// The module kit: one text of a value, id lists, refusal and acceptance records,
// values written over.

#include "ui/gameplay/core/ModuleKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

TEST(ModuleKitTest, TextOfAValueIsOneRule) {
  struct Row {
    const char* name;
    Value value;
    const char* text;
  };
  const Row rows[] = {
      {"string", "pawn_1_1", "pawn_1_1"},
      {"integer", 7, "7"},
      {"whole real reads as the integer", 7.0, "7"},
      {"real", 0.5, "0.5"},
      {"null", nullptr, ""},
      // A milestone that waits for a flag to equal true must not match a missing flag.
      {"true", true, "true"},
      {"false", false, "false"},
      {"list", Value::array({1, "a"}), "[1,\"a\"]"},
  };
  for (const Row& row : rows) EXPECT_EQ(kit::text_of(row.value), row.text) << row.name;
  EXPECT_EQ(kit::text_of(static_cast<const Value*>(nullptr)), "");
  const Value record{{"id", 3}, {"name", ""}};
  EXPECT_EQ(kit::member_text(record, "id"), "3");
  EXPECT_EQ(kit::member_text(record, "missing"), "");
  EXPECT_EQ(kit::member_text_or(record, "name", "无名"), "无名");
}

// Where an id belongs, only a string or a number names one: a flag or a record
// read as text would be refused as an unknown id by some checks and stored as a
// choice by others.
TEST(ModuleKitTest, AnIdIsAStringOrANumber) {
  struct Row {
    const char* name;
    Value value;
    const char* id;
  };
  const Row rows[] = {
      {"string", "soap_arc", "soap_arc"},
      {"integer", 7, "7"},
      {"whole real", 7.0, "7"},
      {"true", true, ""},
      {"false", false, ""},
      {"null", nullptr, ""},
      {"list", Value::array({"soap_arc"}), ""},
      {"record", Value{{"id", "soap_arc"}}, ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(kit::id_text(row.value), row.id) << row.name;
    EXPECT_EQ(kit::member_id(Value{{"arc_id", row.value}}, "arc_id"), row.id) << row.name;
  }
  EXPECT_EQ(kit::member_id(Value::object(), "arc_id"), "");
}

TEST(ModuleKitTest, IdListsTakeOneIdOrAList) {
  EXPECT_EQ(kit::id_list(Value("a")), (std::vector<std::string>{"a"}));
  EXPECT_EQ(kit::id_list(Value::array({"a", "", 2, "a"})), (std::vector<std::string>{"a", "2", "a"}));
  EXPECT_EQ(kit::id_list(Value::array({"a", "", 2, "a"}), true), (std::vector<std::string>{"a", "2"}));
  EXPECT_TRUE(kit::id_list(Value()).empty());
  EXPECT_TRUE(kit::list_has_text(Value::array({1, "b"}), "1"));
  EXPECT_FALSE(kit::list_has_text(Value("1"), "1"));
}

TEST(ModuleKitTest, RefusalsAndAcceptances) {
  // The title is the emphasis unless the refusal names its own words.
  EXPECT_EQ(kit::refused(kit::refusal("没有当票", "当铺账页上没有这张票。")),
            (Value{{"effects", Value::object()},
                   {"result", Value{{"success", false},
                                    {"blocked", true},
                                    {"title", "没有当票"},
                                    {"body", "当铺账页上没有这张票。"},
                                    {"emphasis", Value::array({"没有当票"})}}}}));
  EXPECT_EQ(kit::blocked_result(kit::refusal("t", "b", kit::words({"x", "y"})))["emphasis"],
            Value::array({"x", "y"}));

  // A quiet refusal highlights nothing, in a settle and in a preview alike.
  const kit::Refusal quiet = kit::quiet_refusal("晒棚已经满了", "当前晒棚只能同时处理2个批次。");
  EXPECT_EQ(kit::blocked_result(quiet)["emphasis"], Value::array());
  EXPECT_EQ(kit::refused_preview(quiet), (Value{{"blocked", true},
                                                {"title", "晒棚已经满了"},
                                                {"body", "当前晒棚只能同时处理2个批次。"},
                                                {"emphasis", Value::array()}}));
  EXPECT_EQ(kit::refused_preview(kit::refusal("t", "b"))["emphasis"], Value::array({"t"}));

  // Leading members come before the words, extra ones after; the words stand as the refusal says them.
  const Value named = kit::blocked_result(
      kit::with_extra(kit::with_leading(kit::refusal("暂不能行动", "体力太低。"),
                                        Value{{"action_id", "beg_water"}, {"success", true}}),
                      Value{{"pending_story_id", "wake"}, {"title", "x"}}));
  EXPECT_EQ(named, (Value{{"action_id", "beg_water"},
                          {"success", false},
                          {"blocked", true},
                          {"title", "暂不能行动"},
                          {"body", "体力太低。"},
                          {"emphasis", Value::array({"暂不能行动"})},
                          {"pending_story_id", "wake"}}));
  EXPECT_FALSE(has(kit::unavailable_result(kit::with_extra(kit::refusal("t", "b"), Value{{"k", 1}})), "k"));

  const Value out =
      kit::accepted_with_narration(Value{{"manor_change", Value{{"rank", "小院"}}}},
                                   kit::success_result("营建落成", "落成了。", kit::words({"篱墙"})));
  EXPECT_EQ(out["result"], (Value{{"success", true},
                                  {"title", "营建落成"},
                                  {"body", "落成了。"},
                                  {"emphasis", Value::array({"篱墙"})}}));
  EXPECT_EQ(out["effects"]["narration"], out["result"]);
  EXPECT_EQ(out["effects"]["manor_change"]["rank"], "小院");
}

// A value written over reads as the one written, keys in its order, in every
// shape a write leaves; where the shapes agree the kept nodes stay where they
// lie (a kept record is written over, not freed and copied anew).
TEST(ModuleKitTest, AValueWrittenOverIsTheOneWrittenInItsOwnNodes) {
  const std::string long_text(64, 'x');
  const Value kept{{"list", Value::array({1, 2, 3})},
                   {"name", long_text},
                   {"deep", Value{{"n", 1},
                                  {"share", 0.5},
                                  {"on", true},
                                  {"count", 7u},
                                  {"none", nullptr},
                                  {"rows", Value::array({Value{{"id", "a"}}})}}}};
  struct Row {
    const char* name;
    std::function<void(Value&)> edit;
    bool same_shape;
  };
  const std::vector<Row> rows = {
      {"nothing moved", [](Value&) {}, true},
      {"a number", [](Value& v) { v["deep"]["n"] = 2; }, true},
      {"a text", [](Value& v) { v["name"] = std::string(40, 'y'); }, true},
      {"every figure and flag",
       [](Value& v) {
         v["deep"]["n"] = -3;
         v["deep"]["share"] = 2.25;
         v["deep"]["on"] = false;
         v["deep"]["count"] = 9u;
       },
       true},
      {"a figure of another kind",
       [](Value& v) {
         v["deep"]["n"] = 1.5;
         v["deep"]["share"] = 4;
         v["deep"]["count"] = -1;
         v["deep"]["on"] = 0;
         v["deep"]["none"] = false;
       },
       true},
      {"an entry edited", [](Value& v) { v["list"][1] = "乙"; }, true},
      {"a list shrunk", [](Value& v) { v["list"] = Value::array({7}); }, true},
      {"a list grown", [](Value& v) { v["list"].push_back(4); }, true},
      {"a list emptied", [](Value& v) { v["list"] = Value::array(); }, true},
      {"a row's member added", [](Value& v) { v["deep"]["rows"][0]["name"] = "甲"; }, true},
      {"a number for a record", [](Value& v) { v["deep"] = 5; }, false},
      {"a member renamed",
       [](Value& v) {
         Value renamed = Value::object();
         for (const auto& [key, value] : v.items()) renamed[key == "name" ? "title" : key] = value;
         v = renamed;
       },
       false},
      {"members reordered",
       [](Value& v) {
         v = Value{{"name", v["name"]}, {"list", v["list"]}, {"deep", v["deep"]}};
       },
       false},
      {"a member dropped", [](Value& v) { v.erase("deep"); }, false},
      {"null", [](Value& v) { v = nullptr; }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value from = kept;
    row.edit(from);
    Value into = kept;
    const Value* name_node = &into["name"];
    const char* name_text = into["name"].get_ref<const std::string&>().data();
    kit::assign_over(into, from);
    EXPECT_EQ(into.dump(), from.dump());
    EXPECT_EQ(into, from);
    // Each figure keeps the kind it was written with (1 and 1.0 print apart, but compare equal).
    if (from.is_object() && from.contains("deep") && from["deep"].is_object()) {
      for (const auto& [key, value] : from["deep"].items())
        EXPECT_EQ(into["deep"][key].type(), value.type()) << key;
    }
    if (row.same_shape) {
      EXPECT_EQ(&into["name"], name_node);
      EXPECT_EQ(into["name"].get_ref<const std::string&>().data(), name_text);
    }
  }
}

}  // namespace
}  // namespace tv
