// WorkshopSystem. Sections: the command table; texts; small helpers;
// construction and the normalised section; selecting and starting a batch;
// the rush; craftsmen at the furnace; the two rewarded commands; the time
// advance; the read model.

#include "ui/gameplay/workshop/WorkshopSystem.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/Clock.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/InventoryReservationResolver.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/core/RollBuffer.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"
#include "ui/gameplay/workshop/WorkshopQueue.h"
#include "ui/gameplay/workshop/WorkshopReadModel.h"

namespace tv {

using namespace kit;

// Only a craft takes a roll, and only below a sure success.
const CommandTable<WorkshopSystem>& WorkshopSystem::command_table() {
  // Built once, on the first call. Each row gives a command's name, its check, its build and its
  // preview; selecting a recipe has no preview. The builds for craft, rush and rewarded completion
  // dereference a recipe or slot index without testing it, so they rely on their check having
  // accepted the same state and command first.
  static const CommandTable<WorkshopSystem> table{
      {"workshop.select_recipe", &WorkshopSystem::check_select, &WorkshopSystem::build_select, nullptr},
      {"workshop.craft", &WorkshopSystem::check_craft, &WorkshopSystem::build_craft,
       &WorkshopSystem::preview_craft},
      {"workshop.rush", &WorkshopSystem::check_rush, &WorkshopSystem::build_rush,
       &WorkshopSystem::preview_rush},
      {"workshop.rewarded_add_queue_slot", &WorkshopSystem::check_add_slot, &WorkshopSystem::build_add_slot,
       &WorkshopSystem::preview_add_slot},
      {"workshop.rewarded_complete", &WorkshopSystem::check_complete, &WorkshopSystem::build_complete,
       &WorkshopSystem::preview_complete},
      {"workshop.assign_craftsman", &WorkshopSystem::check_assign, &WorkshopSystem::build_assign,
       &WorkshopSystem::preview_assign},
  };
  return table;
}

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* UNKNOWN_TITLE = "配方未知";
constexpr const char* UNKNOWN_BODY = "工坊中未见这一页配方。";
constexpr const char* UNKNOWN_EMPHASIS = "配方";
// There is no fixed body to go with this title: the text comes from the recipe book's
// `requirement_failure`, which names the requirement that failed.
constexpr const char* NOT_READY_TITLE = "条件未齐";
constexpr const char* FULL_TITLE = "队列已满";
constexpr const char* FULL_BODY = "炉火和木案都占着，先等一件物事落成。";
constexpr const char* SHORT_TITLE = "材料不足";
// `%s` takes the recipe's name through `fmt`. A text and its call have to agree on the number and
// order of placeholders, here and in the texts below.
constexpr const char* SHORT_BODY = "凑不齐制作%s所需的工料。";
constexpr const char* TIRED_TITLE = "气力不足";
// The title of this refusal is also passed as its emphasis word, so changing the title changes
// what is emphasised.
constexpr const char* TIRED_BODY = "你手脚发软，炉火再旺也得有人守着。";
constexpr const char* EMPTY_TITLE = "队列已空";
constexpr const char* EMPTY_BODY = "没有正在打造的物件，催也白催。";
constexpr const char* NO_OUTPUT_TITLE = "配方缺产物";
constexpr const char* NO_OUTPUT_BODY = "这页工单没写清落成物，不能糊弄入仓。";
constexpr const char* NO_OUTPUT_EMPHASIS = "工单";
constexpr const char* NO_CRAFTSMAN_TITLE = "工匠未就位";
constexpr const char* NO_CRAFTSMAN_BODY = "这位工匠还未解锁，不能硬派到炉前。";
constexpr const char* NO_CRAFTSMAN_EMPHASIS = "工匠";
constexpr const char* REWARD_EMPHASIS = "广告奖励";
constexpr const char* NO_RECEIPT_TITLE = "奖励凭据缺失";
constexpr const char* SLOT_NO_RECEIPT_BODY = "只有广告完成回调才能加开工位。";
constexpr const char* DONE_NO_RECEIPT_BODY = "只有广告完成回调才能加急落成。";
constexpr const char* HONOURED_TITLE = "奖励已经到账";
constexpr const char* SLOT_HONOURED_BODY = "同一笔广告交易不能重复加开。";
constexpr const char* DONE_HONOURED_BODY = "同一笔广告交易不能重复落成。";
constexpr const char* UNCONFIRMED_TITLE = "广告凭据无效";
constexpr const char* UNCONFIRMED_BODY = "广告服务没有这次观看完成且未领取的记录，奖励不能发放。";
constexpr const char* SLOT_ALIVE_TITLE = "工位还在生效";
constexpr const char* SLOT_ALIVE_BODY = "临时工位还没到期，到期后可再看广告续开。";
constexpr const char* IDLE_FURNACE_TITLE = "炉上无活";
constexpr const char* IDLE_FURNACE_BODY = "没有正在打造的物件，先开一炉再看广告。";

constexpr const char* SELECT_TITLE = "选定配方";
constexpr const char* SELECT_BODY = "你翻开了%s的图纸。";
constexpr const char* CRAFT_TITLE = "开始开炉";
constexpr const char* CRAFT_BODY = "叮当声起，工匠开始打造%s。";
constexpr const char* CRAFT_FIRESEED_LINE = "\n火种强化：";
constexpr const char* CRAFT_LOG = "%s安排制作了%s";  // the player, the recipe
constexpr const char* PRECISION_TEXT = "温度计控住火候";
constexpr const char* DONE_TITLE = "工坊落成";
constexpr const char* DONE_BODY = "%s从木案上收起，已经记入仓册。";
constexpr const char* FAILED_TITLE = "本批未成";
constexpr const char* FAILED_BODY = "%s这一批火候失手，原料已经耗掉，却没有能入仓的成品。先补料再开下一炉。";
// Both emphasis words occur literally in FAILED_BODY. Rewording the body means rewording these as
// well, or the emphasis no longer matches any text.
constexpr const char* FAILED_EMPHASIS_1 = "火候失手";
constexpr const char* FAILED_EMPHASIS_2 = "补料";
constexpr const char* DONE_LOG = "%s落成入仓";
constexpr const char* FAILED_LOG = "%s火候失手，本批未成";
constexpr const char* RUSH_TITLE = "炉火加旺";
constexpr const char* RUSH_BODY = "你添柴拉风箱，%s的进度快了一截。";
constexpr const char* RUSH_LOG = "%s加急催火";
constexpr const char* RUSH_DONE_LOG = "%s加急落成";
constexpr const char* ASSIGN_TITLE = "安排掌炉";
constexpr const char* ASSIGN_ON_SLOT_BODY = "%s接过当前工单，炉火一稳，落成日子也跟着近了。";
constexpr const char* ASSIGN_BODY = "%s站到炉前，后续工单火候更稳。";
constexpr const char* ASSIGN_LOG = "%s掌炉，炉火更稳";
constexpr const char* LU_ARRIVES_LOG = "%s听说你窑火兴旺，带着凿子来投";
constexpr const char* LU_NAME = "鲁石匠";
constexpr const char* CRAFTSMAN_FALLBACK = "工匠";
constexpr const char* SLOT_GRANT_TITLE = "临时工位已开";
// The hour is written out here and again in the preview text, while the real expiry is computed
// from AD_QUEUE_SLOT_DURATION_SEC. A change to that constant has to be carried into both texts by
// hand.
constexpr const char* SLOT_GRANT_BODY = "炉边加了一张木案，1 小时内可以多打造一件；已在制作的工单不受影响。";
constexpr const char* SLOT_GRANT_LOG = "看广告加开了一个临时工位";
constexpr const char* INSTANT_TITLE = "加急落成";
constexpr const char* INSTANT_BODY = "%s趁炉火正旺当场落成，已记入仓册；这一批火候稳稳的。";
constexpr const char* INSTANT_EMPHASIS = "必成落成";
constexpr const char* INSTANT_LOG = "%s看广告加急落成";
// Log entries written by a player's command carry this label; those written by the time advance
// carry TODAY.
constexpr const char* JUST_NOW = "刚刚";
constexpr const char* TODAY = "今日";

constexpr const char* PREVIEW_CRAFT_TITLE = "开始制作";
constexpr const char* PREVIEW_CRAFT_BODY = "叮当开炉，打造%s。";
constexpr const char* PREVIEW_RUSH_TITLE = "加急炉火";
constexpr const char* PREVIEW_RUSH_BODY = "添柴催火，把最前面的工单赶出来。";
constexpr const char* PREVIEW_ASSIGN_BODY = "%s到炉前主事，今日工单火候更稳。";
constexpr const char* PREVIEW_SLOT_TITLE = "看广告加开工位";
constexpr const char* PREVIEW_SLOT_BODY = "看一段广告，加开一个临时工位，1 小时内可以多打造一件。";
constexpr const char* PREVIEW_INSTANT_TITLE = "看广告加急落成";
constexpr const char* PREVIEW_INSTANT_BODY = "看一段广告，炉上这件器物立刻落成，且这一批必成。";

// Handed to the roll buffer as the fallback value of a craft's roll. Used as a roll it succeeds at
// a rate of 51 (0.5 < 0.51) and fails at 50, because the comparison is strict.
constexpr double FALLBACK_ROLL = 0.5;
// Work arrives in twelfths of a minute, which doubles cannot hold exactly. Without this margin a
// sum such as 11.9999999999 would be floored to 11 and the finished minute would come one advance
// late.
constexpr double WHOLE_MINUTE_TOLERANCE = 0.000001;

// --- Small helpers ----------------------------------------------------------------

void add_log(Value& section, const std::string& text, int64_t day, const char* time_ago) {
  // The log runs newest first: the new entry opens a fresh list and the old ones follow in their
  // order.
  Value logs = Value::array();
  logs.push_back(Value{{"text", text}, {"day", day}, {"time_ago", time_ago}});
  for (const Value& entry : array_ref(section, "logs")) {
    // The size is tested before each copy, so the new entry counts towards LOG_LIMIT and the
    // oldest entries are the ones that drop out.
    if (static_cast<int64_t>(logs.size()) >= WorkshopSystem::LOG_LIMIT) break;
    logs.push_back(entry);
  }
  section["logs"] = std::move(logs);
}

int64_t today(const Value& state) { return TimeProgressionSystem::absolute_day_from_state(state); }

// A slot without a name falls back to the recipe book's name for a missing recipe, "器物".
std::string slot_name(const Value& slot) {
  return member_text_or(slot, "name", WorkshopRecipeBook::recipe_name(nullptr));
}

// Trimming makes an id of nothing but blanks count as missing, and lets a padded id match the one
// already recorded. Checks and builds both go through here, so they compare and store the same
// form.
std::string transaction_of(const Value& command) { return trim(member_text(command, "transaction_id")); }

// Adds a batch's output into the store's change.
void add_output(const Value& output, Value& inventory) {
  for (const auto& [item, amount] : output.items()) {
    // Amounts are added to what is already there, so two batches yielding 2 and 3 of one item
    // leave 5. Zero amounts are skipped to keep empty entries out of the change.
    if (as_int(amount) != 0) inventory[item] = get_int(inventory, item, 0) + as_int(amount);
  }
}

// The store's change, and the acquisition ledger's record of what the workshop brought in.
void add_store_effects(Value& effects, const Value& inventory) {
  // With nothing gained neither key is written, so the effects carry no empty store change.
  if (inventory.empty()) return;
  effects["inventory_change"] = inventory;
  Value ledger = Value::object();
  for (const auto& [item, amount] : inventory.items()) {
    // The ledger records gains only, keyed by item and then by source: 5 of an item becomes {item:
    // {"workshop": 5}}.
    if (as_int(amount) > 0) ledger[item] = Value{{"workshop", as_int(amount)}};
  }
  if (!ledger.empty()) effects["acquisition_ledger_change"] = std::move(ledger);
}

int64_t craftsman_bonus(const Value& slot) {
  // The bonus is a percentage of the batch's whole time, returned as extra work minutes per day. A
  // `time_total` of 90 with a bonus of 20 gives 18 minutes a day. Zero or negative bonuses give
  // nothing, and a missing total counts as 1.
  const int64_t bonus = get_int(slot, "efficiency_bonus", 0);
  if (bonus <= 0) return 0;
  return round_to_int(static_cast<double>(std::max<int64_t>(1, get_int(slot, "time_total", 0)) * bonus) /
                      100.0);
}

// What a working slot still has to do: a missing `time_left` counts as the whole batch.
int64_t time_left_of(const Value& slot) {
  // A stored 0 is a number and stays 0; only a missing or non-numeric value falls back to the
  // total. That fallback is at least 1, so a slot with neither field still has a minute to work.
  const Value* left = find(slot, "time_left");
  return left != nullptr && is_number(*left) ? as_int(*left)
                                             : std::max<int64_t>(1, get_int(slot, "time_total", 0));
}

// Copies the craftsman's details into the slot, replacing those of anyone there before. The time
// advance reads the bonus from the slot, not from the craftsmen list, so a later change to the
// list does not reach a running batch by itself.
void put_craftsman(Value& slot, const Value& craftsman) {
  slot["craftsman_id"] = member_text(craftsman, "id");
  slot["craftsman_name"] = member_text_or(craftsman, "name", CRAFTSMAN_FALLBACK);
  slot["efficiency_bonus"] = std::max<int64_t>(0, get_int(craftsman, "efficiency", 0));
}

void add_processed(Value& section, const std::string& id) {
  // The id is appended once, and the oldest ids leave from the front when the list outgrows its
  // limit. `transaction_refusal` looks ids up in this list to refuse a reward that has already
  // been granted.
  Value processed = get_array(section, "processed_reward_transactions");
  if (!list_has_text(processed, id)) processed.push_back(id);
  while (static_cast<int64_t>(processed.size()) > WorkshopSystem::PROCESSED_TRANSACTION_LIMIT)
    processed.erase(processed.begin());
  section["processed_reward_transactions"] = std::move(processed);
}

}  // namespace

