/*
 * Assembles the monthly council page from the snapshot's calendar, forecast and weather sections,
 * putting default texts where a value is missing. One builder fills the view key by key, and the
 * helpers it calls shape one part each and share no state. The policy groups are read twice, once
 * for the cards and once for the selectable ten-day options. Lists are filtered for non-object
 * entries and the risk and change lists are cut to fixed lengths, while both silver texts draw on
 * the same chosen amount. Commands are only described in the view; nothing is carried out here.
 */
#include "ui/view_models/period/PeriodCouncilViewModel.h"

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"
#include "ui/gameplay/weather/IWeatherSystem.h"
#include "ui/view_models/ViewReads.h"

namespace tv {

namespace {

using R = ViewReads;

// --- Player-facing texts -------------------------------------------------------
constexpr const char* TITLE = "月度议事厅";
constexpr const char* SUBTITLE = "建庄方略";
constexpr const char* DATE_DEFAULT = "第30日";
constexpr const char* TURN_DEFAULT = "月度经营";
constexpr const char* DAILY_TURN_PREFIX = "逐日求生";
// The number is the beat index of the day: beat 2 reads "月度经营 · 第2旬".
constexpr const char* MONTH_TURN = "月度经营 · 第%d旬";
constexpr const char* WEATHER_LEVEL = "当前天象";
constexpr const char* HERO_CAPTION = "四方议定，一月方略便从这里落到田、坊、市、墙。";
constexpr const char* GROUP_TITLE = "方针";
constexpr const char* ACTIVE_TITLE = "待议";
constexpr const char* ACTIVE_BODY = "本项方针尚未拍板。";
constexpr const char* RISK_TITLE = "风险";
constexpr const char* RISK_LEVEL = "中等";
constexpr const char* RISK_HIGH = "偏高";
constexpr const char* PLACEHOLDER_RISK_TITLE = "月中变故";
constexpr const char* PLACEHOLDER_RISK_BODY = "暂无额外变故。";
constexpr const char* PLACEHOLDER_RISK_LEVEL = "偏低";
constexpr const char* SILVER_LABEL = "预计银钱%s文";
// Appended to the label above only when a cost stays unpaid. It takes a signed text first and a
// plain number second.
constexpr const char* SILVER_LABEL_UNPAID = "（实际扣减%s，欠款%d文）";
// The placeholders take the grain, the soap and then the finished silver text, in that order;
// rewording must keep both order and kinds.
constexpr const char* SUMMARY =
    "本月账页将一次性汇总田地、工坊、贸易、人事和防务。预计入仓红薯%d份，肥皂%d块，周转钱%s。";
constexpr const char* SUMMARY_UNPAID = "（另有欠款%d文）";

constexpr const char* CONFIRM_TITLE = "确认本月方略";
constexpr const char* CONFIRM_DESC = "按四项方略排定本月营生";
constexpr const char* CONFIRM_COST = "不触发30次日事件";
constexpr const char* RETURN_TITLE = "返回调整";
constexpr const char* RETURN_DESC = "先回村庄看看各处账面";
constexpr const char* RETURN_COST = "保留当前方针";

// In order of preference: the first image that exists is shown, so a later entry matters only if
// those before it are absent.
constexpr const char* HERO_IMAGES[] = {
    "assets/images/transparent/26_yuedu/yuedu_hero_illustration.png",
    "assets/images/transparent/21_bg/bg_village.png",
    "assets/images/transparent/10_storylines/final.png",
    "assets/images/transparent/21_bg/bg_building.png",
};

// An exact count: longer lists are cut and shorter ones padded with placeholders.
constexpr size_t RISK_ITEMS = 3;
// An upper limit only; fewer rows are not padded.
constexpr size_t PROJECTED_ROWS = 4;

// "%+d": the sign always written, so zero reads +0.
std::string with_sign(int64_t value) {
  return value < 0 ? std::to_string(value) : "+" + std::to_string(value);
}

}  // namespace

Value PeriodCouncilViewModel::build_view(const Value& snapshot) {
  // Both sections are only read. The date and turn texts fall back to their defaults when the
  // calendar lacks them.
  const Value& calendar = R::section(snapshot, "calendar_overview");
  const Value& forecast = R::section(R::section(snapshot, "period_overview"), "forecast");
  Value view = Value::object();
  view["title"] = TITLE;
  view["title_image"] = TITLE_IMAGE;
  view["subtitle"] = SUBTITLE;
  view["subtitle_seal"] = SUBTITLE_SEAL;
  view["back_texture"] = BACK_TEXTURE;
  view["date_text"] = R::text(calendar, "date_text", DATE_DEFAULT);
  view["turn_text"] = R::text(calendar, "turn_text", TURN_DEFAULT);
  // The council sits for a month: on the day it opens before the calendar has
  // turned to months, its header reads that month and beat, not the day twice
  // ("第30日 · 逐日求生 · 第30日").
  if (R::text(calendar, "turn_text").starts_with(DAILY_TURN_PREFIX) && has(snapshot, "day")) {
    // Date and turn are replaced together from the same day number, so the two header parts cannot
    // name different beats. This needs both the daily prefix in the turn text and a day in the
    // snapshot; otherwise the calendar's texts stand.
    const int64_t day = R::whole(snapshot, "day", 1);
    view["date_text"] = TimeProgressionSystem::month_beat_text(day);
    view["turn_text"] = fmt(MONTH_TURN, TimeProgressionSystem::beat_index(day));
  }
  view["weather_forecast"] = _weather_forecast(snapshot);
  view["hero_image"] = _hero_image(snapshot);
  view["hero_caption"] = _hero_caption();
  view["policy_groups"] = _policy_groups(R::list(calendar, "policy_groups"));
  // Gets the whole calendar rather than the groups alone, because it also needs the policy now in
  // force to mark the active option.
  view["ten_day"] = _ten_day_section(calendar);
  view["risk_forecast"] = _risk_items(R::list(calendar, "risk_forecast"));
  view["projected_changes"] = _projected_changes(R::list(calendar, "projected_changes"));
  view["silver_summary"] = _silver_summary(forecast);
  view["summary"] = _summary_text(forecast);

  Value actions = Value::array();
  // Confirming carries a command that advances the period. Returning carries none, so a reader of
  // the actions must cope with an entry without a command and tell it by its id.
  actions.push_back(Value{{"id", "advance_period"},
                          {"title", CONFIRM_TITLE},
                          {"description", CONFIRM_DESC},
                          {"cost", CONFIRM_COST},
                          {"type", "primary"},
                          {"state", "available"},
                          {"texture", CONFIRM_TEXTURE},
                          {"command", {{"type", "calendar.advance_period"}}}});
  actions.push_back(Value{{"id", "return_adjust"},
                          {"title", RETURN_TITLE},
                          {"description", RETURN_DESC},
                          {"cost", RETURN_COST},
                          {"type", "secondary"},
                          {"state", "available"},
                          {"texture", RETURN_TEXTURE}});
  view["actions"] = std::move(actions);
  return view;
}

// Reduces the weather to one short word, trying the overview's names, then its current text, then
// the snapshot's weather value.
Value PeriodCouncilViewModel::_weather_forecast(const Value& snapshot) {
  const Value& overview = R::section(snapshot, "weather_overview");
  std::string text =
      has(overview, "weather_name") ? R::text(overview, "weather_name") : R::text(overview, "name");
  // Also reached when weather_name is present but empty; name is not tried in that case.
  if (text.empty()) text = R::text(overview, "current_text");
  // Only the part before the first separator is kept: "晴 / 有风" becomes "晴", and the next cut makes
  // "小雨 三级" into "小雨". A text that begins with a space is cut to nothing and so ends in the
  // fallback below.
  if (const size_t cut = text.find(" / "); cut != std::string::npos) text = text.substr(0, cut);
  if (const size_t cut = text.find(' '); cut != std::string::npos) text = text.substr(0, cut);
  if (text.empty()) text = IWeatherSystem::weather_text_for_weather(R::text(snapshot, "weather"));
  return Value{{"desc", text}, {"level", WEATHER_LEVEL}};
}

std::string PeriodCouncilViewModel::_hero_image(const Value&) {
  for (const char* path : HERO_IMAGES) {
    // The existence check needs the resource prefix, but the path is returned without it, as the
    // list holds it. If no candidate exists the result is empty, which a reader must handle.
    if (files::exists(std::string("res://") + path)) return path;
  }
  return "";
}

std::string PeriodCouncilViewModel::_hero_caption() { return HERO_CAPTION; }

// Flattens the active policy of a group into title, body and cost. A group with none chosen shows
// the "待议" texts, and its options are passed on without filtering.
Value PeriodCouncilViewModel::_policy_groups(const Value& groups) {
  Value out = Value::array();
  for (const Value& group : groups) {
    if (!group.is_object()) continue;
    const Value& active = R::section(group, "active");
    out.push_back(Value{{"category", R::text(group, "category")},
                        {"title", R::text(group, "title", GROUP_TITLE)},
                        {"icon", R::text(group, "icon")},
                        {"card_texture", R::text(group, "card_texture")},
                        {"active_title", R::text(active, "title", ACTIVE_TITLE)},
                        {"active_body", R::text(active, "body", ACTIVE_BODY)},
                        {"active_cost", R::text(active, "cost")},
                        {"options", R::list(group, "options")}});
  }
  return out;
}

Value PeriodCouncilViewModel::_ten_day_section(const Value& calendar) {
  const Value& current = R::section(calendar, "ten_day_policy_view");
  // An empty id means no policy is in force. The active flag tests for that, otherwise an option
  // without an id would equal the empty current id and be marked as chosen.
  const std::string current_id = current.empty() ? "" : R::text(current, "id");
  Value groups = Value::array();
  for (const Value& group : R::list(calendar, "policy_groups")) {
    if (!group.is_object()) continue;
    const std::string category = R::text(group, "category");
    Value options = Value::array();
    for (const Value& option : R::list(group, "options")) {
      if (!option.is_object()) continue;
      const std::string id = R::text(option, "id");
      // The command names the group's category as well as the policy id, so an option can be sent
      // off without knowing which group it came from.
      options.push_back(Value{
          {"id", id},
          {"title", R::text(option, "title")},
          {"body", R::text(option, "body")},
          {"active", !current_id.empty() && id == current_id},
          {"command", {{"type", "calendar.set_ten_day_policy"}, {"category", category}, {"policy_id", id}}}});
    }
    groups.push_back(Value{{"category", category},
                           {"title", R::text(group, "title", GROUP_TITLE)},
                           {"options", std::move(options)}});
  }
  return Value{{"current", current}, {"groups", std::move(groups)}};
}

// Keeps the first three usable risks in their order. With one usable entry, two placeholders
// follow; with five, the last two are left out.
Value PeriodCouncilViewModel::_risk_items(const Value& raw_items) {
  Value items = Value::array();
  for (const Value& raw : raw_items) {
    if (!raw.is_object()) continue;
    // The level is settled once, so a risk without one shows "中等" together with the matching
    // middle badge.
    const std::string level = R::text(raw, "level", RISK_LEVEL);
    items.push_back(Value{{"title", R::text(raw, "title", RISK_TITLE)},
                          {"body", R::text(raw, "body")},
                          {"level", level},
                          {"badge", _risk_badge(level)}});
    // Tested after the append and only for kept entries, so skipped ones do not use up a place.
    if (items.size() == RISK_ITEMS) break;
  }
  while (items.size() < RISK_ITEMS) {
    items.push_back(Value{{"title", PLACEHOLDER_RISK_TITLE},
                          {"body", PLACEHOLDER_RISK_BODY},
                          {"level", PLACEHOLDER_RISK_LEVEL},
                          {"badge", RISK_LOW_BADGE}});
  }
  return items;
}

// Compares the displayed level text itself, so changing the wording of a level here or in the data
// changes the badge. A level other than "偏高" or "中等" gets the low badge.
std::string PeriodCouncilViewModel::_risk_badge(const std::string& level) {
  if (level == RISK_HIGH) return RISK_HIGH_BADGE;
  if (level == RISK_LEVEL) return RISK_MIDDLE_BADGE;
  return RISK_LOW_BADGE;
}

// Rows pass through unchanged, at most the first four objects; an empty list gives an empty
// section.
Value PeriodCouncilViewModel::_projected_changes(const Value& raw_items) {
  Value rows = Value::array();
  for (const Value& raw : raw_items) {
    if (!raw.is_object()) continue;
    rows.push_back(raw);
    if (rows.size() == PROJECTED_ROWS) break;
  }
  return rows;
}

namespace {

int64_t silver_change(const Value& forecast) {
  // The affordable amount is preferred by presence, not by size, so an affordable change of 0 is
  // used rather than silver_wen. Both silver texts go through here, which keeps their amounts
  // equal.
  return has(forecast, "affordable_silver_delta") ? R::whole(forecast, "affordable_silver_delta")
                                                  : R::whole(forecast, "silver_wen");
}

}  // namespace

// A change of -120 with 30 unpaid gives "预计银钱-120文（实际扣减-120，欠款30文）". With nothing unpaid the
// bracket is left out, and a change of 0 reads "预计银钱+0文".
Value PeriodCouncilViewModel::_silver_summary(const Value& forecast) {
  const int64_t delta = silver_change(forecast);
  const int64_t unpaid = R::whole(forecast, "unpaid_cost");
  std::string label = fmt(SILVER_LABEL, with_sign(delta));
  if (unpaid > 0) label += fmt(SILVER_LABEL_UNPAID, with_sign(delta), unpaid);
  return Value{{"delta", delta}, {"unpaid", unpaid}, {"label", label}};
}

std::string PeriodCouncilViewModel::_summary_text(const Value& forecast) {
  const int64_t unpaid = R::whole(forecast, "unpaid_cost");
  // The unit is joined to the amount before the unpaid note is added, giving for instance
  // "-120文（另有欠款30文）".
  std::string silver = _signed_amount(silver_change(forecast), "文");
  if (unpaid > 0) silver += fmt(SUMMARY_UNPAID, unpaid);
  return fmt(SUMMARY, R::whole(forecast, "grain_gain"), R::whole(forecast, "soap_gain"), silver);
}

std::string PeriodCouncilViewModel::_signed_amount(int64_t value, const std::string& unit) {
  // Only a positive amount gets a sign added; a negative one brings its own, and zero reads "0文",
  // unlike the +0 of the silver label.
  if (value > 0) return "+" + std::to_string(value) + unit;
  return std::to_string(value) + unit;
}

}  // namespace tv
