/*
 * Builds the water and food account books as plain display records: titled sections of label and
 * value rows, plus one outlook line. Both builders follow the same path: read figures from the
 * snapshot, lay out stock, income and spending, then choose the outlook by testing the worst state
 * first. Small helpers shape the rows and sections, so the two books share one layout. Nothing is
 * kept between calls, and the days that supplies last are taken from the snapshot's economy
 * section and not worked out here.
 */
#include "ui/view_models/world_hub/ResourceLedgerViewModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Text.h"
#include "ui/view_models/ViewReads.h"

namespace tv {

namespace {

using R = ViewReads;

// --- Player-facing texts -------------------------------------------------------
constexpr const char* WATER_TITLE = "用水账";
constexpr const char* WATER_STOCK = "水缸存量";
constexpr const char* WATER_IN_JAR = "水缸存水";
constexpr const char* WATER_CLEAN = "其中干净井水";
constexpr const char* WATER_MUDDY = "其中黄土浑水";
constexpr const char* WATER_LITRES = "%d升";
constexpr const char* WATER_SUPPLY_LABEL = "%s（每日自动）";
constexpr const char* WATER_SUPPLY_VALUE = "+%d升";
constexpr const char* WATER_SOURCE = "村口井挑水";
constexpr const char* WATER_INCOME_NOTE = "河边打水、集市买水要亲自取回，入了水缸才算数。";
constexpr const char* WATER_NEED_TOTAL = "全家每日需水";
constexpr const char* WATER_SHORT = "昨日就短了%d份水，再不想办法，病弱和怨气都要找上门。";
constexpr const char* WATER_MUDDY_USED = "昨日掺了%d份黄土浑水解渴，肠胃风险往上顶。";
constexpr const char* WATER_EMPTY = "水缸见底，今日就得去弄水。";
constexpr const char* WATER_LASTS = "按眼下进出，水缸的水还够撑%s。";
constexpr const char* WATER_FALLING = "每日进项补不上开销，水只会越用越少。";

constexpr const char* FOOD_TITLE = "口粮账";
constexpr const char* FOOD_STOCK = "家中存粮";
constexpr const char* FOOD_VALUE = "家中口粮折算";
constexpr const char* FOOD_LOOSE_GRAIN = "其中米缸散粮";
constexpr const char* FOOD_ITEM_LABEL = "%s %d%s";
constexpr const char* FOOD_ITEM_NAME = "口粮";
constexpr const char* FOOD_UNIT = "斤";
constexpr const char* FOOD_ITEM_VALUE = "折%s斤";
constexpr const char* FOOD_JIN = "%s斤";
constexpr const char* FOOD_INCOME_NOTE =
    "家里没有自己长出来的粮。田里收成、后山猎物、集市采买，入了库才算进项。";
constexpr const char* FOOD_NEED_TOTAL = "全家每日需粮";
constexpr const char* FOOD_HIRED_NOTE = "另有雇工口粮%d份（%s），账房每日从库中结清。";
constexpr const char* FOOD_EMPTY = "米缸已空，今日就得弄吃的，饿着肚子什么都做不成。";
constexpr const char* FOOD_LASTS = "照每日吃用，家里的粮还够撑%s。";
constexpr const char* FOOD_NO_COOKING = "家中无人开伙，存粮原封不动。";

constexpr const char* INCOME = "每日进项";
constexpr const char* SPENDING = "每日开销";
constexpr const char* LESS_THAN_A_DAY = "不到一天";
constexpr const char* DAYS = "%s天";
constexpr double FOOD_GOOD_DAYS = 5.0;

// Negative figures are cut to 0, so a stock of -3 shows as 0; a figure whose sign matters has to
// be read with R::whole instead.
int64_t count(const Value& dict, const char* key) { return std::max<int64_t>(0, R::whole(dict, key)); }

Value row(const std::string& label, const std::string& value) {
  return Value{{"label", label}, {"value", value}};
}

// A tone is added only through this overload; rows from the two-argument form carry no "tone" key
// at all.
Value row(const std::string& label, const std::string& value, const char* tone) {
  return Value{{"label", label}, {"value", value}, {"tone", tone}};
}

Value section(const char* title, Value rows) { return Value{{"title", title}, {"rows", std::move(rows)}}; }

Value outlook(const std::string& text, const char* tone) { return Value{{"text", text}, {"tone", tone}}; }

}  // namespace

std::string ResourceLedgerViewModel::one_decimal_text(double value) {
  const double r = round_half_away(value * 10.0) / 10.0;
  const double whole = round_half_away(r);
  // After rounding, r is a multiple of 0.1, so it lies either on a whole number or at least 0.1
  // away. The 0.05 limit separates the two cases despite floating-point error: 2.96 becomes 3.0
  // and prints "3", while 2.94 becomes 2.9.
  if (std::fabs(r - whole) < 0.05) return number_text(Value(static_cast<int64_t>(whole)));
  return fmt("%.1f", r);
}

std::string ResourceLedgerViewModel::days_text(double days) {
  // Tested before rounding, so 0.97 gives the "less than a day" text and not "1天". Zero and
  // negative values end here too.
  if (days < 1.0) return LESS_THAN_A_DAY;
  return fmt(DAYS, one_decimal_text(days));
}

Value ResourceLedgerViewModel::build_water_ledger_view(const Value& snapshot) {
  const Value& ledger = R::section(snapshot, "water_ledger");
  if (ledger.empty()) return Value::object();

  const int64_t in_jar = count(ledger, "camp_water");
  const int64_t clean = count(ledger, "clean_water");
  const int64_t muddy = count(ledger, "dirty_water");
  const int64_t supply = count(ledger, "daily_supply");
  const int64_t need = count(ledger, "daily_need");
  const int64_t shortage = count(ledger, "shortage");
  const int64_t muddy_used = count(ledger, "dirty_water_used");
  // Read without the cut at 0, because a negative balance changes both the wording and the tone of
  // the outlook below.
  const int64_t balance = R::whole(ledger, "daily_balance");

  Value stock = Value::array();
  // The jar's total is shown even at 0; the clean and muddy shares appear only when there is some
  // of them.
  stock.push_back(row(WATER_IN_JAR, fmt(WATER_LITRES, in_jar)));
  if (clean > 0) stock.push_back(row(WATER_CLEAN, fmt(WATER_LITRES, clean)));
  if (muddy > 0) stock.push_back(row(WATER_MUDDY, fmt(WATER_LITRES, muddy), "bad"));

  Value income = Value::array();
  if (supply > 0) {
    income.push_back(row(fmt(WATER_SUPPLY_LABEL, R::text(ledger, "supply_source", WATER_SOURCE)),
                         fmt(WATER_SUPPLY_VALUE, supply), "good"));
  }
  Value income_section = section(INCOME, std::move(income));
  // The note is set even when there is no daily supply, so the section still says something with
  // an empty row list.
  income_section["note"] = WATER_INCOME_NOTE;

  Value spending = Value::array();
  for (const Value& item : R::list(ledger, "need_items")) {
    if (!item.is_object()) continue;
    // An entry may be negative, which lowers the need: -2 is shown as "-2升" in the "good" tone.
    const int64_t amount = R::whole(item, "amount");
    spending.push_back(
        row(R::text(item, "label"), fmt(WATER_LITRES, amount), amount < 0 ? "good" : "normal"));
  }
  Value spending_section = section(SPENDING, std::move(spending));
  // The total is the ledger's own daily_need, not a sum of the rows above.
  spending_section["total"] = row(WATER_NEED_TOTAL, fmt(WATER_LITRES, need));

  Value out_look;
  // The first true case wins, so the order ranks the troubles. With a shortage of 2 and 1 muddy
  // portion used, only the shortage is told.
  if (shortage > 0) {
    out_look = outlook(fmt(WATER_SHORT, shortage), "bad");
  } else if (muddy_used > 0) {
    out_look = outlook(fmt(WATER_MUDDY_USED, muddy_used), "bad");
  } else if (in_jar == 0) {
    out_look = outlook(WATER_EMPTY, "bad");
  } else {
    std::string text = fmt(WATER_LASTS, days_text(R::real(R::section(snapshot, "economy"), "water_days")));
    // A balance of -1 adds the warning and lowers the tone to "normal"; a balance of 0 or more
    // keeps "good".
    if (balance < 0) text += WATER_FALLING;
    out_look = outlook(text, balance < 0 ? "normal" : "good");
  }

  Value sections = Value::array();
  sections.push_back(section(WATER_STOCK, std::move(stock)));
  sections.push_back(std::move(income_section));
  sections.push_back(std::move(spending_section));
  return Value{{"kind", "water"},
               {"title", WATER_TITLE},
               {"icon", WATER_ICON},
               {"sections", std::move(sections)},
               {"outlook", std::move(out_look)}};
}

Value ResourceLedgerViewModel::build_food_ledger_view(const Value& snapshot) {
  const Value& food = R::section(snapshot, "food_overview");
  const Value& breakdown = R::section(snapshot, "food_need_breakdown");
  const Value& hired = R::section(snapshot, "hired_rations");
  const double total_value = std::max(0.0, R::real(food, "total_food_value"));
  const double loose_grain = std::max(0.0, R::real(food, "grain_sheng"));

  Value stock = Value::array();
  if (total_value > 0) stock.push_back(row(FOOD_VALUE, fmt(FOOD_JIN, one_decimal_text(total_value))));
  if (loose_grain > 0) stock.push_back(row(FOOD_LOOSE_GRAIN, fmt(FOOD_JIN, one_decimal_text(loose_grain))));
  for (const Value& item : R::list(food, "items")) {
    if (!item.is_object()) continue;
    // Items with an amount of 0 or less get no row.
    const int64_t amount = count(item, "amount");
    if (amount <= 0) continue;
    stock.push_back(row(
        fmt(FOOD_ITEM_LABEL, R::text(item, "name", FOOD_ITEM_NAME), amount, R::text(item, "unit", FOOD_UNIT)),
        fmt(FOOD_ITEM_VALUE, one_decimal_text(R::real(item, "food_value")))));
  }

  Value income_section = section(INCOME, Value::array());
  income_section["note"] = FOOD_INCOME_NOTE;

  Value spending = Value::array();
  for (const Value& item : R::list(breakdown, "items")) {
    if (!item.is_object()) continue;
    spending.push_back(row(R::text(item, "label"), fmt(FOOD_JIN, one_decimal_text(R::real(item, "amount")))));
  }
  const double daily_need = R::real(breakdown, "total");
  Value spending_section = section(SPENDING, std::move(spending));
  spending_section["total"] = row(FOOD_NEED_TOTAL, fmt(FOOD_JIN, one_decimal_text(daily_need)));
  // The note takes its number from the ledger's total and not from the count of names, so the two
  // may differ. Entries that are not strings are left out before joining.
  if (const int64_t rations = count(hired, "total"); rations > 0) {
    std::vector<std::string> names;
    for (const Value& name : R::list(hired, "names")) {
      if (name.is_string()) names.push_back(name.get<std::string>());
    }
    spending_section["note"] = fmt(FOOD_HIRED_NOTE, rations, join(names, "、"));
  }

  const double food_days = R::real(R::section(snapshot, "economy"), "food_days");
  Value out_look;
  // An empty store comes first, so the days sentence is never shown without food.
  if (total_value <= 0) {
    out_look = outlook(FOOD_EMPTY, "bad");
  } else {
    // With no daily need, a number of days would mean nothing, so another sentence replaces it.
    // The tone still follows food_days: 5.0 gives "good", 4.9 gives "normal".
    const std::string text =
        daily_need <= 0 ? std::string(FOOD_NO_COOKING) : fmt(FOOD_LASTS, days_text(food_days));
    out_look = outlook(text, food_days >= FOOD_GOOD_DAYS ? "good" : "normal");
  }

  Value sections = Value::array();
  sections.push_back(section(FOOD_STOCK, std::move(stock)));
  sections.push_back(std::move(income_section));
  sections.push_back(std::move(spending_section));
  return Value{{"kind", "food"},
               {"title", FOOD_TITLE},
               {"icon", FOOD_ICON},
               {"sections", std::move(sections)},
               {"outlook", std::move(out_look)}};
}

}  // namespace tv