// ============================================================================
// Construction and the normalised section
// ============================================================================

WorkshopSystem::WorkshopSystem(const Value& recipe_data, const Value& balance, const Value& paused_prefixes,
                               const Value& squad_config, const Value& item_catalog)
    : _book(recipe_data, balance, paused_prefixes, squad_config, item_catalog),
      _rows(std::make_shared<RowsSlot>()) {}

std::string WorkshopSystem::format_work_duration(int64_t minutes, int64_t per_shichen) {
  return WorkshopQueue::format_work_duration(minutes, per_shichen);
}

// Whole seconds of real time, not game time. The temporary slot's expiry is measured on this
// clock, while batches progress by elapsed shichen.
int64_t WorkshopSystem::now() { return static_cast<int64_t>(std::floor(Clock::unix_time())); }

Value WorkshopSystem::initial_state() const {
  // A fresh section has no `assigned_craftsman_id` and no `processed_reward_transactions`; the
  // first assignment and the first rewarded command write them.
  return Record(6)("selected_recipe_id", _book.default_recipe_id())("level", 0)(
             "completed_recipe_counts", Value::object())("queue", WorkshopQueue::initial_queue())(
             "craftsmen", WorkshopRecipeBook::initial_craftsmen())("logs", Value::array())
      .v;
}

