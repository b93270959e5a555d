// FarmViewModel. Sections: header; plots; tools; the bottle; the view.

#include "ui/view_models/farm/FarmViewModel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/ViewReads.h"

namespace tv {

using R = ViewReads;

namespace {

// A plain byte search for substrings. That is sound for these Chinese words, since in UTF-8 a
// whole character cannot match in the middle of another. Empty text matches none of the words.
bool has_any(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* w : words) {
    if (text.find(w) != std::string::npos) return true;
  }
  return false;
}

// Halves go away from zero: 1.5 becomes 2 and -1.5 becomes -2.
int64_t rounded(double x) { return static_cast<int64_t>(std::round(x)); }

Value chip(const char* icon, const char* title, std::string value, std::string sub, const char* status) {
  return Value{{"icon_text", icon},
               {"title", title},
               {"value", std::move(value)},
               {"sub", std::move(sub)},
               {"status", status}};
}

// Stands in for a food's name once the store holds more than the first item's amount.
constexpr const char* MIXED_FOOD = "存粮";

// The text comes from the first food item if it has a positive whole amount, otherwise from the
// grain measure. With 12 jin in the first item and 20 in total it reads "20斤存粮"; with 12 of 12 it
// names the food itself.
std::string food_value(const Value& snapshot) {
  const Value& items = R::list(R::section(snapshot, "food_overview"), "items");
  if (!items.empty() && items[0].is_object()) {
    const Value& first = items[0];
    const Value* amount = first.contains("amount_jin") ? &first["amount_jin"] : nullptr;
    if (amount != nullptr && amount->is_number() && is_whole(*amount) && amount->get<double>() > 0) {
      // The whole store, as the home's status reads it; named by its food when it is one kind.
      const int64_t total = R::whole(R::section(snapshot, "food_overview"), "total_food_jin");
      if (total > rounded(amount->get<double>())) return fmt("%d斤%s", total, MIXED_FOOD);
      return fmt("%d斤%s", rounded(amount->get<double>()), R::text(first, "name", "食物"));
    }
  }
  // The bands meet at 0.5 and 2.0: exactly 0.5 still reads "撑夜", 1.5 reads "熬日" and 2.0 already
  // reads "稳灶".
  const double g = R::real(snapshot, "grain_sheng", 0.0);
  if (g <= 0.5) return fmt("%.1f升撑夜", g);
  if (g < 2.0) return fmt("%.1f升熬日", g);
  return fmt("%.1f升稳灶", g);
}

std::string family_value(const Value& snapshot) {
  const int64_t hunger = snapshot.contains("child_satiety") ? R::whole(snapshot, "child_satiety")
                                                            : R::whole(snapshot, "child_hunger", 0);
  return fmt("饥饿%d/100", hunger);
}

std::string water_note(const Value& overview) {
  const Value& effect = R::section(overview, "weather_effect");
  const int64_t p = R::whole(effect, "water_pressure", 0);
  // A negative number brings its own minus sign, so the plus is added for positive pressure only:
  // 3 gives "水压+3", 0 gives "水压0" and -2 gives "水压-2".
  const std::string prefix = p > 0 ? fmt("水压+%d", p) : fmt("水压%d", p);
  const std::string text = R::text(effect, "water_text");
  if (!text.empty()) return prefix + "｜" + text;
  // Reached only when the weather has no words of its own. One plot whose stage or progress text
  // mentions "缺水" is enough for the warning, so this depends on the wording of those texts.
  for (const Value& plot : R::list(overview, "plots")) {
    if (has_any(R::text(plot, "stage"), {"缺水"}) || has_any(R::text(plot, "progress"), {"缺水"}))
      return prefix + "｜先救缺水垄";
  }
  return prefix + "｜水痕暂稳";
}

// The lower bound belongs to the warmer band: 9 is still "冷", 10 is "问薯" and 30 is "有盼".
std::string voice_value(int64_t v) {
  if (v < 10) return fmt("名望%d｜冷", v);
  if (v < 30) return fmt("名望%d｜问薯", v);
  return fmt("名望%d｜有盼", v);
}

std::string voice_note(const Value& snapshot) {
  const std::string mood = R::text(R::section(snapshot, "reputation"), "village_mood");
  if (mood.empty()) return "红薯法开始被人盯上";
  // Keeps the note within 14 characters: a mood of 14 passes whole, one of 15 is cut to 13 plus
  // the ellipsis.
  if (text_length(mood) <= 14) return mood;
  return text_left(mood, 13) + "…";
}

Value header(const Value& snapshot, const Value& overview) {
  // The suffix is derived from the displayed weather words, not from a weather key, so the day
  // line and the weather text share one source.
  const std::string weather = FarmViewModel::weather_text(snapshot);
  const std::string suffix = FarmViewModel::weather_suffix(weather);
  const Value& water = R::section(overview, "irrigation_water");
  Value chips = Value::array();
  chips.push_back(chip("粮", "余粮", food_value(snapshot), "每口都要算", "danger"));
  chips.push_back(chip("饱", "家人", family_value(snapshot), "屋里等你回", "warning"));
  chips.push_back(chip("水", "田水",
                       fmt("%s%d份", R::text(water, "name", "黄土浑水"), R::whole(water, "amount", 0)),
                       water_note(overview), "warning"));
  chips.push_back(
      chip("望", "风声", voice_value(R::whole(snapshot, "prestige", 0)), voice_note(snapshot), "positive"));
  return Value{{"show_header", true},
               {"day_text", FarmViewModel::header_text(snapshot, suffix, R::whole(snapshot, "day", 1))},
               {"weather_text", weather},
               {"chips", std::move(chips)}};
}

Value tool_list(const Value& overview, const std::string& focus) {
  Value tools = Value::array();
  for (const Value& t : R::list(overview, "tools")) {
    // The icons are changed on copies, leaving the overview's list alone. Tools with other ids
    // keep the icon they came with.
    Value copy = t;
    const std::string id = R::text(t, "id");
    if (id == "ash") copy["icon"] = FarmViewModel::ASH_TOOL_ART;
    if (id == "water") copy["icon"] = FarmViewModel::WATER_TOOL_ART;
    if (id == "till") copy["icon"] = FarmViewModel::TILL_TOOL_ART;
    tools.push_back(std::move(copy));
  }
  // Without a focus the full tool list is returned; the shortening below applies only when a
  // planting card for the focused crop is found.
  if (focus.empty()) return tools;
  // The focus is a crop id and the action ids carry the "plant_" prefix: "tomato" looks for
  // "plant_tomato". A focus that names something else finds no card and leaves the tools as they
  // are.
  const std::string wanted = "plant_" + focus;
  const Value* card = nullptr;
  for (const Value& a : R::list(overview, "actions")) {
    if (a.is_object() && R::text(a, "id") == wanted) {
      card = &a;
      break;
    }
  }
  if (card == nullptr) return tools;
  // The planting card leads, up to two other tools follow and `inspect` closes the row. With ash,
  // water, till and inspect under a tomato focus, the result is plant_tomato, ash, water, inspect;
  // till gives way.
  Value out = Value::array({*card});
  // Points into `tools`, which must not be changed until the pointer has been used below; `out`
  // holds its own copies.
  const Value* inspect = nullptr;
  for (const Value& t : tools) {
    const std::string id = R::text(t, "id");
    if (id == "inspect") {
      inspect = &t;
      continue;
    }
    // The size counts the planting card, so 3 leaves room for two tools. The id test keeps the
    // planting card from showing twice if the tools list holds it as well.
    if (id != wanted && out.size() < 3) out.push_back(t);
  }
  if (inspect != nullptr) out.push_back(*inspect);
  while (out.size() > 4) out.erase(out.end() - 1);
  return out;
}

const Value& selected_plot(const Value& plots, int64_t selected) {
  for (const Value& p : plots) {
    if (R::whole(p, "id") == selected) return p;
  }
  // The function returns a reference, so the "nothing selected" result must outlive the call; a
  // local object would dangle.
  static const Value none = Value::object();
  return none;
}

Value bottle(const Value& snapshot, const Value& overview, int64_t selected, bool monthly) {
  const Value& xinhuo = R::section(snapshot, "xinhuo_overview");
  // If no plot has the selected id this is an empty object, which then counts as unplanted and
  // leads to the "plant first" status.
  const Value& plot = selected_plot(R::list(overview, "plots"), selected);
  const int64_t dew = R::whole(xinhuo, "dew_current", 0);
  const int64_t dew_max = R::whole(xinhuo, "dew_max", 3);
  const bool activated = R::flag(xinhuo, "activated");
  const bool planted = !R::text(plot, "crop_id").empty();
  const bool ripe = R::flag(plot, "harvest_ready");
  // At least one day, so that a zero or negative value cannot produce a nonsensical step. A plot
  // without the field counts as 60 days.
  const int64_t days = std::max<int64_t>(1, R::whole(plot, "growth_days", 60));
  // A third of the growth time, rounded, and never below one day: 60 days give 20, 10 days give 3,
  // and 1 day gives 1 instead of 0. The number serves the status text; the command below carries
  // just its type and the plot id.
  const int64_t step = std::max<int64_t>(1, rounded(static_cast<double>(days) / 3.0));
  std::string status;
  // The first obstacle in this order is the one shown: the bottle not yet active, nothing planted,
  // already ripe, no dew. An unplanted plot with no dew therefore asks for planting first.
  if (!activated) {
    status = "薪火系统降临后显现";
  } else if (!planted) {
    status = "选中地块下种后，每滴岁华露缩短1/3时间";
  } else if (ripe) {
    status = "这垄已经成熟，直接收获";
  } else if (dew <= 0) {
    status = monthly ? "露尽，一旬才凝一滴" : "露尽，明晨凝一滴";
  } else {
    status = fmt("每滴缩短1/3时间（推进%d天），三滴恰熟", step);
  }
  // `can_accelerate` repeats the four tests of the status chain, so it is true exactly when the
  // last status was chosen. A new obstacle has to be added in both places.
  return Value{{"visible", activated},
               {"icon", FarmViewModel::BOTTLE_ART},
               {"title", "岁华瓶"},
               {"dew_current", dew},
               {"dew_max", dew_max},
               {"dew_text", fmt("岁华露 %d/%d", dew, dew_max)},
               {"status", status},
               {"can_accelerate", activated && dew > 0 && planted && !ripe},
               {"accelerate_label", "滴露催熟"},
               {"command", Value{{"type", "farm.use_suihua_dew"}, {"plot_id", selected}}},
               {"ad", R::copy_dict(xinhuo, "dew_ad")}};
}

}  // namespace

