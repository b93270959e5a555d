/*
 * Turns the `squad_overview` section of a snapshot into the one value the formation page draws.
 * build_formation_view copies the section's parts into a new view and sends members, bonds, the
 * task and the resource bar through the helpers above it, which add ready-made captions. When the
 * section is empty, empty_view supplies fixed wording instead. The helpers work on copies or build
 * new values, so the snapshot stays as it was and calls do not depend on each other.
 */
#include "ui/view_models/squad/SquadFormationViewModel.h"

#include <utility>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/view_models/ViewReads.h"

namespace tv {
namespace {

using R = ViewReads;

// Cut off the front of a bond's effect text in formation_bonds, because the inactive captions
// built there already say that both people must be in the squad.
constexpr const char* INACTIVE_BOND_PREFIX = "同队激活：";

struct ResourceRow {
  const char* id;
  const char* title;
};
// Row order is the order of the strip. Each id serves twice as a key of the bar: "food" gives the
// value and "food_hint" the hint, so an id changed here must change in the bars of empty_view too.
constexpr ResourceRow RESOURCE_ROWS[] = {
    {"food", "食物"}, {"water", "水源"}, {"meds", "医药"}, {"load", "负重"}, {"people", "人数"}};

// riverbed_sweep has no picture of its own; every unknown id shares the post's.
std::string preview_file(const std::string& task_id) {
  // Built on the first call and kept. The search is linear and the first matching id wins, so ids
  // should stay unique.
  static const std::vector<std::pair<std::string, std::string>> table{
      {"riverbed_sweep", "scene_post_probe.png"},     {"ruin_salvage", "scene_ruin_salvage.png"},
      {"hunting_trip", "scene_hunting_trip.png"},     {"mountain_herbs", "scene_mountain_herbs.png"},
      {"limestone_cave", "scene_limestone_cave.png"}, {"saltpeter_cellar", "scene_saltpeter_cellar.png"},
      {"sulfur_mine", "scene_sulfur_mine.png"},       {"post_probe", "scene_post_probe.png"}};
  for (const auto& [id, file] : table)
    if (id == task_id) return file;
  return "scene_post_probe.png";
}

// Makes the same five entries for any bar, whatever keys the bar holds, so the strip keeps its
// length and order in both the live and the empty view.
Value resource_items(const Value& bar) {
  Value out = Value::array();
  for (const ResourceRow& row : RESOURCE_ROWS)
    out.push_back(Value{{"id", row.id},
                        {"title", row.title},
                        {"value", R::text(bar, row.id)},
                        {"hint", R::text(bar, std::string(row.id) + "_hint")}});
  return out;
}

// Adds up the counts of all tracks. Entries that are not numbers are skipped, and a fractional
// count is cut to a whole number before adding, so 2.9 and 1.9 give 3, not 4.
int64_t proficiency_total(const Value& member) {
  int64_t total = 0;
  const Value& tracks = R::section(member, "proficiency");
  for (const auto& [track, count] : tracks.items()) {
    (void)track;
    if (count.is_number())
      total += count.is_number_integer() ? count.get<int64_t>() : static_cast<int64_t>(count.get<double>());
  }
  return total;
}

// Adds the progress lines to a member in place, so it must get a copy. It is meant to run once per
// copy: the new `characteristic` contains the old one plus the progress, and a second run would
// append the progress again.
void enrich_member(Value& member) {
  if (!member.is_object()) return;
  const int64_t total = proficiency_total(member);
  const std::string experience = fmt("远征经验 %d｜距负重成长还差 %d", R::whole(member, "experience"),
                                     R::whole(member, "experience_to_next_carry", 50));
  const std::string carry = fmt("负重 %d 基础 + %d 成长 = %d", R::whole(member, "base_carry"),
                                R::whole(member, "carry_bonus"), R::whole(member, "total_carry"));
  const std::string proficiency = fmt("职业熟练 %d 次", total);
  // Read before `characteristic` is overwritten below. short_trait is cut from this text, so it
  // holds the member's own first line and never the progress line.
  const std::string own = R::text(member, "characteristic");
  member["experience_text"] = experience;
  member["carry_text"] = carry;
  member["proficiency_text"] = proficiency;
  member["characteristic"] = own + "\n" + experience + "｜" + carry + "｜" + proficiency;
  const size_t cut = own.find('\n');
  member["short_trait"] = cut == std::string::npos ? own : own.substr(0, cut);
}

// Entries that are not objects are passed on unchanged rather than dropped, so the list keeps its
// length, and the member count in build_formation_view is taken from that length.
Value enriched_members(const Value& overview, const char* key) {
  Value list = Value::array();
  for (const Value& entry : R::list(overview, key)) {
    Value copy = entry;
    enrich_member(copy);
    list.push_back(std::move(copy));
  }
  return list;
}

// Adds formation_text and unlock_text to a copy of each bond. An active bond shows its shortened
// effect and its description; an inactive one shows who is needed, with the effect moved to
// unlock_text. Entries that are not objects are left out.
Value formation_bonds(const Value& raw) {
  Value out = Value::array();
  for (const Value& bond : raw) {
    if (!bond.is_object()) continue;
    std::string label = R::text(bond, "effect_text");
    // The prefix length is in bytes, as substr expects. The cut happens only after the prefix has
    // matched, so it ends on a character boundary.
    if (starts_with(label, INACTIVE_BOND_PREFIX))
      label = label.substr(std::string(INACTIVE_BOND_PREFIX).size());
    label = trim(label);
    label = replace_all(label, "士气判定", "士气");
    label = replace_all(label, "医治效率", "医效");
    label = replace_all(label, "谈判成功率", "谈判");
    const std::string value = R::text(bond, "effect_value");
    // The value is added only when the label lacks it: "士气判定" with "+5" becomes "士气 +5", while
    // "士气判定+5" becomes "士气+5" and is not given a second "+5".
    if (!value.empty() && label.find(value) == std::string::npos) label += " " + value;
    Value shaped = bond;
    if (R::flag(bond, "active")) {
      shaped["formation_text"] = label;
      shaped["unlock_text"] = R::text(bond, "buff_desc");
    } else {
      const std::string left = SquadFormationViewModel::compact_member_name(R::text(bond, "left_name"));
      const std::string right = SquadFormationViewModel::compact_member_name(R::text(bond, "right_name"));
      shaped["formation_text"] = fmt("需%s+%s", left, right);
      shaped["unlock_text"] = fmt("%s与%s同在队伍时激活：%s", left, right, label);
    }
    out.push_back(std::move(shaped));
  }
  return out;
}

// Works on a copy of the task and adds four display fields. A scout chance of zero or less gives
// an empty bonus text, not "+0%".
Value enriched_task(const Value& overview) {
  Value task = R::copy_dict(overview, "task");
  const int64_t scout = R::whole(task, "scout_rare_chance_percent");
  task["scout_bonus_text"] = scout > 0 ? fmt("斥候稀有 +%d%%", scout) : std::string();
  const std::string distance = R::text(task, "distance");
  const size_t bar = distance.find("｜");
  // Keeps the part before the first "｜", so "两日｜山路" gives "两日"; a distance without the bar is used
  // whole.
  task["journey_text"] = bar == std::string::npos ? distance : distance.substr(0, bar);
  task["risk_badge_text"] = fmt("风险%d", R::whole(task, "risk_skulls", 1));
  task["preview_image"] = SquadFormationViewModel::resolve_preview_image(R::text(task, "id"));
  return task;
}

// Both row keys are present even when no one is placed, so a reader finds two arrays in either
// view.
Value empty_positions() { return Value{{"front_row", Value::array()}, {"back_row", Value::array()}}; }

}  // namespace

std::string SquadFormationViewModel::resolve_preview_image(const std::string& task_id) {
  const std::string path = std::string(SCENE_BASE) + preview_file(task_id);
  return files::exists("res://" + path) ? path : std::string();
}

std::string SquadFormationViewModel::compact_member_name(std::string_view name) {
  const std::string trimmed = trim(name);
  const size_t length = text_length(trimmed);
  // Lengths here are in characters, not bytes. The test for two or fewer comes first because
  // length is unsigned: with one character, length - 2 would wrap to a huge start. A name of three
  // characters is cut from index 1.
  return length <= 2 ? trimmed : text_substr(trimmed, length - 2);
}

Value SquadFormationViewModel::empty_view() {
  const Value bar{{"food", "薄粮待点"},
                  {"water", "水囊待查"},
                  {"meds", "药包待查"},
                  {"load", "行囊未称"},
                  {"people", "人手未点"}};
  // The strip gets shorter wording than `resource_bar` above. It has no hint keys, so only the
  // values are set here.
  const Value short_bar{
      {"food", "待点"}, {"water", "待查"}, {"meds", "待查"}, {"load", "未称"}, {"people", "未点"}};
  return Value{{"day_text", "行伍未整"},
               {"weather_text", "天色难测"},
               {"resource_bar", bar},
               {"resource_items", resource_items(short_bar)},
               {"squad_members", Value::array()},
               {"eligible_members", Value::array()},
               {"active_member_ids", Value::array()},
               {"eligible_member_ids", Value::array()},
               {"member_count_text", "0/0"},
               {"positions", empty_positions()},
               {"task",
                {{"destination", "远路未定"},
                 {"distance", "先整队"},
                 {"risk_text", "未知"},
                 {"risk_skulls", 1},
                 {"target", "等队伍册接入后再出发。"},
                 {"rewards", Value::array()}}},
               {"tasks", Value::array()},
               {"bonds", Value::array()},
               {"status_overview",
                {{"health", "无人可评"},
                 {"morale", "人心未聚"},
                 {"load", "行囊未称"},
                 {"loyalty", "无人可评"},
                 {"weather", "天色难测"}}},
               {"latest_log", ""},
               {"logs", Value::array()},
               {"current_slot_cap", 2},
               {"next_unlock_prestige", 30},
               {"bench_enabled", false},
               {"pending_expedition", Value::object()},
               {"last_result", Value::object()},
               {"expedition_status", "idle"}};
}

// An empty overview leads straight to empty_view. Otherwise each field is read on its own, with
// fallbacks for some: two slots, the next unlock at 30 and "idle" match empty_view, and should be
// changed in both places together.
Value SquadFormationViewModel::build_formation_view(const Value& snapshot) {
  const Value& overview = R::section(snapshot, "squad_overview");
  if (overview.empty()) return empty_view();

  Value members = enriched_members(overview, "squad_members");
  Value eligible = enriched_members(overview, "eligible_members");
  const std::string selected = R::text(overview, "selected_formation_id", DEFAULT_FORMATION_ID);
  Value formations = Value::array();
  for (const Value& f : R::list(overview, "formations")) {
    Value copy = f;
    // With no selected id in the overview the default formation's id is compared. If no formation
    // carries the selected id, none is flagged.
    if (copy.is_object()) copy["is_selected"] = R::text(copy, "id") == selected;
    formations.push_back(std::move(copy));
  }
  const int64_t cap = R::whole(overview, "current_slot_cap", 2);
  // Must be taken before `members` is moved into the view below. The count is not held to the cap:
  // two members and a cap of four read "2/4", three members and a cap of two "3/2".
  const std::string count_text = fmt("%d/%d", static_cast<int64_t>(members.size()), cap);
  const Value& positions = R::section(overview, "positions");

  Value view = Value::object();
  view["day_text"] = R::text(overview, "day_text");
  view["weather_text"] = R::text(overview, "weather_text");
  view["resource_bar"] = R::section(overview, "resource_bar");
  view["resource_items"] = resource_items(R::section(overview, "resource_bar"));
  view["squad_members"] = std::move(members);
  view["eligible_members"] = std::move(eligible);
  view["active_member_ids"] = R::list(overview, "active_member_ids");
  view["eligible_member_ids"] = R::list(overview, "eligible_member_ids");
  view["member_count_text"] = count_text;
  view["positions"] = positions.empty() ? empty_positions() : positions;
  view["task"] = enriched_task(overview);
  view["tasks"] = R::list(overview, "tasks");
  view["formations"] = std::move(formations);
  view["selected_formation_id"] = selected;
  view["bonds"] = formation_bonds(R::list(overview, "bonds"));
  view["status_overview"] = R::section(overview, "status_overview");
  view["latest_log"] = R::text(overview, "latest_log");
  view["logs"] = R::list(overview, "logs");
  view["pending_expedition"] = R::copy_dict(overview, "pending_expedition");
  view["expedition_status"] = R::text(overview, "expedition_status", "idle");
  // -1 stands for no return time, so a reader can tell it from a real value of 0.
  view["expedition_return_at"] = R::whole(overview, "expedition_return_at", -1);
  view["current_slot_cap"] = cap;
  view["next_unlock_prestige"] = R::whole(overview, "next_unlock_prestige", 30);
  view["bench_enabled"] = R::flag(overview, "bench_enabled");
  view["last_result"] = R::section(overview, "last_result");
  return view;
}

}  // namespace tv