// Works on a copy and never alters `state`. A missing, non-object or empty section becomes the
// initial one; otherwise only fields that are absent or of the wrong type are replaced. An array
// that exists is kept even when empty. The builds edit this copy and return it whole as
// `workshop_change`.
Value WorkshopSystem::normalized_section(const Value& state) const {
  const Value* stored = find(state, "workshop");
  if (stored == nullptr || !stored->is_object() || stored->empty()) return initial_state();
  Value s = *stored;
  if (member_text(s, "selected_recipe_id").empty()) s["selected_recipe_id"] = _book.default_recipe_id();
  if (!value_ref(s, "completed_recipe_counts").is_object()) s["completed_recipe_counts"] = Value::object();
  if (!value_ref(s, "queue").is_array()) s["queue"] = WorkshopQueue::initial_queue();
  if (!value_ref(s, "craftsmen").is_array()) s["craftsmen"] = WorkshopRecipeBook::initial_craftsmen();
  if (!has(s, "assigned_craftsman_id")) s["assigned_craftsman_id"] = "";
  if (!value_ref(s, "logs").is_array()) s["logs"] = Value::array();
  if (!value_ref(s, "processed_reward_transactions").is_array())
    s["processed_reward_transactions"] = Value::array();
  return s;
}

// Hands the pause rule to the queue as a predicate, since the list of paused prefixes lives in the
// recipe book. It is called after a slot has been filled or emptied and after each time advance.
void WorkshopSystem::paused_promote(Value& queue) const {
  WorkshopQueue::promote(queue, [this](const std::string& id) { return _book.paused(id); });
}

Value WorkshopSystem::batch_output(const Value& slot) const {
  // The output stored in the slot when the batch began comes first, so tools gained or lost since
  // then do not change what it yields. The recipe's plain output serves only slots that carry
  // none. With neither, the result is empty, and the checks that need an output refuse on that.
  const Value& own = dict_ref(slot, "output");
  if (!own.empty()) return own;
  const Value* recipe = _book.recipe(WorkshopQueue::recipe_of(slot));
  return recipe != nullptr ? get_dict(*recipe, "output") : Value::object();
}

// ============================================================================
// Selecting a recipe and starting a batch
// ============================================================================