// ============================================================================
// Header
// ============================================================================

bool FarmViewModel::monthly_view(const Value& snapshot) {
  // Either sign is enough: the calendar's era, or a day past 30. Day 30 itself still counts as
  // daily unless the era says otherwise.
  return R::text(R::section(snapshot, "calendar_overview"), "era") == "manor_monthly" ||
         R::whole(snapshot, "day", 1) > 30;
}

std::string FarmViewModel::header_text(const Value& snapshot, const std::string& suffix,
                                       int64_t fallback_day) {
  const Value& clock = R::section(snapshot, "clock_overview");
  std::string date;
  // In month mode the clock's text is skipped and the calendar's date takes over. If that is empty
  // too, the fallback day is written out.
  if (!clock.empty() && !R::flag(clock, "month_mode")) date = R::text(clock, "header_text");
  if (date.empty()) date = R::text(R::section(snapshot, "calendar_overview"), "date_text");
  if (date.empty()) date = fmt("第%d日", fallback_day);
  // The separator appears only with a suffix: day 5 and "晴热" give "第5日 · 晴热", an empty suffix
  // gives "第5日".
  return suffix.empty() ? date : date + " · " + suffix;
}

std::string FarmViewModel::weather_text(const Value& snapshot) { return R::weather_text(snapshot); }