Verdict WorkshopSystem::check_select(const Value& /*state*/, const Value& command) const {
  // Only the recipe's existence is tested here. Requirements, a free slot and materials are left
  // to `check_craft`, so a player may select a recipe that cannot be started yet.
  if (_book.recipe(member_text(command, "recipe_id")) == nullptr)
    return refusal(UNKNOWN_TITLE, UNKNOWN_BODY, words({UNKNOWN_EMPHASIS}));
  return {};
}

Value WorkshopSystem::build_select(const Value& state, const Value& command, Value& /*rolls*/) const {
  const std::string id = member_text(command, "recipe_id");
  Value section = normalized_section(state);
  section["selected_recipe_id"] = id;
  const std::string name = WorkshopRecipeBook::recipe_name(_book.recipe(id));
  return accepted(Value{{"workshop_change", std::move(section)}},
                  success_result(SELECT_TITLE, fmt(SELECT_BODY, name), words({name})));
}

std::string WorkshopSystem::craft_recipe_id(const Value& section, const Value& command) const {
  // A recipe named in the command wins over the selected one, and the default recipe comes last.
  // Check, build and preview share this method so that all three speak of the same recipe.
  const std::string named = member_text(command, "recipe_id");
  if (!named.empty()) return named;
  return member_text_or(section, "selected_recipe_id", _book.default_recipe_id());
}

// The order of the tests decides which refusal the player sees: unknown recipe, unmet requirement,
// full queue, then short materials. `build_craft` depends on the first and third, as it
// dereferences both the recipe and the opening slot.
Verdict WorkshopSystem::check_craft(const Value& state, const Value& command) const {
  const Value section = normalized_section(state);
  const Value* recipe = _book.recipe(craft_recipe_id(section, command));
  if (recipe == nullptr) return refusal(UNKNOWN_TITLE, UNKNOWN_BODY, words({UNKNOWN_EMPHASIS}));
  if (const auto failure = _book.requirement_failure(state, *recipe))
    return refusal(NOT_READY_TITLE, *failure);
  if (!WorkshopQueue::opening_slot(value_ref(section, "queue"), WorkshopRecipeBook::workshop_level(state),
                                   now()))
    return refusal(FULL_TITLE, FULL_BODY);
  // These are the amounts after tools and squad have had their effect, the same ones `build_craft`
  // deducts. Testing the recipe's plain amounts could refuse a batch the player can afford.
  const Value materials = _book.effective_materials(state, *recipe);
  for (const auto& [item, count] : materials.items()) {
    // The resolver's available count is compared, not the raw store number. An item needed 3 times
    // with 2 available refuses the whole batch; exactly 3 is enough.
    if (InventoryReservationResolver::available_count(state, item) < as_int(count))
      return refusal(SHORT_TITLE, fmt(SHORT_BODY, WorkshopRecipeBook::recipe_name(recipe)));
  }
  return {};
}

Value WorkshopSystem::working_slot(const Value& state, const Value& section, const Value& recipe,
                                   const Value& opening, size_t index, bool success) const {
  // Time, success rate and output are worked out once and stored in the slot. Later changes in
  // squad or tools do not touch a batch already started.
  const int64_t minutes = _book.effective_time(state, recipe);
  const int64_t rate = WorkshopRecipeBook::effective_success_rate(state, recipe);
  const std::string id = member_text(recipe, "id");
  // The outcome of the roll is stored at the start as `craft_success`, and the finishing code only
  // reads it. `time_left` starts equal to `time_total`. Only the first position starts as
  // "active"; any other starts as "queued".
  Value slot =
      Record(18)("id", id)("recipe_id", id)("name", WorkshopRecipeBook::recipe_name(&recipe))(
          "state", index == 0 ? "active" : "queued")("time_total", minutes)("time_left", minutes)(
          "time", WorkshopQueue::time_left_text(minutes, _book.work_minutes_per_shichen()))("progress", 0.0)(
          "efficiency", rate)("icon", member_text(recipe, "icon"))(
          "base_success_rate", WorkshopRecipeBook::base_success_rate(recipe))("actual_success_rate", rate)(
          "craft_success", success)("output", WorkshopRecipeBook::effective_output(state, recipe))
          .v;
  if (WorkshopRecipeBook::tool_acts(state, recipe, "glass_thermometer"))
    slot["precision_text"] = PRECISION_TEXT;
  // A batch in the temporary slot keeps its marking and its hour.
  if (WorkshopQueue::is_ad_slot(opening)) {
    // The new record replaces the opening slot entirely, so the marking has to be copied over
    // here; without it the slot would pass for a permanent one.
    slot["ad_slot"] = true;
    slot["ad_expires_at"] = get_int(opening, "ad_expires_at", 0);
  }
  // The assigned craftsman is looked up in the list as stored.
  const std::string assigned = member_text(section, "assigned_craftsman_id");
  for (const Value& c : WorkshopRecipeBook::normalized_craftsmen(value_ref(section, "craftsmen"), 0)) {
    // The empty id is excluded so that a record without an id cannot match when nobody is
    // assigned. An assigned craftsman who is not available is left off the slot, and the batch
    // starts without a bonus.
    if (!assigned.empty() && member_text(c, "id") == assigned && WorkshopRecipeBook::craftsman_available(c)) {
      put_craftsman(slot, c);
      break;
    }
  }
  return slot;
}

Value WorkshopSystem::build_craft(const Value& state, const Value& command, Value& rolls) const {
  Value section = normalized_section(state);
  const std::string id = craft_recipe_id(section, command);
  const Value& recipe = *_book.recipe(id);
  const int64_t rate = WorkshopRecipeBook::effective_success_rate(state, recipe);
  // At 100 or more the `||` stops early and no roll is consumed. Below that the comparison is
  // strict: at a rate of 80 a roll of 0.79 succeeds and one of 0.80 fails.
  const bool success =
      rate >= 100 || RollBuffer::take(rolls, FALLBACK_ROLL) < static_cast<double>(rate) / 100.0;
  Value& queue = section["queue"];
  const size_t index = *WorkshopQueue::opening_slot(queue, WorkshopRecipeBook::workshop_level(state), now());
  // `working_slot` reads the opening slot's temporary marking before the assignment overwrites it.
  // Promotion follows once the batch is in place.
  queue[index] = working_slot(state, section, recipe, queue[index], index, success);
  paused_promote(queue);
  section["selected_recipe_id"] = id;
  const std::string name = WorkshopRecipeBook::recipe_name(&recipe);
  add_log(section, fmt(CRAFT_LOG, PlayerFacingNames::person_name("zu"), name), today(state), JUST_NOW);

  // Costs go into the store change as negative amounts, so 3 needed becomes -3. Items whose
  // effective count is zero are left out, and a batch that costs nothing writes no store change.
  Value paid = Value::object();
  const Value materials = _book.effective_materials(state, recipe);
  for (const auto& [item, count] : materials.items()) {
    if (as_int(count) > 0) paid[item] = -as_int(count);
  }
  Value effects = Value::object();
  if (!paid.empty()) effects["inventory_change"] = std::move(paid);
  effects["workshop_change"] = std::move(section);
  std::string body = fmt(CRAFT_BODY, name);
  if (const std::string boost = WorkshopRecipeBook::fireseed_effect_text(state, recipe); !boost.empty())
    body += CRAFT_FIRESEED_LINE + boost;
  return accepted(std::move(effects), success_result(CRAFT_TITLE, body, words({name})));
}

Value WorkshopSystem::preview_craft(const Value& state, const Value& command, const Verdict& verdict) const {
  // A verdict that tests true is a refusal; an empty one means the command may go ahead.
  if (!verdict) {
    const Value section = normalized_section(state);
    const std::string name = WorkshopRecipeBook::recipe_name(_book.recipe(craft_recipe_id(section, command)));
    return Value{{"blocked", false}, {"title", PREVIEW_CRAFT_TITLE}, {"body", fmt(PREVIEW_CRAFT_BODY, name)}};
  }
  return Value::object();  // refused: the table shows the refusal
}

// ============================================================================
// The rush
// ============================================================================

Verdict WorkshopSystem::check_rush(const Value& state, const Value& /*command*/) const {
  // Energy is tested before the queue, so a tired player with an idle furnace is told about being
  // tired.
  if (get_int(state, "energy", 0) < _book.rush_energy_cost())
    return refusal(TIRED_TITLE, TIRED_BODY, words({TIRED_TITLE}));
  const Value section = normalized_section(state);
  const Value& queue = value_ref(section, "queue");
  const auto index = WorkshopQueue::first_active(queue);
  if (!index) return refusal(EMPTY_TITLE, EMPTY_BODY, words({EMPTY_TITLE}));
  const Value& slot = queue[*index];
  // With 90 minutes left and 120 saved, the difference of -30 is clamped to 0 and the rush
  // finishes the batch. An output is required only when it finishes and the stored roll is a
  // success, because a failed batch delivers nothing.
  const bool finishes = std::max<int64_t>(0, time_left_of(slot) - _book.rush_minutes_saved()) == 0;
  if (finishes && get_bool(slot, "craft_success") && batch_output(slot).empty())
    return refusal(NO_OUTPUT_TITLE, NO_OUTPUT_BODY, words({NO_OUTPUT_EMPHASIS}));
  return {};
}

Value WorkshopSystem::build_rush(const Value& state, const Value& /*command*/, Value& /*rolls*/) const {
  Value section = normalized_section(state);
  Value& queue = section["queue"];
  const size_t index = *WorkshopQueue::first_active(queue);
  Value& slot = queue[index];
  const std::string name = slot_name(slot);
  const int64_t left = std::max<int64_t>(0, time_left_of(slot) - _book.rush_minutes_saved());
  const int64_t cost = _book.rush_energy_cost();
  // The energy is paid whether or not the rush finishes the batch.
  Value effects = Value{{"resource_change", Value{{"energy", -cost}}}};
  // The batch goes on: 300 minutes left with 120 saved leaves 180. Progress and the displayed time
  // are derived from `time_left`, so they are rewritten together with it.
  if (left > 0) {
    slot["time_left"] = left;
    slot["progress"] = WorkshopQueue::progress(get_int(slot, "time_total", 0), left);
    slot["time"] = WorkshopQueue::time_left_text(left, _book.work_minutes_per_shichen());
    add_log(section, fmt(RUSH_LOG, name), today(state), JUST_NOW);
    effects["workshop_change"] = std::move(section);
    const std::string body = fmt(RUSH_BODY, name);
    return accepted(std::move(effects), success_result(RUSH_TITLE, body, words({name})));
  }
  // Outcome, recipe and output are read out before the slot is emptied on the following lines.
  // `slot` is a reference into the queue, so reading them later would see the emptied slot.
  const bool success = get_bool(slot, "craft_success");
  const std::string recipe_id = WorkshopQueue::recipe_of(slot);
  const Value output = batch_output(slot);
  slot = WorkshopQueue::emptied(slot, now());
  paused_promote(queue);
  Value result = Value::object();
  if (success) {
    // Only successful batches count as completed; a failed one leaves the recipe's counter as it
    // was.
    Value counts = get_dict(section, "completed_recipe_counts");
    counts[recipe_id] = get_int(counts, recipe_id, 0) + 1;
    section["completed_recipe_counts"] = std::move(counts);
    Value inventory = Value::object();
    add_output(output, inventory);
    add_store_effects(effects, inventory);
    result = success_result(RUSH_TITLE, fmt(DONE_BODY, name), words({name}));
  } else {
    result =
        success_result(FAILED_TITLE, fmt(FAILED_BODY, name), words({FAILED_EMPHASIS_1, FAILED_EMPHASIS_2}));
  }
  // Both outcomes are built with `success_result`, because the rush itself was carried out. This
  // field tells a reader whether the batch succeeded.
  result["craft_success"] = success;
  add_log(section, fmt(RUSH_DONE_LOG, name), today(state), JUST_NOW);
  effects["workshop_change"] = std::move(section);
  return accepted_with_narration(std::move(effects), std::move(result));
}