std::string FarmViewModel::weather_suffix(const std::string& text) {
  // The order settles mixed words: "阴雨" holds both a cloud and a rain character and counts as rain
  // because rain is tested first.
  if (has_any(text, {"雨"})) return "雨势";
  if (has_any(text, {"阴", "云"})) return "阴云";
  if (has_any(text, {"旱", "热"})) return "晴热";
  return "天色";
}

// ============================================================================
// Plots
// ============================================================================

Value FarmViewModel::plot_view(const Value& plot, int64_t selected_id, bool monthly) {
  // The view starts as a copy of the plot, so fields not written below pass through to the page.
  // Reads go to the original `plot`, which keeps the overwritten keys such as `progress` from
  // feeding back into the logic.
  Value p = plot.is_object() ? plot : Value::object();
  const int64_t id = R::whole(plot, "id");
  const std::string state = R::text(plot, "state");
  const std::string crop_id = R::text(plot, "crop_id");
  const std::string stage = R::text(plot, "stage");
  const bool ready = R::flag(plot, "harvest_ready");
  // An exact match, so "locked_tillable" does not count as locked; it gets its own `tillable` flag
  // and follows the open plots' texts.
  const bool locked = state == "locked";
  p["selected"] = id == selected_id;
  p["monthly"] = monthly;
  if (crop_id.empty()) {
    p["growth_note"] = "";
  } else {
    // The lower bound of one month covers short crops: 60 days read "约2月", 45 days also round to
    // 2, and 10 days would round to 0 but show as 1.
    const int64_t n = std::max<int64_t>(1, R::whole(plot, "growth_days", 60));
    p["growth_note"] = monthly ? fmt("约%d月", std::max<int64_t>(1, rounded(static_cast<double>(n) / 30.0)))
                               : fmt("生长期%d天", n);
  }
  p["locked"] = locked;
  // Ownership rests on the holding id, not on the lock, so a locked plot that belongs to a holding
  // can still be selected.
  const bool owned = !R::text(plot, "holding_id").empty();
  p["owned"] = owned;
  p["selectable"] = owned;
  p["tillable"] = state == "locked_tillable";
  // Stays false for both locked states. Otherwise a crop, a ripe harvest or one of the stage words
  // proves that the soil has been worked.
  bool tilled = false;
  if (!locked && state != "locked_tillable")
    tilled = !crop_id.empty() || ready || has_any(stage, {"翻土", "整垄", "收获", "浇水"});
  p["is_tilled"] = tilled;
  const bool watered = R::text(plot, "water_state", "dry") == "watered";
  p["is_watered"] = watered;
  // Either the stage text mentions fertility or the number has reached 80; 79 without the word
  // does not count.
  const bool ash = has_any(stage, {"肥力"}) || R::whole(plot, "fertility", 0) >= 80;
  p["has_ash"] = ash;
  // Ripeness is tested before the crop id, so a ready plot is "harvestable" even if its id is
  // empty.
  p["crop_stage"] = ready ? "harvestable" : crop_id.empty() ? "empty" : "growing";
  // 100 is kept for ripe plots. A growing one is capped at 99, so a plot at 60 of 60 days that is
  // not yet marked ready shows 99, and one at 20 of 60 shows 33.
  int64_t progress = 100;
  if (!ready) {
    // Keeps the division below from meeting zero. A plot without a growth time is measured against
    // 3 days, the same fallback the day count further down uses.
    const int64_t days = std::max<int64_t>(1, R::whole(plot, "growth_days", 3));
    progress = std::clamp<int64_t>(
        rounded(static_cast<double>(R::whole(plot, "growth_stage")) / static_cast<double>(days) * 100.0), 0,
        99);
  }
  p["growth_progress"] = progress;
  p["harvestable"] = ready;
  p["moisture"] = watered ? 100 : 24;
  const std::string crop = R::text(plot, "crop");
  // The lock goes first, so a locked plot shows as waste land whatever crop it records. The word
  // "无" in the crop field counts as no crop, just like an empty one.
  if (locked) {
    p["title"] = fmt("%d 号荒垄", id);
  } else if (!crop.empty() && crop != "无") {
    p["title"] = fmt("%d  %s·%s", id, crop, R::text(plot, "stage", "成长中"));
  } else if (tilled) {
    p["title"] = fmt("%d  新垄待苗", id);
  } else {
    p["title"] = fmt("%d  待开垦", id);
  }
  // One line has room for one fact, so the order is a ranking: lock, ripeness, growth, ash, water.
  // A bare plot with both ash and water mentions the ash.
  if (locked) {
    p["subtitle"] = "田产已入账·待扩种";
  } else if (ready) {
    p["subtitle"] = "成熟 100%·可收";
  } else if (!crop_id.empty()) {
    p["subtitle"] = fmt("成熟度 %d%%", progress);
  } else if (ash) {
    p["subtitle"] = "灰肥已入土";
  } else if (watered) {
    p["subtitle"] = "水痕未散";
  } else {
    p["subtitle"] = "摸摸土势";
  }
  // Replaces the plot's own icon and progress text with the badge and the reason. Open plots keep
  // the values they came with.
  if (locked) {
    const std::string reason = fmt("已归入%s；完成第一垄试种并留足壮苗后开放扩种。",
                                   R::text(plot, "holding_name", DEFAULT_HOLDING_NAME));
    p["crop_icon"] = LOCK_BADGE_ART;
    p["locked_reason"] = reason;
    p["progress"] = reason;
  }
  if (locked) {
    p["progress_value_text"] = "待扩种";
  } else if (ready) {
    p["progress_value_text"] = "成熟 100%";
  } else if (crop_id.empty()) {
    p["progress_value_text"] = "地块 0/1";
  } else {
    // A stored 0 is kept as 0 because the key's presence is tested, not its value; nothing is
    // divided by it here.
    const int64_t days = plot.contains("growth_days") ? R::whole(plot, "growth_days") : 3;
    // The stage is held between 0 and the day count, so 5 of 3 shows "成长 3/3". The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp does not allow.
    p["progress_value_text"] =
        fmt("成长 %d/%d",
            std::clamp<int64_t>(R::whole(plot, "growth_stage", 0), 0, std::max<int64_t>(0, days)), days);
  }
  return p;
}