Value WorkshopSystem::preview_rush(const Value& /*state*/, const Value& /*command*/,
                                   const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"blocked", false}, {"title", PREVIEW_RUSH_TITLE}, {"body", PREVIEW_RUSH_BODY}};
}

// ============================================================================
// Craftsmen at the furnace
// ============================================================================

Verdict WorkshopSystem::check_assign(const Value& state, const Value& command) const {
  // The list is read at the current workshop level, so someone stored as locked whose level has
  // come can already be assigned. An empty id never matches.
  const std::string id = member_text(command, "craftsman_id");
  const Value list = WorkshopRecipeBook::normalized_craftsmen(
      value_ref(normalized_section(state), "craftsmen"), WorkshopRecipeBook::workshop_level(state));
  for (const Value& c : list) {
    if (!id.empty() && member_text(c, "id") == id && WorkshopRecipeBook::craftsman_available(c)) return {};
  }
  return refusal(NO_CRAFTSMAN_TITLE, NO_CRAFTSMAN_BODY, words({NO_CRAFTSMAN_EMPHASIS}));
}

Value WorkshopSystem::build_assign(const Value& state, const Value& command, Value& /*rolls*/) const {
  const std::string id = member_text(command, "craftsman_id");
  Value section = normalized_section(state);
  bool lu_arrived = false;
  // This reading may itself hire people whose level has come. Writing the list back below makes
  // that permanent, and `lu_arrived` records whether the arrival deserves a log line.
  Value list = WorkshopRecipeBook::normalized_craftsmen(
      value_ref(section, "craftsmen"), WorkshopRecipeBook::workshop_level(state), &lu_arrived);
  Value chosen = Value::object();
  for (Value& c : list) {
    // Locked craftsmen keep their state. Among the available ones the chosen id becomes "active"
    // and the others return to "hired", so a former choice is released in the same pass.
    if (!WorkshopRecipeBook::craftsman_available(c)) continue;
    c["state"] = member_text(c, "id") == id ? "active" : "hired";
    if (member_text(c, "id") == id) chosen = c;
  }
  section["craftsmen"] = std::move(list);
  section["assigned_craftsman_id"] = id;
  bool on_slot = false;
  // Only the first working slot gets the new craftsman; other batches keep theirs. Batches started
  // later pick up the assignment through `assigned_craftsman_id` in `working_slot`.
  for (Value& slot : section["queue"]) {
    if (!WorkshopQueue::is_working(slot)) continue;
    put_craftsman(slot, chosen);
    on_slot = true;
    break;
  }
  const std::string name = member_text_or(chosen, "name", CRAFTSMAN_FALLBACK);
  add_log(section, fmt(ASSIGN_LOG, name), today(state), JUST_NOW);
  // Added after the assignment line, so the arrival stands above it in the newest-first log.
  if (lu_arrived) add_log(section, fmt(LU_ARRIVES_LOG, LU_NAME), today(state), JUST_NOW);
  const std::string body = fmt(on_slot ? ASSIGN_ON_SLOT_BODY : ASSIGN_BODY, name);
  return accepted(Value{{"workshop_change", std::move(section)}},
                  success_result(ASSIGN_TITLE, body, words({name})));
}

Value WorkshopSystem::preview_assign(const Value& state, const Value& command, const Verdict& verdict) const {
  if (verdict) return Value::object();
  const std::string id = member_text(command, "craftsman_id");
  std::string name = CRAFTSMAN_FALLBACK;
  for (const Value& c : WorkshopRecipeBook::normalized_craftsmen(
           value_ref(normalized_section(state), "craftsmen"), WorkshopRecipeBook::workshop_level(state))) {
    if (member_text(c, "id") == id) name = member_text_or(c, "name", CRAFTSMAN_FALLBACK);
  }
  return Value{{"blocked", false}, {"title", ASSIGN_TITLE}, {"body", fmt(PREVIEW_ASSIGN_BODY, name)}};
}

// ============================================================================
// The two rewarded commands
// ============================================================================

Verdict WorkshopSystem::transaction_refusal(const Value& section, const Value& command,
                                            const char* missing_body, const char* honoured_body) const {
  // Shared by both rewarded commands, which pass their own body texts. A missing id and an already
  // honoured one are told apart, and the caller goes on to its own conditions only when both tests
  // pass.
  const std::string id = transaction_of(command);
  if (id.empty()) return refusal(NO_RECEIPT_TITLE, missing_body, words({REWARD_EMPHASIS}));
  if (list_has_text(value_ref(section, "processed_reward_transactions"), id))
    return refusal(HONOURED_TITLE, honoured_body, words({REWARD_EMPHASIS}));
  return {};
}

Verdict WorkshopSystem::check_add_slot(const Value& state, const Value& command) const {
  const Value section = normalized_section(state);
  if (Verdict v = transaction_refusal(section, command, SLOT_NO_RECEIPT_BODY, SLOT_HONOURED_BODY)) return v;
  for (const Value& slot : value_ref(section, "queue")) {
    // An expired temporary slot does not block the command; `build_add_slot` renews it instead.
    if (WorkshopQueue::is_ad_slot(slot) && WorkshopQueue::ad_alive(slot, now()))
      return refusal(SLOT_ALIVE_TITLE, SLOT_ALIVE_BODY, words({REWARD_EMPHASIS}));
  }
  // The receipt callback is asked last, after the conditions that can be judged from the state.
  // When no callback is set the reward is refused rather than granted.
  if (!_queue_slot_check || !_queue_slot_check(transaction_of(command)))
    return refusal(UNCONFIRMED_TITLE, UNCONFIRMED_BODY, words({REWARD_EMPHASIS}));
  return {};
}

Value WorkshopSystem::build_add_slot(const Value& state, const Value& command, Value& /*rolls*/) const {
  Value section = normalized_section(state);
  // The id is recorded in the same section change that grants the slot, so the reward and its
  // record are applied together.
  add_processed(section, transaction_of(command));
  // The clock is read once, so the expiry and the refresh below work from the same second.
  const int64_t at = now();
  const int64_t expires = at + AD_QUEUE_SLOT_DURATION_SEC;
  Value& queue = section["queue"];
  bool renewed = false;
  for (Value& slot : queue) {
    // An existing temporary slot is renewed in place and a new one is added only if none is found,
    // so repeated rewards do not pile up slots. A slot still working keeps its batch and state and
    // only gets a later expiry.
    if (!WorkshopQueue::is_ad_slot(slot)) continue;
    slot["ad_expires_at"] = expires;
    if (!WorkshopQueue::is_working(slot)) slot["state"] = "idle";
    renewed = true;
    break;
  }
  if (!renewed) queue.push_back(WorkshopQueue::ad_slot(expires, at));
  WorkshopQueue::refresh_ad_slot(queue, at);
  add_log(section, SLOT_GRANT_LOG, today(state), JUST_NOW);
  return accepted_with_narration(
      Value{{"workshop_change", std::move(section)}},
      success_result(SLOT_GRANT_TITLE, SLOT_GRANT_BODY, words({"临时工位", "1小时"})));
}

Value WorkshopSystem::preview_add_slot(const Value& /*state*/, const Value& /*command*/,
                                       const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"blocked", false}, {"title", PREVIEW_SLOT_TITLE}, {"body", PREVIEW_SLOT_BODY}};
}

Verdict WorkshopSystem::check_complete(const Value& state, const Value& command) const {
  const Value section = normalized_section(state);
  if (Verdict v = transaction_refusal(section, command, DONE_NO_RECEIPT_BODY, DONE_HONOURED_BODY)) return v;
  const Value& queue = value_ref(section, "queue");
  const auto index = WorkshopQueue::first_active(queue);
  if (!index) return refusal(IDLE_FURNACE_TITLE, IDLE_FURNACE_BODY, words({REWARD_EMPHASIS}));
  // Unlike the rush, this asks for an output whatever the stored roll says, because the rewarded
  // finish always delivers.
  if (batch_output(queue[*index]).empty())
    return refusal(NO_OUTPUT_TITLE, NO_OUTPUT_BODY, words({NO_OUTPUT_EMPHASIS}));
  if (!_complete_check || !_complete_check(transaction_of(command)))
    return refusal(UNCONFIRMED_TITLE, UNCONFIRMED_BODY, words({REWARD_EMPHASIS}));
  return {};
}

Value WorkshopSystem::build_complete(const Value& state, const Value& command, Value& /*rolls*/) const {
  Value section = normalized_section(state);
  add_processed(section, transaction_of(command));
  const int64_t at = now();
  Value& queue = section["queue"];
  const size_t index = *WorkshopQueue::first_active(queue);
  // Name, recipe and output are copied before the slot is emptied, since the log, the counter and
  // the store change still need them.
  const std::string name = slot_name(queue[index]);
  const std::string recipe_id = WorkshopQueue::recipe_of(queue[index]);
  const Value output = batch_output(queue[index]);
  // The rewarded finish is always a success, whatever the roll said at the start.
  queue[index] = WorkshopQueue::emptied(queue[index], at);
  paused_promote(queue);
  WorkshopQueue::refresh_ad_slot(queue, at);
  Value counts = get_dict(section, "completed_recipe_counts");
  counts[recipe_id] = get_int(counts, recipe_id, 0) + 1;
  section["completed_recipe_counts"] = std::move(counts);
  add_log(section, fmt(INSTANT_LOG, name), today(state), JUST_NOW);
  Value inventory = Value::object();
  add_output(output, inventory);
  Value effects = Value{{"workshop_change", std::move(section)}};
  add_store_effects(effects, inventory);
  Value result = success_result(INSTANT_TITLE, fmt(INSTANT_BODY, name), words({name, INSTANT_EMPHASIS}));
  result["craft_success"] = true;
  return accepted_with_narration(std::move(effects), std::move(result));
}

Value WorkshopSystem::preview_complete(const Value& /*state*/, const Value& /*command*/,
                                       const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"blocked", false}, {"title", PREVIEW_INSTANT_TITLE}, {"body", PREVIEW_INSTANT_BODY}};
}

// ============================================================================
// The time advance
// ============================================================================