// ============================================================================
// The view
// ============================================================================

std::string FarmViewModel::objective_crop(const Value& snapshot, const std::string& route_focus_id,
                                          const std::string& focus_action_id) {
  // An active story beat overrules the route: while one is set, the two focus arguments are not
  // looked at, and a beat not named below gives no objective crop.
  const std::string beat = R::text(R::section(snapshot, "mainline_flow"), "active_beat_id");
  if (beat.empty())  // no story to follow: the route's own focus
    return route_focus_id == "harvest" || focus_action_id == "harvest_first_sweet_potato" ? "sweet_potato"
                                                                                          : "";
  if (beat == "beat_first_harvest") return "sweet_potato";
  // The tomato stays the objective until one has been harvested; from a count of 1 on, this beat
  // falls through to the empty result.
  if (beat == "beat_tomato_table" &&
      R::whole(R::section(R::section(snapshot, "farm"), "harvested_crop_counts"), "tomato", 0) < 1)
    return "tomato";
  return "";
}

int64_t FarmViewModel::focus_plot_id(const Value& snapshot, const std::string& focus_id,
                                     const std::string& focus_action_id) {
  // Returns the id of the plot a focus points at, with 0 for "none". The kinds of focus are tested
  // in turn and the first that applies decides, so a watering focus with no dry plot gives 0 and
  // does not go on to look for a harvest.
  const Value& state_plots = R::list(R::section(snapshot, "farm"), "plots");
  const auto grows = [](const Value& p, const std::string& crop) { return R::text(p, "crop_id") == crop; };
  if (starts_with(focus_id, "plot_")) {
    // Skips the five characters of "plot_", so "plot_12" leaves "12".
    const std::string digits = focus_id.substr(5);
    // Only one to nine plain digits pass. That keeps std::stoll from throwing on text such as
    // "plot_x" or on a number too large for its type; such ids give 0.
    const bool number =
        !digits.empty() && digits.size() < 10 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    return number ? std::stoll(digits) : 0;
  }
  // Looks for sweet potatoes only: a dry plot with another crop is not offered. The first match in
  // list order wins.
  if (focus_id == "tool_water" || focus_action_id == "water_first_plot") {
    for (const Value& p : state_plots)
      if (grows(p, "sweet_potato") && R::text(p, "water_state") != "watered") return R::whole(p, "id");
    return 0;
  }
  if (focus_id == "harvest" || focus_action_id == "harvest_first_sweet_potato") {
    // The overview's plots are searched before the farm state's, so the state list matters only if
    // the overview shows nothing ripe.
    for (const Value& list : {R::list(R::section(snapshot, "farm_overview"), "plots"), state_plots})
      for (const Value& p : list)
        if (R::flag(p, "harvest_ready")) return R::whole(p, "id");
    return 0;
  }
  if (focus_id == "tomato" || focus_id == "pepper") {
    // A plot that already grows the crop comes before empty ground, so the focus stays with the
    // planting once it is made.
    for (const Value& p : state_plots)
      if (grows(p, focus_id)) return R::whole(p, "id");
    // The state is the outer loop, so open ground beats ground that still needs tilling wherever
    // they stand in the list: with plot 1 tillable and plot 2 normal, both empty, the result is 2.
    for (const char* wanted : {"normal", "locked_tillable"})
      for (const Value& p : state_plots)
        if (R::text(p, "crop_id").empty() && R::text(p, "state") == wanted) return R::whole(p, "id");
  }
  return 0;
}