Value WorkshopSystem::advance_time_effects(const Value& state, int64_t elapsed_shichen) const {
  // Zero or negative time yields no effects at all, not even a normalised section.
  if (elapsed_shichen <= 0) return Value::object();
  Value section = normalized_section(state);
  const int64_t at = now();
  const int64_t day = today(state);
  // Extra work minutes per day from the roster, applied to each working slot alike. A negative
  // value counts as none.
  const int64_t roster_bonus = std::max<int64_t>(
      0, get_int(dict_ref(dict_ref(state, "roster"), "job_effects"), "workshop_minutes_bonus", 0));
  Value inventory = Value::object();
  Value narration = nullptr;
  Value& queue = section["queue"];
  for (Value& slot : queue) {
    // A batch whose recipe is paused keeps its remaining time and stored fraction untouched, and
    // goes on from there once the pause ends.
    if (!WorkshopQueue::is_working(slot) || _book.paused(WorkshopQueue::recipe_of(slot))) continue;
    // The daily minutes are the base plus the slot's own craftsman plus the roster. With a base of
    // 120 and a craftsman bonus of 18 that is 138 a day.
    const int64_t per_day =
        std::max<int64_t>(0, _book.daily_minutes() + craftsman_bonus(slot) + roster_bonus);
    // A day has 12 shichen. At 138 minutes a day one shichen gives 11.5: 11 minutes are worked and
    // 0.5 is kept. The next shichen gives 0.5 + 11.5 = 12 and keeps nothing, so short advances add
    // up to the same work as one long one.
    const double exact = std::max(0.0, get_float(slot, "time_fraction", 0.0)) +
                         static_cast<double>(per_day * elapsed_shichen) / 12.0;
    const auto work = static_cast<int64_t>(std::floor(exact + WHOLE_MINUTE_TOLERANCE));
    // The tolerance can lift `work` slightly above `exact`, which would leave a tiny negative
    // remainder; the clamp turns it into zero.
    const double fraction = std::max(0.0, exact - static_cast<double>(work));
    // The fraction is stored even when no whole minute was reached. Otherwise a slow furnace, say
    // 6 minutes a day advanced one shichen at a time, would gain 0.5 each time and never move.
    if (work == 0) {
      slot["time_fraction"] = fraction;
      continue;
    }
    const int64_t left = std::max<int64_t>(0, time_left_of(slot) - work);
    if (left > 0) {
      slot["time_left"] = left;
      slot["time_fraction"] = fraction;
      slot["progress"] = WorkshopQueue::progress(get_int(slot, "time_total", 0), left);
      slot["state"] = "active";
      slot["time"] = WorkshopQueue::time_left_text(left, _book.work_minutes_per_shichen());
      continue;
    }
    // Done: the surplus minutes of a long stretch are not carried anywhere.
    const std::string name = slot_name(slot);
    const std::string recipe_id = WorkshopQueue::recipe_of(slot);
    const bool success = get_bool(slot, "craft_success");
    if (success) {
      // Outputs of all batches finished in this advance gather in one store change, so two batches
      // of the same item are summed.
      add_output(batch_output(slot), inventory);
      Value counts = get_dict(section, "completed_recipe_counts");
      counts[recipe_id] = get_int(counts, recipe_id, 0) + 1;
      section["completed_recipe_counts"] = std::move(counts);
    }
    add_log(section, fmt(success ? DONE_LOG : FAILED_LOG, name), day, TODAY);
    // A finished batch leaves one wood ash if its recipe lists fuel, whether or not the batch
    // succeeded. The recipe's own material list is consulted, not the effective amounts.
    if (const Value* recipe = _book.recipe(recipe_id);
        recipe != nullptr && get_int(dict_ref(*recipe, "materials"), "fuel", 0) > 0)
      inventory["wood_ash"] = get_int(inventory, "wood_ash", 0) + 1;
    // One advance tells of one batch: the first finished slot in queue order sets the narration.
    // Further batches finished in the same advance appear only in the log.
    if (narration.is_null()) {
      narration =
          success ? Value{{"title", DONE_TITLE}, {"body", fmt(DONE_BODY, name)}, {"emphasis", words({name})}}
                  : Value{{"success", false},
                          {"title", FAILED_TITLE},
                          {"body", fmt(FAILED_BODY, name)},
                          {"emphasis", words({FAILED_EMPHASIS_1, FAILED_EMPHASIS_2})}};
      narration["surface"] = true;
    }
    slot = WorkshopQueue::emptied(slot, at);
  }
  // Promotion waits until the loop is over. Run inside it, it could alter the queue being iterated
  // and let a batch promoted midway use minutes of the same stretch.
  paused_promote(queue);
  WorkshopQueue::refresh_ad_slot(queue, at);
  Value effects = Value{{"workshop_change", std::move(section)}};
  // The ledger is built from the combined store change, so wood ash is recorded as coming from the
  // workshop along with the finished goods.
  add_store_effects(effects, inventory);
  if (!narration.is_null()) effects["narration"] = std::move(narration);
  return effects;
}

// ============================================================================
// The read model
// ============================================================================

struct WorkshopSystem::RowsSlot {
  // A `once_flag` can be neither copied nor moved, so flag and rows sit together behind a shared
  // pointer. The flag guards the rows: they may be read only after the `call_once` below has
  // returned.
  std::once_flag once;
  std::unique_ptr<const WorkshopRows> rows;
};

const WorkshopRows& WorkshopSystem::read_model_rows() const {
  // The rows are built on first use and then kept. Callers arriving at the same time wait for the
  // one that builds, and if building throws, the next call tries again. Keeping them is sound
  // because they come from the recipe book, which holds configuration only.
  std::call_once(_rows->once,
                 [this] { _rows->rows = std::make_unique<const WorkshopRows>(WorkshopRows::build(_book)); });
  return *_rows->rows;
}

const SectionReads& WorkshopSystem::overview_reads() const {
  // Lists the state sections the overview depends on, joined with those the clock and the
  // reservation resolver report for themselves. When the snapshot starts reading another section,
  // its name belongs here too.
  static const SectionReads reads = section_reads(
      {"workshop", "economy", "manor", "inventory", "squad", "trade", "roster", "energy", "labor",
       "labor_max", "resource_economy", "story_flags", "tech_tree", "unlocks", "ventures", "xinhuo_buffs"},
      {&clock_reads(), &InventoryReservationResolver::sections_read()});
  return reads;
}

const SectionReads& WorkshopSystem::overview_watched() const {
  // Nearly every change of goods rewrites the economy; the recipes wait on its food days alone.
  static const SectionReads watched = {"economy"};
  return watched;
}

Value WorkshopSystem::overview_watch(const Value& state) const {
  // Supplies the one value inside the watched economy section that matters to the overview, so
  // changes to the rest of that section can be told apart from a change in food days.
  return value_ref(dict_ref(state, "economy"), "food_days");
}

Value WorkshopSystem::build_snapshot(const Value& state) const {
  return WorkshopReadModel(*this).build(state);
}

}  // namespace tv