int64_t FarmViewModel::selected_plot_id(const Value& snapshot) {
  const Value& farm = R::section(snapshot, "farm");
  // The presence of the key decides, so a 0 stored in the farm state is returned and the overview
  // is not asked. If neither has a selection the result is 0, while build_view starts from 1.
  if (farm.contains("selected_plot_id")) return R::whole(farm, "selected_plot_id");
  return R::whole(R::section(snapshot, "farm_overview"), "selected_plot_id", 0);
}

std::string FarmViewModel::active_holding_id(const Value& snapshot) {
  return R::text(R::section(snapshot, "farm"), "active_holding_id");
}

std::string FarmViewModel::harvest_summary(const Value& overview) {
  // The day's weather note heads the log every day of its weather: the row
  // names what the field did last, else the crop, else that nothing came in.
  const Value& log = R::section(overview, "growth_log");
  // The comparison below is by exact text. Only a record identical to this note is passed over;
  // one that merely mentions the weather can still become the summary.
  const std::string weather = R::text(R::section(overview, "weather_effect"), "record");
  for (const Value& r : R::list(log, "records"))
    if (r.is_string() && !r.get<std::string>().empty() && r.get<std::string>() != weather)
      return r.get<std::string>();
  // Reached when the log is empty or holds nothing but blanks, non-text entries and the weather
  // note.
  return R::text(log, "crop_name", HARVEST_NONE);
}

Value FarmViewModel::build_view(const Value& snapshot, const std::string& route_focus_id,
                                const std::string& focus_action_id) {
  const Value& overview = R::section(snapshot, "farm_overview");
  // One selected id serves both the plot views and the bottle, so the highlighted plot is also the
  // one the dew command names.
  const int64_t selected = R::whole(overview, "selected_plot_id", 1);
  const bool monthly = monthly_view(snapshot);
  Value plots = Value::array();
  for (const Value& p : R::list(overview, "plots")) plots.push_back(plot_view(p, selected, monthly));
  // A copy, because `ads_enabled` is added to it. The switch comes from the ad policy section, not
  // from the labour offer itself.
  Value labor = R::copy_dict(overview, "labor_ad");
  labor["ads_enabled"] = R::flag(R::section(snapshot, "ad_policy_overview"), "farm_labor_enabled");
  Value view = Value::object();
  view["top"] = header(snapshot, overview);
  view["plots"] = std::move(plots);
  view["tasks"] = R::list(overview, "tasks");
  // The route focus reorders the tools only; `actions` below still passes on the complete list,
  // including a planting card already moved into the tools.
  view["tools"] = tool_list(overview, route_focus_id);
  view["actions"] = R::list(overview, "actions");
  view["harvest_actions"] = R::list(overview, "harvest_actions");
  view["crop_growth_summary"] = R::copy_dict(overview, "crop_growth_summary");
  view["growth_log"] = R::copy_dict(overview, "growth_log");
  view["harvest_summary"] = harvest_summary(overview);
  view["suihua"] = bottle(snapshot, overview, selected, monthly);
  view["labor_ad"] = std::move(labor);
  view["gossips"] = R::list(overview, "gossip");
  view["selected_plot_id"] = selected;
  view["objective_crop"] = objective_crop(snapshot, route_focus_id, focus_action_id);
  return view;
}

// ============================================================================
// Result rows
// ============================================================================

namespace {

std::string item_icon(const Value& snapshot, const std::string& id) {
  // An icon named in the snapshot wins over the built-in choices, so the ids below matter only for
  // items it leaves out.
  const std::string own = R::text(R::section(snapshot, "item_icons"), id);
  if (!own.empty()) return own;
  if (id == "wood_ash") return FarmViewModel::ASH_TOOL_ART;
  if (id == "sweet_potato") return FarmViewModel::HARVEST_ART;
  if (id == "sweet_potato_slips") return FarmViewModel::GROWING_ART;
  if (id == "millet_grain" || id == "millet_seed" || id == "radish" || id == "radish_seed")
    return FarmViewModel::PLANT_ICON;
  return FarmViewModel::GENERIC_ICON;
}

int64_t whole_of(const Value& dict, const std::string& key) {
  if (!dict.is_object() || !dict.contains(key) || !dict[key].is_number()) return 0;
  return static_cast<int64_t>(std::trunc(dict[key].get<double>()));
}

// Adds the plus sign by hand, since a loss already prints its minus: 3 gives "+3" and -2 gives
// "-2". Zero would count as not positive, but change_rows filters it out beforehand.
Value row(const std::string& icon, const std::string& label, int64_t delta) {
  return Value{{"icon", icon},
               {"label", label},
               {"value", delta > 0 ? fmt("+%d", delta) : fmt("%d", delta)},
               {"positive", delta > 0}};
}

}  // namespace

Value FarmViewModel::change_rows(const Value& snapshot, const Value& result) {
  // The command's own record of what it changed: the card never guesses from two snapshots.
  const Value& changes = R::section(result, "changes");
  const Value& resources = R::section(changes, "resources");
  Value rows = Value::array();
  // Fixes the order of the resource rows and serves as the list of resources shown: a change to
  // one not named here gets no row.
  const std::pair<const char*, const char*> scalars[] = {{"water", "水量"}, {"energy", "体力"}};
  for (const auto& [key, label] : scalars) {
    const int64_t delta = whole_of(R::section(resources, key), "delta");
    if (delta != 0)
      rows.push_back(row(std::string(key) == "water" ? WATER_ICON : GENERIC_ICON, label, delta));
  }
  // Items follow the resources. A water delta of -2 with a `wood_ash` delta of 3 gives a "水量" row
  // of "-2" and then the ash row of "+3". A result without changes gives an empty array.
  for (const auto& [id, entry] : R::section(changes, "inventory").items()) {
    const int64_t delta = whole_of(entry, "delta");
    if (delta != 0) rows.push_back(row(item_icon(snapshot, id), PlayerFacingNames::name_of(id), delta));
  }
  return rows;
}

}  // namespace tv
