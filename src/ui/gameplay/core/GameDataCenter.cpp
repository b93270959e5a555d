// GameDataCenter: construction and set-up; dispatch and its roads; the
// gates; notifications; effects and the time protocol; clock advance and the
// daily settlement; roll buffer; snapshots.

#include "ui/gameplay/core/GameDataCenter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "ui/gameplay/action/IChapter1ActionDirector.h"
#include "ui/gameplay/calendar/ICalendarSystem.h"
#include "ui/gameplay/calendar/IPeriodSettlementSystem.h"
#include "ui/gameplay/core/Chapter1InitialState.h"
#include "ui/gameplay/core/CommonEffectAppliers.h"
#include "ui/gameplay/core/GameSaveCodec.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/ResultChanges.h"
#include "ui/gameplay/core/ResultSchema.h"
#include "ui/gameplay/core/RollBuffer.h"
#include "ui/gameplay/core/StoryLogAppliers.h"
#include "ui/gameplay/liveops/ReleaseContentPolicy.h"
#include "ui/gameplay/longform/IChapter1LongformSystem.h"
#include "ui/gameplay/mainline/IMainlineFlowForm.h"
#include "ui/gameplay/mainline/IMainlineInterruptionStack.h"
#include "ui/gameplay/market/IMarketSystem.h"
#include "ui/gameplay/milestone/IMilestoneDetector.h"
#include "ui/gameplay/quest/IChapter1QuestSystem.h"
#include "ui/gameplay/resource/IResourceEconomySystem.h"
#include "ui/gameplay/roster/IRosterSystem.h"
#include "ui/gameplay/run/IRunLifecycleSystem.h"
#include "ui/gameplay/squad/ISquadSystem.h"
#include "ui/gameplay/storage/IStorageSystem.h"
#include "ui/gameplay/story/IStoryEventNodeEngine.h"
#include "ui/gameplay/survival/IFamineSurvivalSystem.h"
#include "ui/gameplay/survival/IHouseholdHealthSystem.h"
#include "ui/gameplay/tech/ITechTreeSystem.h"
#include "ui/gameplay/weather/IWeatherSystem.h"
#include "ui/gameplay/xinhuo/IXinhuoSystem.h"

namespace tv {

namespace {

// --- Texts of the hub's own refusals ------------------------------------------

constexpr const char* REWIND_AD_TITLE = "请先完成激励广告";
constexpr const char* REWIND_AD_BODY = "当前渠道的回梦需要由结局页完成广告后发放，不能直接调用免费回梦。";
constexpr const char* REWIND_AD_EMPHASIS = "激励广告";
constexpr const char* FIRST_WATER_TITLE = "先补一口救命水";
constexpr const char* FIRST_WATER_BODY =
    "第一餐刚让屋里有了热气，水缸还不能断。\n先把补水急务办成，再去后山动第一锄。";
constexpr const char* RUN_ENDED_TITLE = "这一梦已经断了";
constexpr const char* RUN_ENDED_BODY =
    "坏结局已经落账，不能再从村庄、田地或粮市偷走后续。只能回到命运节点，或带着记忆重开。";
constexpr const char* STALE_TITLE = "眼下局势已变";
// Names both the action a rest command carries and the home card that shows it; _rest_gate and
// _rest_lock_reason meet through this one id.
constexpr const char* REST_ACTION_ID = "rest_conserve";
constexpr const char* REST_LOCKED_TITLE = "暂不能行动";
constexpr const char* STALE_BODY = "这桩事已经翻篇，先查看当前账页上的急事。";
// The %d takes the absolute day on which _advance_daily_days stopped, and the text replaces the
// body of a successful result.
constexpr const char* DAYS_CUT_BODY = "日子过到第%d日，家里出了急事，余下的日子先不往下翻。";
constexpr const char* DAYS_CUT_EMPHASIS = "出了急事";
constexpr const char* STALE_EMPHASIS = "局势已变";
constexpr const char* UNKNOWN_TITLE = "暂不能行动";
constexpr const char* UNKNOWN_BODY = "这个指令还没有接入烬原的数据中心。";
constexpr const char* TIME_REFUSED_TITLE = "行动未结算";
constexpr const char* TIME_REFUSED_BODY = "这项行动生成了无效的时间结算，资源与进度均未改变。";
constexpr const char* TIME_REFUSED_EMPHASIS = "时间结算";
// Last resort of _fate_context_for_command, when neither the result has a title nor the command a
// type.
constexpr const char* DEFAULT_FATE_TITLE = "玩家行动";

// --- Time protocol warnings ----------------------------------------------------

constexpr const char* W_TOO_DEEP = "拒绝非法时间协议：%s 嵌套过深。";
// In these warnings the first %s is the path of the offending set, "effects" at the top and
// "effects.post_time_effects" one level down. The arguments in _read_time_request follow the order
// of the placeholders, so a text may be reworded but its placeholders must keep their order and
// kind.
constexpr const char* W_BOTH_KEYS = "拒绝非法时间协议：%s 不能同时声明 time_change 与 day_advance。";
constexpr const char* W_DAY_ADVANCE_KIND =
    "拒绝非法时间协议：%s.day_advance 必须是正整数或包含 days 的字典。";
constexpr const char* W_DAY_ADVANCE_KEY = "拒绝非法时间协议：%s.day_advance 不支持字段 %s。";
constexpr const char* W_DAY_ADVANCE_REASON = "拒绝非法时间协议：%s.day_advance.reason 必须是字符串。";
constexpr const char* W_DAY_ADVANCE_DAYS = "拒绝非法时间协议：%s.day_advance.days 必须大于 0。";
constexpr const char* W_TC_KIND = "拒绝非法时间协议：%s.time_change 必须是字典。";
constexpr const char* W_TC_HOURS =
    "拒绝非法时间协议：%s 请使用 time_change.shichen；仓储加工覆盖仅允许 processing_minutes。";
constexpr const char* W_TC_MODE_KIND = "拒绝非法时间协议：%s.time_change.mode 必须是字符串。";
constexpr const char* W_TC_MODE_UNKNOWN = "拒绝非法时间协议：%s 使用了未知推进模式 %s。";
constexpr const char* W_TC_KEY = "拒绝非法时间协议：%s.time_change.%s 不属于 %s 模式。";
constexpr const char* W_TC_SHICHEN = "拒绝非法时间协议：%s.time_change.shichen 必须是非负整数。";
constexpr const char* W_TC_FORCE = "拒绝非法时间协议：%s.time_change.force_next_day 必须是布尔值。";
constexpr const char* W_TC_MINUTES = "拒绝非法时间协议：%s.time_change.processing_minutes 必须是非负整数。";
constexpr const char* W_TC_AGGREGATE_DAYS = "拒绝非法时间协议：%s.time_change.%s.days 必须是正整数。";
constexpr const char* W_TC_DAILY_DAYS = "拒绝非法时间协议：%s.time_change.daily_days.days 必须是正整数。";
constexpr const char* W_TC_ELAPSED_ZERO =
    "拒绝非法时间协议：%s.time_change.elapsed 必须推进正时辰或明确休息到次日。";
constexpr const char* W_TC_MINUTES_OVER =
    "拒绝非法时间协议：%s.time_change.processing_minutes 超过本次真实流逝分钟（最多 %d）。";
constexpr const char* W_POST_KIND = "拒绝非法时间协议：%s.post_time_effects 必须是字典。";

// --- Constants -------------------------------------------------------------------

constexpr const char* MODE_ELAPSED = "elapsed";
// The three modes differ in what a day costs. Elapsed moves by shichen and settles at each
// midnight it crosses, aggregate jumps whole days without the daily settlement and keeps the hour,
// and daily settles the days one after another, each ending at shichen 0.
constexpr const char* MODE_AGGREGATE = "aggregate_period";
constexpr const char* MODE_DAILY = "daily_days";

// Any mode but elapsed gets the short list, so the caller must have refused unknown modes before
// asking. A `shichen` next to daily_days is refused because it is missing from that list.
const std::vector<std::string>& time_change_keys(const std::string& mode) {
  static const std::vector<std::string> elapsed = {"mode", "shichen", "force_next_day", "processing_minutes"};
  static const std::vector<std::string> days = {"mode", "days"};
  return mode == MODE_ELAPSED ? elapsed : days;
}

const std::vector<std::string>& day_advance_keys() {
  static const std::vector<std::string> keys = {"days", "reason"};
  return keys;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The hub's own refusals; the gates' also answer a preview, so they say "available" false.
Value refusal(const char* title, const char* body, Value emphasis_words, bool with_available) {
  const kit::Refusal r = kit::refusal(title, body, std::move(emphasis_words));
  return with_available ? kit::unavailable_result(r) : kit::blocked_result(r);
}

/// A dictionary or array copied down to `depth` levels; deeper containers become empty.
Value depth_limited_copy(const Value& v, int depth) {
  // Scalars are kept at any depth; only containers are cut. {"a": 1, "b": {"c": 2}} at depth 1
  // becomes {"a": 1, "b": {}}, and at depth 0 the whole record becomes {}.
  if (v.is_object()) {
    Value out = Value::object();
    if (depth <= 0) return out;
    // The source's keys, each once: appended with room made first.
    reserve_members(out, v.size());
    for (const auto& [k, child] : v.items()) add_member(out, k, depth_limited_copy(child, depth - 1));
    return out;
  }
  if (v.is_array()) {
    Value out = Value::array();
    if (depth <= 0) return out;
    out.get_ref<Value::array_t&>().reserve(v.size());
    for (const auto& child : v) out.push_back(depth_limited_copy(child, depth - 1));
    return out;
  }
  return v;
}

bool non_empty_dict(const Value& v) { return v.is_object() && !v.empty(); }

// The record at `key` moved out of a result the caller owns; an empty one when it is none.
Value take_dict(Value& record, std::string_view key) {
  // The member stays in the record but its content has been moved away, so the caller must not
  // read it again. dispatch uses this on the module's answer, which it throws away afterwards.
  Value* v = find(record, key);
  return v != nullptr && v->is_object() ? std::move(*v) : Value::object();
}

}  // namespace

// ============================================================================
// Construction and set-up
// ============================================================================

const std::vector<std::string>& GameDataCenter::internal_metadata_commands() {
  // These two types skip the modules altogether: dispatch hands them to
  // _dispatch_internal_metadata, which draws no rolls, runs no observers and writes no action log.
  // Gates that are not marked for metadata let them through unasked.
  static const std::vector<std::string> types = {"story.save_cinematic_checkpoint",
                                                 "story.clear_cinematic_checkpoint"};
  return types;
}

const std::vector<std::string>& GameDataCenter::accepted_build_profiles() {
  static const std::vector<std::string> names = {"lite", "standard", "cinematic", "android_demo", "qa_rich"};
  return names;
}

const std::vector<std::string>& GameDataCenter::notified_result_keys() {
  // The list of what listeners get to see of a result. _emit_dispatched copies these keys and no
  // others, apart from the shortened `node` and the feedback mode it sets itself, so a new result
  // key reaches a listener only once it is named here.
  static const std::vector<std::string> keys = {"success",
                                                "blocked",
                                                "title",
                                                "body",
                                                "emphasis",
                                                "action_id",
                                                "advanced",
                                                "current_node_id",
                                                "quest_progress",
                                                "changes",
                                                "unlocks",
                                                "triggered_milestones",
                                                "xinhuo_milestones",
                                                "execution_status",
                                                "outcome",
                                                "severity",
                                                "feedback_mode",
                                                "craft_success",
                                                "expedition_success",
                                                "day_crossed",
                                                "pending_narrations"};
  return keys;
}

// The section revisions as the quest module reads them.
class GameDataCenter::RevisionReader : public SectionRevisionReader {
 public:
  // Keeps a reference, not a copy, so the reader shows the revisions as they stand at each
  // question and must not outlive the hub's read cache.
  explicit RevisionReader(const HubSnapshotBuilder::Revisions& revisions) : _revisions(revisions) {}
  int section_id(std::string_view name) const override { return HubSnapshotBuilder::name_id(name); }
  uint64_t now() const override { return _revisions.now(); }
  bool changed_since(const std::vector<int>& sections, uint64_t revision) const override {
    // One moved section is enough for true; an empty list of sections answers false.
    for (int section : sections) {
      if (_revisions.changed_since(section, revision)) return true;
    }
    return false;
  }

 private:
  const HubSnapshotBuilder::Revisions& _revisions;
};

// A hub without modules still works as an object: commands that pass the gates end in the "unknown
// command" refusal, except for the two metadata types, and the module calls behind null checks are
// skipped.
GameDataCenter::GameDataCenter() : GameDataCenter(GameModules{}, Value::object(), HubConfig{}) {}

GameDataCenter::GameDataCenter(GameModules modules, Value state, HubConfig config)
    : _m(std::move(modules)), _config(std::move(config)) {
  // Anything but an object is replaced by an empty one, since the code below indexes the state by
  // key. The configuration is brought into its accepted form next, before a module or the effect
  // context can read it.
  _state = state.is_object() ? std::move(state) : Value::object();
  _config.build_profile = _sanitize_build_profile(_config.build_profile);
  _config.release_config = ReleaseContentPolicy::normalize_config(_config.release_config);
  _config.ads_config = _normalize_ads_config(_config.ads_config);
  if (!_config.balance.is_object()) _config.balance = Value::object();

  // The order here decides who answers: _module_for_command returns the first module in this list
  // that can handle a type. Modules the hub was built without are left out. The household health,
  // the interruption stack, the action director and the milestone detector are not listed, so no
  // command is ever routed to them; the hub calls those directly.
  for (GameModule* m : std::initializer_list<GameModule*>{_m.survival.get(),      _m.mainline.get(),
                                                          _m.story.get(),         _m.evidence.get(),
                                                          _m.quest.get(),         _m.farm.get(),
                                                          _m.weather.get(),       _m.reputation.get(),
                                                          _m.market.get(),        _m.resource_economy.get(),
                                                          _m.trade.get(),         _m.tea.get(),
                                                          _m.manor.get(),         _m.tech.get(),
                                                          _m.explore.get(),       _m.storage.get(),
                                                          _m.cooking.get(),       _m.hunting.get(),
                                                          _m.workshop.get(),      _m.xinhuo.get(),
                                                          _m.roster.get(),        _m.squad.get(),
                                                          _m.pawn.get(),          _m.longform.get(),
                                                          _m.run_lifecycle.get(), _m.venture.get(),
                                                          _m.calendar.get(),      _m.period.get()}) {
    if (m != nullptr) _modules.push_back(m);
  }

  // The context is bound to the member `_state` itself. This is why a restore, a rebirth or a load
  // assigns into `_state` and never puts another object in its place. The pointers below it
  // likewise lead to the members of `_config`.
  _ctx = std::make_unique<EffectApplyContext>(_state);
  _ctx->balance = &_config.balance;
  _ctx->item_catalog = &_config.item_catalog;
  _ctx->roster_config = &_config.roster_config;
  _wire_effect_hooks();
  // The quests keep their evaluated objectives against the revisions of this state.
  if (auto* quests = dynamic_cast<IChapter1QuestSystem*>(_m.quest.get())) {
    // The quest module is handed plain pointers to the reader and to the state. Both are members
    // of the hub, and the reader has to exist before keep_objectives receives it.
    _revision_reader = std::make_unique<RevisionReader>(_read_cache.revisions);
    quests->keep_objectives(_revision_reader.get(), &_state);
  }
  // The working rolls live outside the state; a state that comes with saved rolls continues with
  // those instead of drawing new ones.
  _rolls = RollBuffer::saved_rolls(_state);
}

GameDataCenter::~GameDataCenter() = default;

std::string GameDataCenter::_sanitize_build_profile(const std::string& profile) {
  // A profile outside the accepted list, the empty string included, turns into the default, so the
  // rest of the code meets only listed names.
  return contains(accepted_build_profiles(), profile) ? profile : DEFAULT_BUILD_PROFILE;
}

Value GameDataCenter::_normalize_ads_config(const Value& value) {
  return Chapter1InitialState::normalize_ads_config(value);
}

Value GameDataCenter::default_chapter1_options() {
  Value options = Value::object();
  options["build_profile"] = DEFAULT_BUILD_PROFILE;
  return options;
}

Value GameDataCenter::chapter1_options_from_save(const Value& save_data) {
  Value options = Value::object();
  const Value& state = dict_ref(save_data, "state");
  const Value* profile = find(state, "build_profile");
  // Taken as text and not checked here; _chapter1_config passes it through the profile check when
  // the options are used.
  options["build_profile"] = profile != nullptr ? kit::text_of(*profile) : std::string(DEFAULT_BUILD_PROFILE);
  // The saved game's seed, so its weather sequence and market seed survive the reload.
  const Value* seed = find(state, Chapter1InitialState::WEATHER_SEED_KEY);
  const Value* rolled = find(dict_ref(state, "random_state"), "seed");
  // The option is set only when one of the two places holds a whole number. With neither, the key
  // stays out, and _chapter1_config then reads the seed as 0.
  if ((seed != nullptr && is_whole(*seed)) || (rolled != nullptr && is_whole(*rolled))) {
    options["weather_seed"] = Chapter1InitialState::weather_seed_of(state);
  }
  return options;
}

// Builds from the configuration alone and never looks at the current state, so both a new game and
// a rebirth can call it while the old state is still in place. The new game still has to be
// completed by complete_new_game.
Value GameDataCenter::_initial_chapter1_state() const {
  Chapter1InitialState::Inputs inputs;
  inputs.balance = &_config.balance;
  inputs.release_config = &_config.release_config;
  inputs.build_profile = _config.build_profile;
  inputs.initial_clock = _time.initial_clock();
  inputs.weather_seed = _config.weather_seed;
  return Chapter1InitialState::build(_m, inputs);
}

HubConfig GameDataCenter::_chapter1_config(const Value& options) {
  const Value* profile = find(options, "build_profile");
  HubConfig config;
  // A missing profile or one that is not a string goes in as "", which is not an accepted name and
  // so gives the default.
  config.build_profile =
      _sanitize_build_profile(profile != nullptr && profile->is_string() ? profile->get<std::string>() : "");
  config.release_config = ReleaseContentPolicy::normalize_config(get_dict(options, "release_config"));
  config.ads_config = _normalize_ads_config(get_dict(options, "ads_config"));
  const Value* seed = find(options, "weather_seed");
  config.weather_seed = seed != nullptr && is_number(*seed) ? as_int(*seed) : 0;
  return config;
}

void GameDataCenter::_start_new_game(const Value& options) {
  // Every section is about to be replaced, so all revisions move first. Without that, the
  // refreshes in _apply_effects, which run only when their inputs moved, could take the new game's
  // sections for those of the game before.
  wrote_all();
  _state = _initial_chapter1_state();
  Chapter1InitialState::complete_new_game(_state, _m);
  if (_m.tea) {
    // The tea module's first day is applied as an ordinary effect set, after the state is
    // complete, because apply_effects already runs the refreshes that read the other sections.
    const Value tea = _m.tea->daily_effects(_state, _config.balance);
    if (non_empty_dict(tea)) apply_effects(tea);
  }
  // The derived sections are worked out once by hand here. The setup above writes the state
  // directly and not through effect rows, and a game whose tea module gives nothing has not passed
  // through apply_effects at all.
  CommonEffectAppliers::sync_legacy_mirrors(*_ctx);
  CommonEffectAppliers::refresh_storage_overload_state(*_ctx);
  if (!has(_state, "storage_overload")) _state["storage_overload"] = Value::object();  // no storage module
  CommonEffectAppliers::refresh_live_water(*_ctx);
  _sync_clock_mirror();

  const Value* sequence = find(options, "roll_sequence");
  // A caller may fix the first rolls with `roll_sequence`, for a run that has to be repeatable.
  // The sequence is used first, and a sequence shorter than the minimum is topped up behind it.
  _rolls = sequence != nullptr && sequence->is_array() ? *sequence : Value::array();
  Value random_state = Value::object();
  // The seed has to be in the state before the buffer is filled: _ensure_roll_buffer takes the
  // older fallback seed when this section has none.
  random_state["seed"] = _config.weather_seed;
  random_state["generated_cursor"] = 0;
  random_state["remaining_rolls"] = _rolls;
  _state["random_state"] = std::move(random_state);
  _ensure_roll_buffer(ROLL_BUFFER_MINIMUM);
}

// ============================================================================
// Dispatch and its roads
// ============================================================================

GameModule* GameDataCenter::_module_for_command(const std::string& type) const {
  // The first module that accepts the type wins, so two modules claiming one type would be told
  // apart by the order of the constructor's list alone.
  for (GameModule* m : _modules) {
    if (m->can_handle(type)) return m;
  }
  return nullptr;
}

// The road of a command: gates, module, effects, observers, milestones, changes, then the two
// signals. The module's settle only answers with effects and a result; the state moves when
// apply_effects takes those effects. A refusal leaves through _finish_refusal, so it is still
// logged and announced, but it does not emit state_changed.
Value GameDataCenter::dispatch(const Value& command_in) {
  const Value command = command_in.is_object() ? command_in : Value::object();
  const std::string type = get_string(command, "type");
  // Both collect over a single dispatch. _apply_effects adds narrations marked `surface`, at any
  // depth of nesting, and _advance_daily_days notes the day it stopped on; a leftover from the
  // last command would otherwise show up in this result.
  _pending_narrations = Value::array();
  _days_cut_on = 0;

  // Read once and passed to all the gates, so that they judge the command by the same flags.
  GateReads reads = _gate_reads();
  Value gate = _command_gate(command, reads, Road::Dispatch);
  if (!gate.empty()) return _finish_refusal(command, std::move(gate));

  // Comes after the gates on purpose: the gates that are marked for metadata have had their say,
  // and from here on no module is looked up.
  if (contains(internal_metadata_commands(), type)) return _dispatch_internal_metadata(command);

  GameModule* module = _module_for_command(type);
  if (module == nullptr) {
    return _finish_refusal(command, refusal(UNKNOWN_TITLE, UNKNOWN_BODY, kit::words({UNKNOWN_TITLE}), false));
  }

  // Room for the keys a command may add: the state growing would copy every section.
  // Made with headroom, so a state a key or two larger than the last time does
  // not copy all its keys again to make room.
  if (_state.is_object() && _state.get_ref<const Value::object_t&>().capacity() < _state.size() + 8)
    reserve_members(_state, _state.size() + 32);
  // A flow in form is read alone: the flags it would be worked out from are not.
  const auto* mainline = dynamic_cast<const IMainlineFlowForm*>(_m.mainline.get());
  // The state as it was, kept for the comparison at the end. It has to be taken before
  // apply_effects, since the observers, the list of changes and the day-crossing check all set it
  // against the state after the command.
  const Value before = ResultChanges::build_before_state_subset(
      _state, mainline != nullptr && mainline->flow_in_form(value_ref(_state, "mainline_flow")));
  // Topped up before the module runs, as settle draws from `_rolls` by reference and takes what it
  // uses out of that array.
  _ensure_roll_buffer(ROLL_BUFFER_MINIMUM);

  Value settled = module->settle(_state, command, _rolls);
  // The saved rolls follow the roll array, so a save right after sees what was taken.
  ensure_dict(_state, "random_state")["remaining_rolls"] = _rolls;
  // The line above wrote the section directly and not through an effect row, so its revision has
  // to be moved by hand.
  _wrote("random_state");
  Value effects = take_dict(settled, "effects");
  Value result = take_dict(settled, "result");
  // Room for what the road adds (the effects told, the observers' reports, the
  // changes, the schema's keys): growing would copy every member already in it.
  reserve_members(result, result.size() + 24);
  // Noted now, because the effects are moved away below while the handling of a failed attempt
  // still needs to know whether there were any.
  const bool had_effects = !effects.empty();

  // What the result tells of the effects, read before they are moved into the state.
  Value payload;
  // A result that already tells its own effects keeps them. Otherwise it gets a short form: a
  // narration reduced to four members, everything else cut at four levels.
  if (had_effects && !has(result, "effects")) {
    payload = Value::object();
    // Room first: a record that grows copies what it holds (a whole section, often).
    reserve_members(payload, effects.size());
    for (const auto& [key, value] : effects.items()) {
      if (key == "narration" && value.is_object()) {
        const Value* em = find(value, "emphasis");
        payload[key] = Value{{"success", get_bool(value, "success", true)},
                             {"title", get_string(value, "title")},
                             {"body", get_string(value, "body")},
                             {"emphasis", em != nullptr && em->is_array() ? *em : Value::array()}};
      } else {
        payload[key] = depth_limited_copy(value, 4);
      }
    }
  }
  // apply_effects gives false only when the time protocol is refused, and that is judged before
  // the first row runs. The module's own result is dropped then and the player gets the hub's
  // refusal in its place.
  if (had_effects && !apply_effects(std::move(effects), _fate_context_for_command(command, result))) {
    return _finish_refusal(
        command, refusal(TIME_REFUSED_TITLE, TIME_REFUSED_BODY, kit::words({TIME_REFUSED_EMPHASIS}), false));
  }
  if (payload.is_object()) result["effects"] = std::move(payload);
  // The span was cut short by an emergency, so the module's text, written for the full number of
  // days, no longer fits and is replaced. `days_cut_on` is also given as a number for callers that
  // need the day itself.
  if (_days_cut_on > 0 && get_bool(result, "success")) {
    result["body"] = fmt(DAYS_CUT_BODY, _days_cut_on);
    result["emphasis"] = kit::words({DAYS_CUT_EMPHASIS});
    result["days_cut_on"] = _days_cut_on;
  }

  _run_observers(before, command, result);
  // A failed attempt that spent something (a roll that missed still costs its
  // energy, time and goods) is a change the player made: the quests see it as
  // a reload of its save would, and the session saves it.
  const bool failed_attempt = had_effects && !get_bool(result, "success");
  // Success false together with effects means the attempt cost something. Without effects the
  // failure changed nothing and takes no part in this.
  if (failed_attempt) {
    // Each step of _run_observers asks for success first, so a failed attempt passes none of them.
    // The story and quest sections are brought up to date here instead, marked as written and then
    // reconciled.
    GameSaveCodec::rebuild_live_story_sections(_state, *this);
    for (const char* key : {"quest_state", "mainline_flow", "gameplay_evidence", "story_flags", "unlocks"})
      _wrote(key);
    reconcile_state();
  }
  // Logged after the observers, so the entry is made from a result that already carries their
  // reports.
  StoryLogAppliers::record_action(*_ctx, command, result);
  _wrote("action_log");
  _check_milestones(result);
  // Compared only now, so that what the observers and the milestones changed is listed together
  // with the command's own effects.
  ResultChanges::attach_changes(result, ResultChanges::build_result_changes(before, _state));

  // A monthly jump gets no day-crossing note. For other commands both days are read in normalised
  // form: going from day 3 to day 4 gives {"day": 4} with the label of the present shichen, while
  // staying within day 3 gives no key at all.
  if (get_bool(result, "success") && type != "calendar.advance_period") {
    const int64_t before_day = get_int(
        TimeProgressionSystem::normalize_clock(get_value(before, "calendar_clock")), "absolute_day", 1);
    const int64_t today = TimeProgressionSystem::absolute_day_from_state(_state);
    if (today > before_day) {
      result["day_crossed"] =
          Value{{"day", today},
                {"phase_text", _time.shichen_label(TimeProgressionSystem::shichen_from_state(_state))}};
    }
  }

  ResultSchema::normalize(result, command);
  // Added after the result was normalised, and cleared at once so that no later reader of the
  // member finds them again.
  if (!_pending_narrations.empty()) {
    result["pending_narrations"] = _pending_narrations;
    _pending_narrations = Value::array();
  }
  if (_m.squad) {
    // The squad is rewritten only when a slot opens, and then its locked slots differ.
    const Value locked = get_value(dict_ref(_state, "squad"), "locked_slots");
    _m.squad->refresh_slots_by_prestige(_state);
    if (!identical_values(get_value(dict_ref(_state, "squad"), "locked_slots"), locked)) _wrote("squad");
  }
  // A command that swapped the whole state (a rebirth, a rewind) carried the
  // roll array over: the roll state is written into the state as it stands
  // now (a fresh one seeded as its next top-up would seed it; nothing drawn),
  // so a save made now reloads into the rolls the game goes on with.
  _ensure_roll_buffer(0);
  // Runs once the command has made its last write, and before the listeners are told, as they may
  // ask for a snapshot straight away.
  _read_cache.drop_stale();

  _emit_dispatched(command, result);
  // Listeners of state_changed hear of each success and of failures that had a cost. A failure
  // without effects has been announced by command_dispatched alone.
  if (get_bool(result, "success") || failed_attempt) state_changed.emit();
  return result;
}

// The common end of a refused command: normalised like any other result, logged and announced.
// Only the action log moves, and _wrote_refusal_log marks it without dropping the snapshots
// already handed out.
Value GameDataCenter::_finish_refusal(const Value& command, Value result) {
  ResultSchema::normalize(result, command);
  StoryLogAppliers::record_action(*_ctx, command, result);
  _wrote_refusal_log();
  _emit_dispatched(command, result);
  return result;
}

Value GameDataCenter::_dispatch_internal_metadata(const Value& command) {
  // Copied before the write below, because the result reports both sides of the change.
  const Value old_state = get_dict(_state, "cinematic_state");
  Value new_state = Value::object();
  Value result = Value::object();
  result["success"] = true;
  if (get_string(command, "type") == "story.save_cinematic_checkpoint") {
    const Value* page = find(command, "page_index");
    new_state["script_id"] = kit::text_of(get_value(command, "script_id"));
    new_state["node_id"] = kit::text_of(get_value(command, "node_id"));
    // A page that is missing or not a whole number counts as 0, and a negative one is raised to 0:
    // -2 gives 0, 3 stays 3.
    new_state["page_index"] = page != nullptr && is_whole(*page) ? std::max<int64_t>(0, as_int(*page)) : 0;
    result["checkpoint"] = new_state;
  }
  // For the clearing command new_state is still the empty object, so saving and clearing share
  // this one assignment.
  _state["cinematic_state"] = new_state;
  _wrote("cinematic_state");
  result["changes"] = Value{{"cinematic_state", Value{{"before", old_state}, {"after", new_state}}}};
  ResultSchema::normalize(result, command);
  _emit_dispatched(command, result);
  state_changed.emit();
  return result;
}

// Lets the other modules answer a command that succeeded. The steps run in a fixed order, and each
// follow-up is applied before the next step starts, so a later module sees what an earlier one
// changed: the mainline, for instance, sees the quests already brought up to date. `before` stays
// the same for all of them.
void GameDataCenter::_run_observers(const Value& before, const Value& command, Value& result) {
  const std::string type = get_string(command, "type");
  // Asked again at each step and not kept, since the result is handed around: once its success
  // turns false, the steps that follow are skipped.
  auto ok = [&result] { return get_bool(result, "success"); };
  // The observers' follow-ups are theirs alone: handed over, not copied.
  auto take = [this](Value&& effects) { return apply_effects(std::move(effects)); };
  // A missing module or one that does not observe gives an empty record, which the callers treat
  // as no follow-up.
  auto observe = [&](GameModule* module) -> Value {
    auto* observer = dynamic_cast<CommandObserver*>(module);
    return observer != nullptr ? observer->observe_command(before, _state, command, result) : Value::object();
  };
  auto reconcile = [this](GameModule* module) -> Value {
    auto* reconciler = dynamic_cast<StateReconciler*>(module);
    return reconciler != nullptr ? reconciler->reconcile_state(_state) : Value::object();
  };
  // Stays an empty function when the hub has no interruption stack; the sync below is called
  // either way and receives it as it is.
  ResultChanges::StackSyncFn stack_sync;
  if (_m.interruption_stack) {
    stack_sync = [this](const Value& s) { return _m.interruption_stack->sync_pending_event(s); };
  }

  // 1. Resuming a monthly settlement once its interruption is resolved.
  if (ok() && type == "calendar.resolve_interruption" && has(_state, "pending_period_resume") && _m.period) {
    // The pending settlement is taken up again only after its interruption was resolved
    // successfully. Its effects and the `period_resumed` mark are used only when the resumed part
    // reports success itself; otherwise the result stays as it was.
    const Value resumed = _m.period->resume_after_interruption(_state);
    if (get_bool(dict_ref(resumed, "result"), "success")) {
      const Value effects = get_dict(resumed, "effects");
      if (!effects.empty()) apply_effects(effects);
      result["period_resumed"] = true;
    }
  }
  // 2. Long-form household, then the interruption stack.
  if (ok()) {
    // The long-form module goes first because its follow-up may write a pending event, which the
    // stack sync right after it then picks up.
    if (_m.longform) {
      Value followup = _m.longform->observe_command(before, _state, command, result);
      if (non_empty_dict(followup)) apply_effects(std::move(followup));
    }
    ResultChanges::sync_mainline_interruption_stack(_state, stack_sync);
    _wrote_if_changed("mainline_interruption_stack");
  }
  // 3. Quests: observe, then reconcile.
  if (ok() && _m.quest) {
    // Two passes: the first credits what this command did, the second checks the quest state as a
    // whole, with the effects of the first already in place.
    ResultChanges::take_quest_followup(observe(_m.quest.get()), &result, take);
    ResultChanges::take_quest_followup(reconcile(_m.quest.get()), &result, take);
  }
  // 4. Gameplay evidence.
  if (ok() && _m.evidence) {
    Value followup = observe(_m.evidence.get());
    if (non_empty_dict(followup)) apply_effects(std::move(followup));
  }
  // 5. Mainline: observe (and re-run the quest reconciliation after a real follow-up), reconcile.
  if (ok() && _m.mainline) {
    Value followup = observe(_m.mainline.get());
    // Read before the follow-up is moved away in the next line; afterwards its content could no
    // longer be tested.
    const bool followed = non_empty_dict(followup);
    ResultChanges::take_mainline_followup(std::move(followup), &result, take);
    // The mainline's follow-up may have moved something a quest waits for, so the quests are
    // reconciled once more. With no follow-up nothing has changed since step 3 that came from the
    // mainline, and the pass is saved.
    if (followed && _m.quest) {
      ResultChanges::take_quest_followup(reconcile(_m.quest.get()), &result, take);
    }
    ResultChanges::take_mainline_followup(reconcile(_m.mainline.get()), &result, take);
  }
  // 6. Ventures.
  if (ok() && _m.venture) {
    Value followup = observe(_m.venture.get());
    if (non_empty_dict(followup)) apply_effects(std::move(followup));
  }
  // 7. Run lifecycle (and the period check after a monthly jump).
  if (ok() && _m.run_lifecycle) {
    // Handed over: a milestone's checkpoint moves its game into the record.
    Value followup = _m.run_lifecycle->observe_command(before, _state, command, result,
                                                       [this] { return _checkpoint_state_payload(); });
    if (non_empty_dict(followup)) apply_effects(std::move(followup));
    // After a monthly jump the run is judged on the period too, and only once the follow-up above
    // has been applied.
    if (type == "calendar.advance_period") {
      const Value period = _m.run_lifecycle->evaluate_period_result(_state);
      if (non_empty_dict(period)) apply_effects(period);
    }
  }
  // 8. A resolved household event leaves the interruption stack.
  if (ok() && type == "chapter1.resolve_event") {
    // Built only from a stack the hub holds; without one the empty function is passed on, as with
    // the sync above.
    ResultChanges::StackCompleteFn complete;
    if (_m.interruption_stack) {
      complete = [this](const Value& s, const std::string& id) {
        return _m.interruption_stack->complete_event(s, id);
      };
    }
    ResultChanges::complete_mainline_interruption(_state, kit::text_of(get_value(command, "event_id")),
                                                  complete);
    _wrote("mainline_interruption_stack");
  }
  // 9. Xinhuo milestones and practice.
  if (ok() && _m.xinhuo) {
    const Value followup = _m.xinhuo->observe_command(before, _state, command, result);
    if (non_empty_dict(followup)) {
      // Applied from a const record, thus copied and not moved, because the earned milestones are
      // read from the same follow-up just below.
      apply_effects(followup);
      // The earned milestones are put into the result under a key that _emit_dispatched passes on
      // to the listeners.
      const Value& earned = array_ref(dict_ref(followup, "xinhuo_change"), "earned_milestones_data");
      if (earned.is_array() && !earned.empty()) result["xinhuo_milestones"] = earned;
    }
  }
}

void GameDataCenter::_check_milestones(Value& result) {
  if (!_m.milestone_detector) return;
  const Value reached = _m.milestone_detector->check_milestones(_state);
  // Ends before anything is marked or written, so an ordinary command without a new milestone
  // leaves the gossip list and its revision alone.
  if (!reached.is_array() || reached.empty()) return;
  _wrote("recent_milestone_gossip");
  result["triggered_milestones"] = reached;
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(_state);
  for (const Value& milestone : reached) {
    const std::string id = kit::text_of(get_value(milestone, "id"));
    // Read afresh for each milestone, since the `on_reach` effects of the one before may have
    // rewritten the list.
    Value gossip = get_array(_state, "recent_milestone_gossip");
    bool known = false;
    for (const Value& entry : gossip) known = known || kit::text_of(get_value(entry, "milestone_id")) == id;
    // A milestone that is still in the gossip list gets neither a second entry nor a second round
    // of its `on_reach` effects, though it stays in `triggered_milestones`.
    if (known) continue;
    gossip.push_back(Value{{"milestone_id", id}, {"trigger_day", today}});
    // Stored before the `on_reach` effects are applied, so that effects which touch the list build
    // on the new entry.
    _state["recent_milestone_gossip"] = std::move(gossip);
    const Value* on_reach = find(milestone, "on_reach");
    if (on_reach != nullptr && on_reach->is_object()) apply_effects(*on_reach);
  }
  Value gossip = get_array(_state, "recent_milestone_gossip");
  while (static_cast<int64_t>(gossip.size()) > RECENT_MILESTONE_GOSSIP_LIMIT) gossip.erase(gossip.begin());
  // New entries go in at the back and the surplus is taken from the front, so the oldest ones are
  // dropped first when the limit is passed.
  _state["recent_milestone_gossip"] = std::move(gossip);
}

Value GameDataCenter::_checkpoint_state_payload() const {
  // Key by key, so the stored checkpoints (a whole game each) are never
  // copied only to be cleared.
  Value payload = Value::object();
  reserve_members(payload, _state.size());
  for (const auto& [key, value] : _state.items()) {
    // Both are working records of the daily settlement and have no place in a stored game.
    if (key == "_day_start_snapshot" || key == "_story_preview") continue;
    // The keys are the state's own, each once: appended, not looked for first.
    if (key != "run_state" || !value.is_object()) {
      add_member(payload, key, value);
      continue;
    }
    Value run = Value::object();
    reserve_members(run, value.size() + 1);
    // The checkpoints inside the run's record are replaced by an empty object. Each checkpoint
    // would otherwise hold all the ones before it, and the stored game would grow with every save.
    for (const auto& [k, v] : value.items()) add_member(run, k, k == "checkpoints" ? Value::object() : v);
    // The key is there even when the run had none yet, so the stored record has the same shape in
    // both cases.
    if (!run.contains("checkpoints")) run["checkpoints"] = Value::object();
    payload[key] = std::move(run);
  }
  return payload;
}

std::string GameDataCenter::_rest_lock_reason() const {
  // The empty text means "not locked". Without an action director the question is not asked and
  // rest is free.
  if (!_m.action_director) return "";
  // The bar's cards as the home record shows them: the screen's record when
  // it holds one (a tap on the hub), else the cards alone, not the whole record.
  Value built;
  // `built` is declared outside so that the cards made here live as long as the reference to them.
  // With a cached home record the reference points into that record and nothing is built.
  const Value& actions = _home_snapshot_cache ? array_ref(*_home_snapshot_cache, "actions")
                                              : (built = _snapshot_builder().home_actions());
  for (const Value& card : actions) {
    if (get_string(card, "id") != REST_ACTION_ID) continue;
    // The card counts as locked when either its state says so or its type is "disabled"; only when
    // neither holds is the rest free.
    if (get_string(card, "state") != "locked" && get_string(card, "type") != "disabled") return "";
    const std::string reason = get_string(card, "disabled_reason");
    // The reason falls back to the card's cost text and then to a fixed one, so that a lock does
    // not come back as the empty text, which would mean free, merely because its reason is
    // missing.
    return reason.empty() ? get_string(card, "cost_text", "暂不能行动") : reason;
  }
  // A bar without a rest card puts no lock on it.
  return "";
}

// Tells what a command would do without doing it. It passes the same gates as dispatch, except
// those not meant for previews, and asks the module's preview; nothing is logged and no signal
// goes out.
Value GameDataCenter::preview(const Value& command_in) const {
  const Value command = command_in.is_object() ? command_in : Value::object();
  GateReads reads = _gate_reads();
  Value gate = _command_gate(command, reads, Road::Preview);
  if (!gate.empty()) return gate;
  const std::string type = get_string(command, "type");
  GameModule* module = _module_for_command(type);
  if (module == nullptr) return refusal(UNKNOWN_TITLE, UNKNOWN_BODY, kit::words({UNKNOWN_TITLE}), false);
  Value out = module->preview(_state, command);
  if ((type == "trade.sell_spot_goods" || type == "trade.fulfill_order") && get_bool(out, "available"))
    _add_paid_amount(out, *module, command);
  return out;
}

// What a sale or a delivery pays in all: the settle's own money, and the
// reward of a quest that the command would complete on the way, so that a
// confirm shows the sum the toast will show and says where the rest comes from.
void GameDataCenter::_add_paid_amount(Value& preview, const GameModule& module, const Value& command) const {
  // A copy, so that the trial settlement draws from it and the real rolls stay as they are. The
  // command later sent for real then meets the same rolls.
  Value rolls = _rolls;
  const Value settled = module.settle(_state, command, rolls);
  const Value& effects = dict_ref(settled, "effects");
  // Only the silver in the settlement's own currency change counts here; what a quest adds is
  // worked out separately below.
  const int64_t paid = get_int(dict_ref(effects, "currency_change"), "silver_wen", 0);
  int64_t bonus = 0;
  std::string titles;
  const auto* quests = dynamic_cast<const CommandObserver*>(_m.quest.get());
  if (quests != nullptr && has(effects, "trade_change")) {
    // A rough "after" for the quests: the present state with the new trade section put in, and no
    // other effect applied. Without a trade change there is nothing for them to see, and the bonus
    // stays 0.
    Value after = _state;
    after["trade"] = effects["trade_change"];
    const Value followup = quests->observe_command(_state, after, command, dict_ref(settled, "result"));
    bonus = get_int(dict_ref(followup, "currency_change"), "silver_wen", 0);
    for (const Value& done : array_ref(followup, "quest_progress")) {
      // Titles of several completed quests are joined by the Chinese list comma, with none in
      // front of the first.
      if (!titles.empty()) titles += "、";
      titles += get_string(done, "title");
    }
  }
  // The three figures add up: 120 from the sale and 30 from a quest give a paid_wen of 150. The
  // text is empty when there is no bonus.
  preview["settle_wen"] = paid;
  preview["quest_bonus_wen"] = bonus;
  preview["paid_wen"] = paid + bonus;
  preview["quest_bonus_text"] = bonus > 0 ? fmt("完成「%s」另得%d文", titles, bonus) : std::string();
}

// Previews a whole list, with the answers in the order of the commands. The gates are asked one
// command at a time; what passes is sorted by module, each module gets its share in one call, and
// the saved indices put its answers back in place.
std::vector<Value> GameDataCenter::preview_each(const std::vector<const Value*>& commands) const {
  static const Value no_command = Value::object();
  std::vector<Value> out(commands.size());
  // Past the gates, each module's commands in their order: a module may normalise its section once for all.
  std::vector<std::pair<GameModule*, std::vector<size_t>>> groups;
  // Null pointers and values that are no object point to one shared empty command. They end in the
  // unknown refusal when no module accepts an empty type, so every position can be treated alike.
  std::vector<const Value*> normalised(commands.size(), &no_command);
  // One set of reads serves the whole list. The state does not change in between, and the reason
  // of a locked rest, once worked out by its gate, is used again for later commands.
  GateReads reads = _gate_reads();
  // The rows ask mostly one type after another: its module is looked up once per run of it.
  std::string last_type;
  GameModule* last_module = nullptr;
  bool looked_up = false;
  for (size_t i = 0; i < commands.size(); ++i) {
    if (commands[i] != nullptr && commands[i]->is_object()) normalised[i] = commands[i];
    const Value& command = *normalised[i];
    Value gate = _command_gate(command, reads, Road::Preview);
    if (!gate.empty()) {
      out[i] = std::move(gate);
      continue;
    }
    std::string type = get_string(command, "type");
    // `looked_up` is needed next to the type: the first command may have an empty type, which
    // equals the initial last_type although no lookup has taken place.
    if (!looked_up || type != last_type) {
      last_module = _module_for_command(type);
      last_type = std::move(type);
      looked_up = true;
    }
    GameModule* module = last_module;
    if (module == nullptr) {
      out[i] = refusal(UNKNOWN_TITLE, UNKNOWN_BODY, kit::words({UNKNOWN_TITLE}), false);
      continue;
    }
    auto group =
        std::find_if(groups.begin(), groups.end(), [module](const auto& g) { return g.first == module; });
    // Groups keep the order in which their module first appears. Commands for modules A, B, A give
    // A the indices 0 and 2 and B the index 1.
    if (group == groups.end()) group = groups.insert(groups.end(), {module, {}});
    group->second.push_back(i);
  }
  for (const auto& [module, indices] : groups) {
    std::vector<const Value*> share;
    share.reserve(indices.size());
    for (size_t i : indices) share.push_back(normalised[i]);
    std::vector<Value> answers = module->preview_each(_state, share);
    // Bounded by both lengths, so a module that returns fewer answers than it was asked for leaves
    // the rest at the default Value and nothing is read past the end.
    for (size_t k = 0; k < indices.size() && k < answers.size(); ++k) {
      // As preview does: a sale or a delivery names all it pays.
      const std::string type = get_string(*share[k], "type");
      if ((type == "trade.sell_spot_goods" || type == "trade.fulfill_order") &&
          get_bool(answers[k], "available"))
        _add_paid_amount(answers[k], *module, *share[k]);
      out[indices[k]] = std::move(answers[k]);
    }
  }
  return out;
}

Value GameDataCenter::preview_action(const std::string& action_id) const {
  if (_m.survival) return _m.survival->preview_action(_state, action_id);
  // Without a survival module the answer is still a complete one, so that a screen can show the
  // action as unavailable.
  return Value{{"available", false}, {"success_rate", 0.0}};
}

Value GameDataCenter::get_available_actions() const {
  return _m.survival ? _m.survival->get_available_actions(_state) : Value::array();
}

Value GameDataCenter::execute_action(const std::string& action_id, const Value& source_command) {
  // A source command with content is sent exactly as it is and the action id is not looked at; the
  // id matters only when the hub has to build the command itself.
  if (non_empty_dict(source_command)) return dispatch(source_command);
  return dispatch(Value{{"type", "survival.execute_action"}, {"action_id", action_id}});
}

Value GameDataCenter::advance_story(const Value& source_command) {
  if (non_empty_dict(source_command)) return dispatch(source_command);
  return dispatch(Value{{"type", "story.advance"}});
}

void GameDataCenter::reconcile_state() {
  // Left empty when the module is missing or does not reconcile. The effects of both modules go
  // through apply_effects, so they move the revisions and run the refreshes like those of a
  // command.
  ResultChanges::FollowupFn quest, mainline;
  if (auto* r = dynamic_cast<StateReconciler*>(_m.quest.get())) {
    quest = [r](const Value& s) { return r->reconcile_state(s); };
  }
  if (auto* r = dynamic_cast<StateReconciler*>(_m.mainline.get())) {
    mainline = [r](const Value& s) { return r->reconcile_state(s); };
  }
  ResultChanges::reconcile_state(_state, quest, mainline,
                                 [this](const Value& e) { return apply_effects(e); });
}

// ============================================================================
// Gates
// ============================================================================

const std::vector<GameDataCenter::CommandGate>& GameDataCenter::_command_gates() {
  // Asked from top to bottom, and the first refusal is the one the player sees: in a run that has
  // ended, a command from an outdated screen is told of the ending and not of its stale stamp. The
  // rest gate stands last, as it alone may have to build the home bar's cards. Their refusals
  // share one shape: an empty object means "go on".
  static const std::vector<CommandGate> gates = {
      {"rewarded rewind", true, true, &GameDataCenter::_rewind_ad_gate},
      {"release feature", true, true, &GameDataCenter::_release_feature_gate},
      {"first water", true, true, &GameDataCenter::_first_water_gate},
      {"locked run", true, true, &GameDataCenter::_locked_run_gate},
      // A preview answers what the command would do now: the stamp a screen
      // put on it is checked only when it is sent.
      {"stale context", false, false, &GameDataCenter::_stale_context_gate},
      {"night's rest", true, false, &GameDataCenter::_rest_gate},
  };
  return gates;
}

GameDataCenter::GateReads GameDataCenter::_gate_reads() const {
  GateReads reads;
  const Value& ads = dict_ref(_config.ads_config, "ads");
  // Both switches must be on before the free rewind is closed; with advertising off altogether the
  // rewind stays open.
  reads.rewind_ad = get_bool(ads, "enabled") && get_bool(ads, "rewarded_rewind_enabled");
  const Value& flags = dict_ref(_state, "story_flags");
  // Holds for the stretch between the first meal and the first water. Finding the dead land opens
  // the fields as well, even when the water flag was never set.
  reads.first_water_closed = get_bool(flags, "first_meal_done") && !get_bool(flags, "first_water_secured") &&
                             !get_bool(flags, "dead_land_found");
  // A state without a run status counts as "playing", so an empty or fresh state is not locked.
  reads.run_ended = text_ref(dict_ref(_state, "run_state"), "status", "playing") == "ending";
  return reads;
}

Value GameDataCenter::_command_gate(const Value& command, GateReads& reads, Road road) const {
  const bool metadata = contains(internal_metadata_commands(), get_string(command, "type"));
  for (const CommandGate& gate : _command_gates()) {
    // A gate is passed over when it is not meant for this road or for metadata commands.
    // Everything else about a gate lies in its own function.
    if ((road == Road::Preview && !gate.previewed) || (metadata && !gate.metadata_too)) continue;
    Value refused = (this->*gate.refusal)(command, reads);
    if (refused.empty()) continue;
    // Some refusals are built without `available`, as they also serve a dispatch. It is filled in
    // here, so a refused preview can be recognised by that key whatever gate spoke.
    if (road == Road::Preview && !has(refused, "available")) refused["available"] = false;
    return refused;
  }
  return Value::object();
}

Value GameDataCenter::_rewind_ad_gate(const Value& command, GateReads& reads) const {
  // Only the free rewind is stopped. The rewarded one is another command type and goes through.
  if (!reads.rewind_ad || text_ref(command, "type") != "run.rewind_checkpoint") return Value::object();
  return refusal(REWIND_AD_TITLE, REWIND_AD_BODY, kit::words({REWIND_AD_EMPHASIS}), true);
}

Value GameDataCenter::_release_feature_gate(const Value& command, GateReads& /*reads*/) const {
  const std::string feature = ReleaseContentPolicy::release_feature_for_command(command, _state);
  // A command that belongs to no release feature passes at once. For the rest "on" is the one
  // state that opens the gate; any other text keeps it closed.
  if (feature.empty() || _feature_state(feature) == "on") return Value::object();
  return ReleaseContentPolicy::release_gate_refusal();
}

Value GameDataCenter::_first_water_gate(const Value& command, GateReads& reads) const {
  const std::string_view type = text_ref(command, "type");
  // Four farm commands are held back and no others, so the player can still do the work that
  // brings the water in.
  if (!reads.first_water_closed || (type != "farm.select_plot" && type != "farm.apply_tool" &&
                                    type != "farm.plant_crop" && type != "farm.harvest_plot"))
    return Value::object();
  return refusal(FIRST_WATER_TITLE, FIRST_WATER_BODY, kit::words({"救命水", "第一锄"}), true);
}

Value GameDataCenter::_locked_run_gate(const Value& command, GateReads& reads) const {
  const std::string_view type = text_ref(command, "type");
  // The way out of an ended run: the two kinds of rewind and the restart. Any other command type
  // is refused here, previews included.
  if (!reads.run_ended || type == "run.rewind_checkpoint" || type == "run.rewarded_rewind_checkpoint" ||
      type == "run.restart_with_memory")
    return Value::object();
  return refusal(RUN_ENDED_TITLE, RUN_ENDED_BODY, kit::words({"坏结局", "回梦"}), true);
}

Value GameDataCenter::_stale_context_gate(const Value& command, GateReads& /*reads*/) const {
  if (!_m.action_director) return Value::object();
  const Value verdict = _m.action_director->validate_command_context(_state, command);
  // An answer without a `valid` member counts as valid; only an explicit false refuses the
  // command.
  if (get_bool(verdict, "valid", true)) return Value::object();
  return refusal(STALE_TITLE, STALE_BODY, kit::words({STALE_EMPHASIS}), false);
}

// The night's rest goes through only where the home bar offers it: a rest the
// bar shows locked is refused with the bar's own reason.
Value GameDataCenter::_rest_gate(const Value& command, GateReads& reads) const {
  if (text_ref(command, "type") != "survival.execute_action" ||
      text_ref(command, "action_id") != REST_ACTION_ID)
    return Value::object();
  // Worked out at most once for a set of reads, since it may need the home bar's cards. An unset
  // value means "not asked yet", while an empty text is a real answer: the rest is free.
  if (!reads.rest_lock) reads.rest_lock = _rest_lock_reason();
  if (reads.rest_lock->empty()) return Value::object();
  Value refused = kit::blocked_result(kit::refusal(REST_LOCKED_TITLE, *reads.rest_lock));
  // The refusal names its action, which the shared `refusal` helper does not do.
  refused["action_id"] = REST_ACTION_ID;
  return refused;
}

std::string GameDataCenter::_feature_state(const std::string& feature_id) const {
  return ReleaseContentPolicy::feature_state(_config.release_config, feature_id);
}

// ============================================================================
// Notifications
// ============================================================================

void GameDataCenter::_emit_dispatched(const Value& command, const Value& result) {
  // The copies are for the listeners alone: a hub nobody listens to (a replay,
  // the headless runs) spares them.
  if (command_dispatched.connection_count() == 0) return;
  // The listeners get copies cut to a few levels, so they cannot reach into the hub's own records,
  // and a large section nested in a command is not copied whole.
  const Value command_payload = depth_limited_copy(command, 3);
  Value result_payload = Value::object();
  reserve_members(result_payload, notified_result_keys().size() + 1);
  for (const auto& key : notified_result_keys()) {
    const Value* v = find(result, key);
    // Keys the result lacks are left out and not sent as empty values, so a listener can tell "not
    // reported" from "reported as nothing".
    if (v != nullptr) add_member(result_payload, key, depth_limited_copy(*v, 4));
  }
  const Value* node = find(result, "node");
  if (node != nullptr && node->is_object()) {
    const Value* text = find(*node, "text");
    // A story node may carry its words as `text` or as `body`; listeners get them under `text`
    // either way. Only four members of the node are passed on.
    if (text == nullptr) text = find(*node, "body");
    Value brief = Value::object();
    brief["id"] = get_value(*node, "id", "");
    brief["title"] = get_value(*node, "title", "");
    brief["text"] = text != nullptr ? *text : Value("");
    brief["scene_asset_id"] = get_value(*node, "scene_asset_id", "");
    result_payload["node"] = depth_limited_copy(brief, 2);
  }
  const std::string type = get_string(command, "type");
  // Set after the listed keys were copied, so it replaces a feedback mode the result itself
  // brought for cooking and hunting commands. The result returned by dispatch keeps its own.
  if (starts_with(type, "cooking.") || starts_with(type, "hunting."))
    result_payload["feedback_mode"] = "page_custom";
  command_dispatched.emit(command_payload, result_payload);
}

Value GameDataCenter::_fate_context_for_command(const Value& command, const Value& result) const {
  const std::string type = get_string(command, "type");
  std::string title = get_string(result, "title");
  // The title in the fate ledger is the first one that is not empty: the result's title, the
  // command's type, then the fixed default.
  if (title.empty()) title = type;
  if (title.empty()) title = DEFAULT_FATE_TITLE;
  return Value{{"source_type", "command"},
               {"source_id", type},
               {"title", title},
               {"body", get_string(result, "body")}};
}

// ============================================================================
// Effects and the time protocol
// ============================================================================

bool GameDataCenter::_time_protocol_is_valid(const Value& effects, const std::string& path, int64_t depth,
                                             const Value& clock) const {
  // For callers that want the verdict alone; the step that was read is thrown away.
  TimeStep step;
  return _time_protocol_is_valid(effects, path, depth, clock, step);
}

// The one reading of the time protocol: a refusal text ("" when accepted), the
// step the clock will take, and the clock it leads to. Both the check of a
// whole effects dictionary and the clock advance use what it reads.
std::string GameDataCenter::_read_time_request(const Value& effects, const std::string& path,
                                               const Value& clock, TimeStep& step, Value& projected) const {
  // Day and hour come from the clock passed in, not from the state, as a nested set is read
  // against a clock that lies in the future.
  const int64_t day = get_int(clock, "absolute_day", 1);
  const int64_t shichen = get_int(clock, "shichen", 0);
  const Value* time_change = find(effects, "time_change");
  const Value* day_advance = find(effects, "day_advance");
  if (time_change != nullptr && day_advance != nullptr) return fmt(W_BOTH_KEYS, path);
  // Both outputs start at "no time passes". A set without time keys leaves them so and is accepted
  // with the empty text.
  step = TimeStep{};
  projected = clock;

  // Two spellings of one request: the plain number 3 and {"days": 3, "reason": "..."} both become
  // three daily-settled days. From day 5 they project to day 8, shichen 0.
  if (day_advance != nullptr) {
    const Value* count = day_advance;
    if (day_advance->is_object()) {
      for (const auto& [key, v] : day_advance->items()) {
        if (!contains(day_advance_keys(), key)) return fmt(W_DAY_ADVANCE_KEY, path, key);
      }
      const Value* reason = find(*day_advance, "reason");
      if (reason != nullptr && !reason->is_string()) return fmt(W_DAY_ADVANCE_REASON, path);
      count = find(*day_advance, "days");
    } else if (!is_whole(*day_advance)) {
      return fmt(W_DAY_ADVANCE_KIND, path);
    }
    // Catches a record without `days` as well as a count that is zero, negative or not whole;
    // is_whole is asked before as_int is compared.
    if (count == nullptr || !is_whole(*count) || as_int(*count) <= 0) return fmt(W_DAY_ADVANCE_DAYS, path);
    step.mode = TimeStep::DAILY;
    step.days = as_int(*count);
    projected = Value{{"absolute_day", day + step.days}, {"shichen", 0}};
    return "";
  }
  if (time_change == nullptr) return "";

  if (!time_change->is_object()) return fmt(W_TC_KIND, path);
  if (has(*time_change, "hours") || has(*time_change, "minutes")) return fmt(W_TC_HOURS, path);
  const Value* mode_v = find(*time_change, "mode");
  if (mode_v != nullptr && !mode_v->is_string()) return fmt(W_TC_MODE_KIND, path);
  // A time change without a mode means elapsed time.
  const std::string mode = mode_v != nullptr ? mode_v->get<std::string>() : MODE_ELAPSED;
  if (mode != MODE_ELAPSED && mode != MODE_AGGREGATE && mode != MODE_DAILY) {
    return fmt(W_TC_MODE_UNKNOWN, path, mode);
  }
  // Members are checked against the mode, so a key that belongs to another mode is refused and not
  // silently ignored. This has to follow the mode check above, as time_change_keys would treat an
  // unknown mode like a count of days.
  for (const auto& [key, v] : time_change->items()) {
    if (!contains(time_change_keys(mode), key)) return fmt(W_TC_KEY, path, key, mode);
  }
  // These three members can only be present in elapsed mode, since the loop above has refused them
  // elsewhere. They are checked for kind here and used further down.
  const Value* shichen_v = find(*time_change, "shichen");
  if (shichen_v != nullptr && (!is_whole(*shichen_v) || as_int(*shichen_v) < 0))
    return fmt(W_TC_SHICHEN, path);
  const Value* force_v = find(*time_change, "force_next_day");
  if (force_v != nullptr && !force_v->is_boolean()) return fmt(W_TC_FORCE, path);
  const Value* minutes_v = find(*time_change, "processing_minutes");
  if (minutes_v != nullptr && (!is_whole(*minutes_v) || as_int(*minutes_v) < 0))
    return fmt(W_TC_MINUTES, path);

  if (mode == MODE_AGGREGATE || mode == MODE_DAILY) {
    const Value* days = find(*time_change, "days");
    if (days == nullptr || !is_whole(*days) || as_int(*days) <= 0) {
      return mode == MODE_AGGREGATE ? fmt(W_TC_AGGREGATE_DAYS, path, mode) : fmt(W_TC_DAILY_DAYS, path);
    }
    step.mode = mode == MODE_AGGREGATE ? TimeStep::AGGREGATE : TimeStep::DAILY;
    step.days = as_int(*days);
    // The hour is what separates the two projections. From day 5, shichen 4, thirty days lead to
    // day 35 in both modes, but at shichen 4 for the aggregate and at shichen 0 for daily days.
    projected = Value{{"absolute_day", day + step.days}, {"shichen", mode == MODE_AGGREGATE ? shichen : 0}};
    return "";
  }
  step.mode = TimeStep::ELAPSED;
  step.shichen = shichen_v != nullptr ? as_int(*shichen_v) : 0;
  step.force_next_day = force_v != nullptr && force_v->get<bool>();
  // An elapsed change has to move the clock. Zero shichen is fine only together with a forced next
  // day, where the length follows from the present hour.
  if (step.shichen <= 0 && !step.force_next_day) return fmt(W_TC_ELAPSED_ZERO, path);
  const int64_t available = _processing_minutes_for_elapsed(clock, step.shichen, step.force_next_day);
  // Processing may use no more than the time that really passes: two shichen allow up to 120
  // minutes, so 121 is refused and 120 accepted.
  if (minutes_v != nullptr && as_int(*minutes_v) > available) return fmt(W_TC_MINUTES_OVER, path, available);
  // -1 stands for "not given", and _advance_clock then grants the full elapsed time. An explicit 0
  // is different: the time passes with no processing.
  step.processing_minutes = minutes_v != nullptr ? as_int(*minutes_v) : -1;
  // Uses the same compute_advance that _advance_clock calls later, so the clock the nested effects
  // are judged by is the one they will meet.
  const Value target = _time.compute_advance(clock, step.shichen, step.force_next_day);
  projected = Value{{"absolute_day", target["absolute_day"]}, {"shichen", target["shichen"]}};
  return "";
}

bool GameDataCenter::_time_protocol_is_valid(const Value& effects, const std::string& path, int64_t depth,
                                             const Value& clock_in, TimeStep& step) const {
  // Counts how deep sets are nested through post_time_effects and ends the recursion before
  // anything else is read.
  if (depth > MAX_EFFECT_TIME_VALIDATION_DEPTH) {
    log::warning(fmt(W_TOO_DEEP, path));
    return false;
  }
  // Most sets ask nothing of the clock: nothing to read, no clock to project.
  if (!has(effects, "time_change") && !has(effects, "day_advance") && !has(effects, "post_time_effects")) {
    // The caller's step is reset even here, so a step left from an earlier use is not carried out.
    step = TimeStep{};
    return true;
  }
  // An empty clock stands for the hub's present one, which is how the outermost call starts;
  // nested calls pass the clock projected for them.
  const Value clock = TimeProgressionSystem::normalize_clock(clock_in.empty() ? _clock() : clock_in);
  Value projected;
  if (const std::string refusal = _read_time_request(effects, path, clock, step, projected);
      !refusal.empty()) {
    log::warning(refusal);
    return false;
  }
  const Value* post = find(effects, "post_time_effects");
  if (post == nullptr) return true;
  if (!post->is_object()) {
    log::warning(fmt(W_POST_KIND, path));
    return false;
  }
  // The nested step is read only to judge it. When the post effects are really applied they pass
  // through apply_effects again, which reads their step anew from the clock of that moment.
  TimeStep nested;
  // Checked against the projected clock, not the present one. The limit on processing minutes
  // depends on the hour the set starts from, and the post effects start after the time has passed.
  return _time_protocol_is_valid(*post, path + ".post_time_effects", depth + 1,
                                 TimeProgressionSystem::normalize_clock(projected), nested);
}

bool GameDataCenter::apply_effects(const Value& effects, const Value& fate_context) {
  // The const is cast away only to share one body. With `owned` false the rows use their copying
  // form, and nothing in the set is written.
  return _apply_effects(const_cast<Value&>(effects), false, fate_context);
}

bool GameDataCenter::apply_effects(Value&& effects, const Value& fate_context) {
  // The parameter has a name and is thus an lvalue here; the flag tells the body that it may move
  // values out.
  return _apply_effects(effects, true, fate_context);
}

// `owned`: the caller handed the effects over, so the rows may move their
// values into the state; otherwise nothing of them is written.
bool GameDataCenter::_apply_effects(Value& effects, bool owned, const Value& fate_context) {
  // Nothing to do counts as success, so callers need not test for emptiness. An empty set also
  // runs none of the refreshes below.
  if (!effects.is_object() || effects.empty()) return true;
  // Taken before the set is marked, so that sections named by this very set count as changed since
  // this point; both the fate check and the mirrors' stamp below rely on it.
  const uint64_t set_start = _read_cache.revisions.now();
  _wrote_effects(effects);
  // The whole dictionary is judged before anything is applied, and the clock
  // then takes exactly the step read here: it cannot refuse half-way.
  TimeStep step;
  if (!_time_protocol_is_valid(effects, "effects", 0, Value::object(), step)) return false;

  // Its rows write only what the set names (marked just above), and the
  // refreshes after them none of what the fate metrics read.
  const bool trace =
      non_empty_dict(fate_context) && _m.run_lifecycle != nullptr && _fate_reads_written_since(set_start);
  // The fate ledger compares the run's metrics around the rows, so the first side must be read
  // before they run. It is skipped when no source was named, when there is no run module, or when
  // the set writes nothing the metrics read.
  const Value metrics_before = trace ? _m.run_lifecycle->fate_metrics_snapshot(_state) : Value::object();

  // Read before the rows move the values out.
  const bool longform_feeds_mirrors = _longform_writes_mirror_inputs(effects);
  // After a swap the rest of the set does not apply: its clock step and its post effects belonged
  // to the state that has just been replaced. Its narration was logged inside the row walk.
  if (_apply_effect_rows(effects, owned) == ApplyOutcome::StateSwapped) return true;  // a swap ends the call
  // Kept in a local because the member is reset by each row walk, and the clock advance further
  // down starts new ones.
  const bool mirrors_synced = _mirrors_synced;

  // The refreshes after every set, each only when what it reads moved since it
  // last ran (it gives what it gave then otherwise), and each section it
  // rewrites compared with what was seen of it only after it ran.
  HubSnapshotBuilder::Revisions& revisions = _read_cache.revisions;
  static const HubSnapshotBuilder::Keyset stack_inputs =
      HubSnapshotBuilder::keyset(IMainlineInterruptionStack::sync_reads());
  if (_m.interruption_stack &&
      (_stack_synced_at == 0 || revisions.changed_since(stack_inputs, _stack_synced_at))) {
    ResultChanges::sync_mainline_interruption_stack(
        _state, [this](const Value& s) { return _m.interruption_stack->sync_pending_event(s); });
    _wrote_if_changed("mainline_interruption_stack");
    // Stamped after its own section was compared and marked, so the write it has just made does
    // not count as a new input the next time. A stamp of 0 means that it has never run.
    _stack_synced_at = revisions.now();
  }
  static const HubSnapshotBuilder::Keyset roster_effects =
      HubSnapshotBuilder::keyset(StoryLogAppliers::roster_effects_reads());
  // The same pattern as for the stack: run when never run or when an input moved, compare the
  // section by value, then stamp. A refresh that rewrites its section with equal content leaves
  // that section's revision alone.
  if (_roster_effects_at == 0 || revisions.changed_since(roster_effects, _roster_effects_at)) {
    StoryLogAppliers::refresh_roster_runtime_effects(*_ctx);
    _wrote_if_changed("roster");
    _roster_effects_at = revisions.now();
  }
  static const HubSnapshotBuilder::Keyset storage_load =
      HubSnapshotBuilder::keyset(CommonEffectAppliers::storage_load_reads());
  if (_storage_load_at == 0 || revisions.changed_since(storage_load, _storage_load_at)) {
    CommonEffectAppliers::refresh_storage_overload_state(*_ctx);
    _wrote_if_changed("storage_overload");
    _storage_load_at = revisions.now();
  }
  if (trace) {
    // The ledger takes an entry only when a fate metric moved.
    // Counted as an append: the run's overview then takes the new entry alone.
    if (_m.run_lifecycle->record_fate_trace(_state, metrics_before, fate_context)) {
      // Looked up once and kept, since the id of a section name does not change while the program
      // runs.
      static const int run_state = HubSnapshotBuilder::name_id("run_state");
      _read_cache.revisions.bump_appended(run_state);
      // bump_appended goes past _wrote, so the cached snapshots have to be dropped separately.
      _drop_records();
    }
  }
  if (mirrors_synced) {
    // The mirrors' own writes are found by value. A long-form row after the
    // sync may have written what they are made from: the next set syncs again.
    _wrote_if_changed(CommonEffectAppliers::mirrored_sections());
    // With long-form rows the stamp is set back to the start of this set. The marks made by the
    // set are later than that, so the next set finds the mirrors' inputs changed and syncs again.
    _mirrors_synced_at = longform_feeds_mirrors ? set_start : revisions.now();
  }

  // Only now does time pass: the set's costs and gains are in the state before a day is settled,
  // so the settlement counts with them. The settlement calls apply_effects itself, many times
  // over.
  if (step.mode != TimeStep::NONE) _advance_clock(step);

  // Runs when the clock has reached its new place, so these effects meet the state after the
  // settled days. The time they ask for was checked in advance, against the projected clock.
  if (Value* post = find(effects, "post_time_effects"); post != nullptr && post->is_object()) {
    if (owned) {
      apply_effects(std::move(*post));
    } else {
      apply_effects(static_cast<const Value&>(*post));
    }
  }
  if (Value* narration = find(effects, "narration"); narration != nullptr && narration->is_object()) {
    // Copied for the result before the log may move it away. The order of these two steps matters
    // when the set is owned.
    if (get_bool(*narration, "surface")) _pending_narrations.push_back(*narration);
    if (owned) {
      StoryLogAppliers::append_event_log(*_ctx, std::move(*narration));  // nothing reads it again
    } else {
      StoryLogAppliers::append_event_log(*_ctx, static_cast<const Value&>(*narration));
    }
  }
  return true;
}

// A set that writes none of the members the fate metrics read moves none of
// them: its trace would find nothing, so neither side of it is read.
bool GameDataCenter::_fate_reads_written_since(uint64_t revision) const {
  const std::vector<std::string_view>* reads = _m.run_lifecycle->fate_metric_reads();
  // A run module that does not name its reads is taken to read everything, so the trace is made
  // each time.
  if (reads == nullptr) return true;
  thread_local const std::vector<std::string_view>* made_for = nullptr;
  thread_local HubSnapshotBuilder::Keyset sections;
  // The section set is kept for each thread and remade when the module hands out another list. The
  // address is what is compared, so the content behind one address must stay the same.
  if (made_for != reads) {
    sections = HubSnapshotBuilder::keyset(*reads);
    made_for = reads;
  }
  return _read_cache.revisions.changed_since(sections, revision);
}

void GameDataCenter::_apply_section(GameModule* module, const Value& change) {
  // A module the hub lacks gives a null pointer, which the cast passes on; the change is then
  // dropped without a message. The same goes for a module that takes no section changes.
  if (auto* applier = dynamic_cast<SectionChangeApplier*>(module))
    applier->apply_section_change(_state, change);
}

void GameDataCenter::_take_section(GameModule* module, Value&& change) {
  if (auto* applier = dynamic_cast<SectionChangeApplier*>(module))
    applier->take_section_change(_state, std::move(change));
}

namespace {

// What an effect row accepts; a value of another kind skips the row.
enum class Accepts { Dict, Any, Whole, Always };

// The test behind each row. Any asks only that the key is present, whatever its kind, whereas Dict
// and Whole also look at the value. Always passes even without a value and serves the one row that
// has no key.
bool accepts(Accepts kind, const Value* v) {
  switch (kind) {
    case Accepts::Always:
      return true;
    case Accepts::Any:
      return v != nullptr;
    case Accepts::Dict:
      return v != nullptr && v->is_object();
    case Accepts::Whole:
      return v != nullptr && is_whole(*v);
  }
  return false;
}

}  // namespace

// The 58 effect keys in their fixed order, one row each: {key, what it
// accepts, applier}. A row that reaches another class is one call; a module
// the hub does not hold skips its row. A swap row (checkpoint restore,
// rebirth) replaces the whole state and ends the walk.
GameDataCenter::ApplyOutcome GameDataCenter::_apply_effect_rows(Value& effects, bool owned) {
  using H = GameDataCenter;
  using Apply = void (*)(H & h, const Value& v);
  using Swap = bool (*)(H & h, const Value& v);  // true: the state was swapped
  using Take = void (*)(H & h, Value && v);      // `apply` for a value handed over: moved, not copied
  // A row has either `apply` or `swap`. `take` is an addition to `apply` for sets that were handed
  // over; a row without it copies even then. The members are plain function pointers, so the
  // lambdas capture nothing and receive the hub as `h`.
  struct Row {
    const char* key;  // nullptr: always runs
    Accepts accepts;
    Apply apply;
    Swap swap = nullptr;
    Take take = nullptr;
  };
  // The order of the rows is part of the rules, not a matter of layout. The keyless row, for
  // example, stands after goods, money and household health because the mirrors are made from such
  // sections. A new row's place decides what it sees and who sees it, and its section must be
  // known to _wrote_effects, or cached snapshots stay as they were.
  static const Row ROWS[] = {
      // 1-8: story, flags and whole records.
      {"set_flag", Accepts::Any,
       [](H& h, const Value& v) {
         StoryLogAppliers::apply_set_flag(*h._ctx, v);
         StoryLogAppliers::first_hour_handover(*h._ctx);
       }},
      {"story_change", Accepts::Dict, [](H& h, const Value& v) { h._apply_story_change(v); }},
      {"story_script_change", Accepts::Dict,
       [](H& h, const Value& v) { StoryLogAppliers::apply_story_script_change(*h._ctx, v); }},
      {"cinematic_change", Accepts::Dict, [](H& h, const Value& v) { h._state["cinematic_state"] = v; }, nullptr,
       [](H& h, Value&& v) { h._state["cinematic_state"] = std::move(v); }},
      {"mainline_flow", Accepts::Dict, [](H& h, const Value& v) { h._state["mainline_flow"] = v; }, nullptr,
       [](H& h, Value&& v) { h._state["mainline_flow"] = std::move(v); }},
      {"gameplay_evidence", Accepts::Dict, [](H& h, const Value& v) { h._state["gameplay_evidence"] = v; },
       nullptr, [](H& h, Value&& v) { h._state["gameplay_evidence"] = std::move(v); }},
      {"quest_state", Accepts::Dict, [](H& h, const Value& v) { h._state["quest_state"] = v; }, nullptr,
       [](H& h, Value&& v) { h._state["quest_state"] = std::move(v); }},
      {"feature_progress_change", Accepts::Dict,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_feature_progress_change(*h._ctx, v); }},
      // 9-13: goods.
      {"add_item", Accepts::Dict,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_inventory_change(*h._ctx, v); }},
      {"inventory_change", Accepts::Dict,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_inventory_change(*h._ctx, v); }},
      {"resource_source_discovery", Accepts::Any,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_resource_source_discovery(*h._ctx, v); }},
      {"inventory_set", Accepts::Dict,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_inventory_set(*h._ctx, v); }, nullptr,
       [](H& h, Value&& v) { CommonEffectAppliers::apply_inventory_set(*h._ctx, std::move(v)); }},
      {"inventory_ensure_min", Accepts::Dict,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_inventory_ensure_min(*h._ctx, v); }},
      // 14-17: xinhuo, buffs, relations.
      {"xinhuo_change", Accepts::Dict,
       [](H& h, const Value& v) {
         if (!h._m.xinhuo) return;
         h._m.xinhuo->apply_section_change(h._state, v);
         // Follows the change at once, because the change may have altered what the household is
         // owed as starter items. These go to the inventory and not into the fire's own section.
         h._reconcile_starter_items();
       }},
      {"xinhuo_buff", Accepts::Dict,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_xinhuo_buff(*h._ctx, v); }},
      {"npc_change", Accepts::Dict, [](H& h, const Value& v) { CommonEffectAppliers::apply_npc_change(*h._ctx, v); }},
      {"reputation_event", Accepts::Dict,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_reputation_event(*h._ctx, v); }},
      // 18-23: household numbers. The older child key counts only without the newer one.
      {"child_satiety_change", Accepts::Whole,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_child_satiety_change(*h._ctx, as_int(v)); }},
      {"child_hunger_change", Accepts::Whole,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_child_satiety_change(*h._ctx, as_int(v)); }},
      {"energy_gain", Accepts::Whole,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_energy_gain(*h._ctx, as_int(v)); }},
      {"energy_floor", Accepts::Whole,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_energy_floor(*h._ctx, as_int(v)); }},
      {"resource_change", Accepts::Dict,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_resource_change(*h._ctx, v); }},
      {"currency_change", Accepts::Dict,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_currency_change(*h._ctx, v); }},
      {"resource_set", Accepts::Dict,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_resource_set(*h._ctx, v); }},
      // 24-27: household health and the day's actions.
      {"household_health_change", Accepts::Dict,
       [](H& h, const Value& v) {
         if (h._m.household_health) h._m.household_health->apply_change(h._state, v);
       }},
      {"household_health_state", Accepts::Dict,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_state_keys(*h._ctx, v); }, nullptr,
       [](H& h, Value&& v) { CommonEffectAppliers::apply_state_keys(*h._ctx, std::move(v)); }},
      {nullptr, Accepts::Always,
       [](H& h, const Value&) {
         // Only when what they are made from moved since they were last synced.
         static const HubSnapshotBuilder::Keyset inputs = HubSnapshotBuilder::keyset(CommonEffectAppliers::mirror_reads());
         // The marks of this set were made before the rows began, so an input that the set names
         // counts as moved here.
         if (h._mirrors_synced_at != 0 && !h._read_cache.revisions.changed_since(inputs, h._mirrors_synced_at))
           return;
         CommonEffectAppliers::sync_legacy_mirrors(*h._ctx);
         // Tells _apply_effects that the mirrors were rewritten, so that it compares their
         // sections and sets a new stamp.
         h._mirrors_synced = true;
       }},
      {"daily_action", Accepts::Any,
       [](H& h, const Value& v) { ensure_array(h._state, "today_actions").push_back(kit::text_of(v)); }},
      // 28-33: weather, unlocks, the run; a restore or a rebirth swaps the whole state.
      {"weather_change", Accepts::Any,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_weather_change(*h._ctx, v); }},
      {"unlock", Accepts::Any, [](H& h, const Value& v) { StoryLogAppliers::apply_unlock(*h._ctx, v); }},
      {"run_change", Accepts::Dict,
       [](H& h, const Value& v) {
         if (h._m.run_lifecycle) h._m.run_lifecycle->apply_section_change(h._state, v);
       }},
      {"checkpoint_save", Accepts::Dict,
       [](H& h, const Value& v) {
         if (h._m.run_lifecycle) h._m.run_lifecycle->apply_checkpoint_save(h._state, v);
       },
       nullptr,
       [](H& h, Value&& v) {
         if (h._m.run_lifecycle) h._m.run_lifecycle->take_checkpoint_save(h._state, std::move(v));
       }},
      {"checkpoint_restore", Accepts::Dict, nullptr,
       [](H& h, const Value& v) {
         if (!h._m.run_lifecycle) return false;
         Value swapped = h._m.run_lifecycle->restore_checkpoint_state(h._state, v);
         // A checkpoint that cannot be restored leaves the state alone, and the walk goes on with
         // the rows after this one.
         if (!swapped.is_object()) return false;
         // The stored game may lack sections that have been added since. They are filled in on the
         // separate copy, so `_state` receives a complete game in a single assignment.
         GameSaveCodec::ensure_loaded_state_defaults(swapped, h, &h._m, GameSaveCodec::SAVE_VERSION);
         h._state = std::move(swapped);  // same object: the effect context stays bound
         return true;
       }},
      {"rebirth_reset", Accepts::Dict, nullptr,
       [](H& h, const Value& v) {
         if (!h._m.run_lifecycle) return false;
         // Everything the run module needs from the hub for a rebirth: a fresh opening state, the
         // calendar's start, a way to carry technologies over and the finishing step. The last one
         // captures the hub by reference and is meant for use during the call below only.
         RebirthSetup setup;
         setup.fresh_state = h._initial_chapter1_state();
         if (h._m.calendar) setup.calendar_initial = h._m.calendar->initial_state();
         if (const auto* tech = dynamic_cast<const ITechTreeSystem*>(h._m.tech.get()))
           setup.tech_tree_from_unlocks = [tech](const Value& u) { return tech->rebirth_state_from_unlocks(u); };
         // A reborn run starts as complete as a new game does.
         setup.finish_new_game_setup = [&h](Value& state) { Chapter1InitialState::complete_new_game(state, h._m); };
         Value swapped = h._m.run_lifecycle->rebirth_reset_state(h._state, v, setup);
         if (!swapped.is_object()) return false;
         h._state = std::move(swapped);
         return true;
       }},
      // 34-47: module sections.
      {"market_change", Accepts::Dict,
       [](H& h, const Value& v) { CommonEffectAppliers::merge_dict(*h._ctx, "market", v); }, nullptr,
       [](H& h, Value&& v) { CommonEffectAppliers::merge_dict(*h._ctx, "market", std::move(v)); }},
      {"resource_economy_change", Accepts::Dict,
       [](H& h, const Value& v) {
         if (h._m.resource_economy)
           h._state["resource_economy"] = h._m.resource_economy->ensure_state_defaults(v, h._state);
       },
       nullptr,
       [](H& h, Value&& v) {
         // The wider interface can take the section over without a copy. A module that offers only
         // the basic one still works, through the copying call in the second branch.
         if (const auto* economy = dynamic_cast<const IResourceEconomySystem*>(h._m.resource_economy.get()))
           h._state["resource_economy"] = economy->ensure_taken_state_defaults(std::move(v), h._state);
         else if (h._m.resource_economy)
           h._state["resource_economy"] = h._m.resource_economy->ensure_state_defaults(v, h._state);
       }},
      {"acquisition_ledger_change", Accepts::Dict,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_acquisition_ledger_change(*h._ctx, v); }},
      {"trade_change", Accepts::Dict, [](H& h, const Value& v) { h._apply_section(h._m.trade.get(), v); }, nullptr,
       [](H& h, Value&& v) { h._take_section(h._m.trade.get(), std::move(v)); }},
      {"manor_change", Accepts::Dict, [](H& h, const Value& v) { h._apply_section(h._m.manor.get(), v); }, nullptr,
       [](H& h, Value&& v) { h._take_section(h._m.manor.get(), std::move(v)); }},
      {"farm_change", Accepts::Dict, [](H& h, const Value& v) { h._apply_section(h._m.farm.get(), v); }, nullptr,
       [](H& h, Value&& v) { h._take_section(h._m.farm.get(), std::move(v)); }},
      {"tech_change", Accepts::Dict, [](H& h, const Value& v) { h._apply_section(h._m.tech.get(), v); }},
      {"knowledge_points_gain", Accepts::Whole,
       [](H& h, const Value& v) {
         // A gain of zero or less is ignored, so this key can never take knowledge points away.
         if (as_int(v) > 0) h._apply_knowledge_points_gain(as_int(v));
       }},
      {"storage_change", Accepts::Dict,
       [](H& h, const Value& v) {
         if (h._m.storage) h._m.storage->apply_section_change(h._state, v);
       },
       nullptr,
       [](H& h, Value&& v) {
         if (h._m.storage) h._m.storage->take_section_change(h._state, std::move(v));
       }},
      {"cooking_change", Accepts::Dict, [](H& h, const Value& v) { h._apply_section(h._m.cooking.get(), v); }, nullptr,
       [](H& h, Value&& v) { h._take_section(h._m.cooking.get(), std::move(v)); }},
      {"hunting_change", Accepts::Dict, [](H& h, const Value& v) { h._apply_section(h._m.hunting.get(), v); }},
      {"explore_change", Accepts::Dict, [](H& h, const Value& v) { h._apply_section(h._m.explore.get(), v); }},
      {"workshop_change", Accepts::Dict,
       [](H& h, const Value& v) { CommonEffectAppliers::merge_dict(*h._ctx, "workshop", v); }, nullptr,
       [](H& h, Value&& v) { CommonEffectAppliers::merge_dict(*h._ctx, "workshop", std::move(v)); }},
      {"venture_change", Accepts::Dict, [](H& h, const Value& v) { h._apply_section(h._m.venture.get(), v); }},
      // 48-58: stories, calendar, people, pawn, long-form.
      {"story_side_change", Accepts::Dict,
       [](H& h, const Value& v) { StoryLogAppliers::apply_story_side_change(*h._ctx, v); }},
      {"milestone_gossip", Accepts::Dict,
       [](H& h, const Value& v) { StoryLogAppliers::apply_milestone_gossip(*h._ctx, v); }},
      {"calendar_change", Accepts::Dict,
       [](H& h, const Value& v) {
         if (h._m.calendar) h._m.calendar->apply_calendar_change(h._state, v);
       }},
      {"period_result", Accepts::Dict,
       [](H& h, const Value& v) {
         if (h._m.period) h._m.period->apply_period_result(h._state, v);
       }},
      {"roster_change", Accepts::Dict,
       [](H& h, const Value& v) {
         if (h._m.roster) h._m.roster->apply_section_change(h._state, v);
       }},
      {"squad_change", Accepts::Dict,
       [](H& h, const Value& v) {
         if (h._m.squad) h._m.squad->apply_section_change(h._state, v);
       }},
      {"member_departure", Accepts::Any,
       [](H& h, const Value& v) { StoryLogAppliers::apply_member_departure(*h._ctx, v); }},
      {"pawn_change", Accepts::Dict, [](H& h, const Value& v) { h._apply_section(h._m.pawn.get(), v); }},
      {"chapter1_longform_change", Accepts::Dict,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_chapter1_longform_change(*h._ctx, v); }, nullptr,
       [](H& h, Value&& v) { CommonEffectAppliers::apply_chapter1_longform_change(*h._ctx, std::move(v)); }},
      {"chapter1_longform_delta", Accepts::Dict,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_chapter1_longform_delta(*h._ctx, v); }},
      {"harvest_reserve_change", Accepts::Dict,
       [](H& h, const Value& v) { CommonEffectAppliers::apply_harvest_reserve_change(*h._ctx, v); }},
  };

  // A set names a few of the rows: its keys are looked up once, then the rows run in their order.
  constexpr size_t ROW_COUNT = std::size(ROWS);
  // Built on first use from the rows themselves, so a new row needs no entry here. The keyless row
  // is left out and found by its position instead.
  static const std::unordered_map<std::string_view, size_t> row_of = [] {
    std::unordered_map<std::string_view, size_t> index;
    for (size_t i = 0; i < ROW_COUNT; ++i)
      if (ROWS[i].key != nullptr) index.emplace(ROWS[i].key, i);
    return index;
  }();
  // `at` throws when the key is missing, so renaming one of these two rows shows at the first
  // effect set and not as a quiet change of the rule below.
  static const size_t child_satiety = row_of.at("child_satiety_change");
  static const size_t child_hunger = row_of.at("child_hunger_change");
  // One slot for each row, pointing into the effects. Keys without a row, such as `time_change` or
  // `narration`, are simply not recorded; the callers deal with those.
  std::array<Value*, ROW_COUNT> given{};
  if (effects.is_object()) {
    for (auto& [key, value] : effects.get_ref<Value::object_t&>()) {
      if (const auto found = row_of.find(key); found != row_of.end()) given[found->second] = &value;
    }
  }
  static const Value none;
  _mirrors_synced = false;
  for (size_t i = 0; i < ROW_COUNT; ++i) {
    const Row& row = ROWS[i];
    Value* v = row.key != nullptr ? given[i] : const_cast<Value*>(&none);
    // A value of the wrong kind skips its row silently, and the other rows of the set still run.
    if (!accepts(row.accepts, v)) continue;
    // The older child key stands in only when the newer one is missing altogether.
    if (i == child_hunger && given[child_satiety] != nullptr) continue;
    if (owned && row.take != nullptr) {
      row.take(*this, std::move(*v));  // nothing reads a row's value again
      continue;
    }
    if (row.apply != nullptr) {
      row.apply(*this, *v);
      continue;
    }
    // False means that nothing was swapped, and the next row follows. True ends the walk, so rows
    // after the swap are not applied to the new state.
    if (!row.swap(*this, *v)) continue;
    // A swap logs the effect set's narration and ends the call: nothing below applies.
    StoryLogAppliers::refresh_roster_runtime_effects(*_ctx);
    // The refreshes that _apply_effects does for an ordinary set are passed over after a swap, so
    // these two are run here on the new state.
    CommonEffectAppliers::refresh_storage_overload_state(*_ctx);
    if (const Value* n = find(effects, "narration"); n != nullptr && n->is_object())
      StoryLogAppliers::append_event_log(*_ctx, *n);
    return ApplyOutcome::StateSwapped;
  }
  return ApplyOutcome::Applied;
}

// The long-form rows come after the mirrors' sync and may name any section.
bool GameDataCenter::_longform_writes_mirror_inputs(const Value& effects) {
  for (const char* key : {"chapter1_longform_change", "chapter1_longform_delta"}) {
    // Looks only at the names of the sections the change carries, and has to run before the rows,
    // which may move the change away.
    const Value* change = find(effects, key);
    if (change == nullptr || !change->is_object()) continue;
    for (std::string_view section : CommonEffectAppliers::mirror_reads())
      if (has(*change, section)) return true;
  }
  return false;
}

void GameDataCenter::_apply_story_change(const Value& change) {
  // The members are independent: each is used when present and of the right kind, and a missing
  // one leaves its part of the story state as it is.
  if (const Value* cursor = find(change, "cursor"); cursor != nullptr && is_whole(*cursor)) {
    _state["story_cursor"] = as_int(*cursor);
  }
  if (const Value* node = find(change, "current_node_id"); node != nullptr && node->is_string()) {
    _state["current_node_id"] = *node;
    // A choice belongs to the node it was made at, so naming a node clears it, even when it is the
    // node the story already stands on.
    _state["selected_story_choice_id"] = "";
  }
  if (const std::string chapter = get_string(change, "chapter_id"); !chapter.empty()) {
    _state["story_chapter_id"] = chapter;
  }
  // The empty string counts as "not given", so an ending once set cannot be cleared through this
  // key.
  if (const std::string ending = get_string(change, "ending_type"); !ending.empty()) {
    _state["story_ending_type"] = ending;
  }
}

// The starter items reach the store through the inventory's own road.
void GameDataCenter::_reconcile_starter_items() {
  if (!_m.xinhuo) return;
  const Value top_up = _m.xinhuo->reconcile_starter_items(_state);
  // Only the inventory minimums of the answer are used. They are applied directly and not as a new
  // effect set, since this function also runs in the middle of a row walk, where a nested set
  // would begin a walk of its own.
  if (const Value* minimums = find(top_up, "inventory_ensure_min")) {
    // The goods are written only when a starter item is short, not on every
    // change of the fire's record.
    _wrote_effects(top_up);
    CommonEffectAppliers::apply_inventory_ensure_min(*_ctx, *minimums);
  }
}

void GameDataCenter::_apply_knowledge_points_gain(int64_t gain) {
  Value* tech = find(_state, "tech_tree");
  // A tree that is missing, empty or of the wrong kind is started from the module's initial state,
  // so that points earned before the first use of the tree are not lost.
  if (tech == nullptr || !tech->is_object() || tech->empty()) {
    _state["tech_tree"] = _m.tech ? _m.tech->initial_state() : Value::object();
    // Looked up again because the assignment may have added the key: the first pointer can be
    // null, or no longer valid after the state has grown.
    tech = find(_state, "tech_tree");
    if (!tech->is_object()) *tech = Value::object();
  }
  (*tech)["knowledge_points"] = get_int(*tech, "knowledge_points", 0) + gain;
}

void GameDataCenter::_wire_effect_hooks() {
  // The hooks let the shared effect appliers reach modules without knowing them. Each is set only
  // when its module exists, so an applier has to allow for an empty one. They capture the hub or a
  // module pointer and stay valid because the hub owns both the context and the modules.
  EffectModuleHooks& h = _ctx->hooks;
  if (_m.storage) {
    h.storage_overload_snapshot = [this](const Value& s) { return _m.storage->storage_overload_snapshot(s); };
  }
  if (_m.household_health) {
    h.sync_legacy_mirrors = [this](Value& s) { _m.household_health->sync_legacy_mirrors(s); };
  }
  if (_m.resource_economy) {
    // Passes the state as it is at the time of the call, not as it was when the hook was made.
    h.resource_economy_defaults = [this](const Value& section) {
      return _m.resource_economy->ensure_state_defaults(section, _state);
    };
  }
  if (_m.weather) {
    h.weather_change_for_key = [this](int64_t day, const std::string& key) {
      return _m.weather->weather_change_for_key(day, key);
    };
    h.weather_initial_forecast = [this](int64_t day) { return _m.weather->initial_forecast(day); };
    h.story_hooks_for_weather = [this](const std::string& key) {
      return _m.weather->story_hooks_for_weather(key);
    };
  }
  if (_m.roster) {
    h.roster_reconcile_story_unlocks = [this](Value& s) { return _m.roster->reconcile_story_unlocks(s); };
    h.roster_refresh_runtime_effects = [this](Value& s) { _m.roster->refresh_runtime_effects(s); };
  }
  if (_m.squad)
    h.squad_apply_change = [this](Value& s, const Value& c) { _m.squad->apply_section_change(s, c); };
  // The cast replaces the null check: it fails for a missing module as well as for one that takes
  // no section changes, and the hook stays empty in both cases.
  if (auto* farm = dynamic_cast<SectionChangeApplier*>(_m.farm.get())) {
    h.farm_apply_change = [farm](Value& s, const Value& c) { farm->apply_section_change(s, c); };
  }
  if (auto* explore = dynamic_cast<SectionChangeApplier*>(_m.explore.get())) {
    h.explore_apply_change = [explore](Value& s, const Value& c) { explore->apply_section_change(s, c); };
  }
  if (auto* story = dynamic_cast<IStoryEventNodeEngine*>(_m.story.get())) {
    h.ensure_side_story_state = [story](const Value& v) { return story->ensure_side_story_state(v); };
  }
  if (_m.longform) {
    h.longform_reconcile_start = [this](const Value& s) { return _m.longform->reconcile_longform_start(s); };
    h.longform_write_first_hour_final_summary = [this](Value& s) {
      _m.longform->write_first_hour_final_summary(s);
    };
  }
}

// ============================================================================
// Clock advance and the daily settlement
// ============================================================================

Value GameDataCenter::_clock() const {
  return _time.ensure_clock_defaults(get_value(_state, "calendar_clock"));
}

void GameDataCenter::_set_clock(int64_t absolute_day, int64_t shichen) {
  // Days start at 1, and the hour is held within the day, so a stray value cannot put the clock
  // outside its range. The sections that depend on the clock are marked afterwards.
  _write_clock(std::max<int64_t>(1, absolute_day),
               std::clamp<int64_t>(shichen, 0, TimeProgressionSystem::SHICHEN_PER_DAY - 1));
  for (std::string_view section : clock_reads()) _wrote(section);
}

void GameDataCenter::_sync_clock_mirror() {
  // Takes day and hour from the state itself and writes them back in normal form, which brings the
  // mirrored members into step without moving time.
  _write_clock(TimeProgressionSystem::absolute_day_from_state(_state),
               TimeProgressionSystem::shichen_from_state(_state));
}

void GameDataCenter::_write_clock(int64_t day, int64_t shichen) {
  // The clock in its normal form of two members: set in place when it has it, else rebuilt.
  Value& clock = _state["calendar_clock"];
  // Checks the order of the members too, not just their names, so a clock that passes is written
  // in place and always has the same layout.
  const bool normal = clock.is_object() && clock.size() == 2 && clock.begin().key() == "absolute_day" &&
                      std::next(clock.begin()).key() == "shichen";
  if (!normal) {
    clock = Value::object();
    reserve_members(clock, 2);
  }
  clock["absolute_day"] = day;
  clock["shichen"] = shichen;
  // Three older members repeat the clock for code that reads them directly. They are derived from
  // it here and must not be set on their own, or they part from the clock.
  _state["day"] = day;
  _state["hours_passed"] = shichen;
  _state["day_phase"] = _time.phase_for_shichen(shichen);
  // The calendar's date mirror moves with the day alone: an hour leaves it as
  // it was, so it is synced again only for another day or a calendar written since.
  static const HubSnapshotBuilder::Keyset calendar_input = HubSnapshotBuilder::keyset({"calendar"});
  if (const Value* calendar = find(_state, "calendar");
      _m.calendar && calendar != nullptr && calendar->is_object() &&
      (_calendar_synced_at == 0 || day != _calendar_synced_day ||
       _read_cache.revisions.changed_since(calendar_input, _calendar_synced_at))) {
    _m.calendar->sync_clock_mirror(_state);
    _wrote_if_changed("calendar");
    // Stamped after the calendar was synced and compared, so this sync's own write does not bring
    // on another at the next hour.
    _calendar_synced_at = _read_cache.revisions.now();
    _calendar_synced_day = day;
  }
}

int64_t GameDataCenter::_processing_minutes_for_elapsed(const Value& clock, int64_t shichen_delta,
                                                        bool force_next_day) {
  // The start is normalised again, so the result is right for a raw clock too. Two shichen give
  // 120 minutes. A forced next day ignores the delta and counts the shichen left until midnight,
  // 60 minutes each.
  const int64_t start = get_int(TimeProgressionSystem::normalize_clock(clock), "shichen", 0);
  if (force_next_day) return (TimeProgressionSystem::SHICHEN_PER_DAY - start) * 60;
  return std::max<int64_t>(0, shichen_delta) * 60;
}

int64_t GameDataCenter::_daily_processing_minutes() const {
  const Value* v = find(_config.balance, "daily_processing_minutes");
  // A missing value or one that is no number falls back to the default and does not stop the
  // processing.
  return v != nullptr && is_number(*v) ? as_int(*v) : DEFAULT_DAILY_PROCESSING_MINUTES;
}

std::vector<int64_t> GameDataCenter::_allocate_processing_minutes(int64_t total,
                                                                  const std::vector<int64_t>& segments) {
  // Splits the minutes over the segments in proportion to their length, with nothing lost to
  // rounding: 100 over {1, 1, 1} gives 33, 33 and 34. The parts add up to the total whenever the
  // total is positive and there is a segment.
  std::vector<int64_t> out(segments.size(), 0);
  if (total <= 0 || segments.empty()) return out;
  int64_t sum = 0;
  for (int64_t s : segments) sum += std::max<int64_t>(0, s);
  // With no segment of positive length there is no proportion to go by, and the sum could not be
  // divided by; the first one takes everything.
  if (sum == 0) {
    out[0] = total;
    return out;
  }
  // The remainder goes to the last segment that has a length, not simply to the last one. A forced
  // rest ends in a segment of length 0, which must not receive minutes.
  size_t last_positive = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (segments[i] > 0) last_positive = i;
  }
  int64_t handed = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i == last_positive) continue;
    const double share = static_cast<double>(total) * static_cast<double>(std::max<int64_t>(0, segments[i])) /
                         static_cast<double>(sum);
    out[i] = static_cast<int64_t>(std::floor(share));
    handed += out[i];
  }
  // Takes what the others left, so their rounding down is made good here.
  out[last_positive] = total - handed;
  return out;
}

void GameDataCenter::_advance_clock(const TimeStep& step) {
  const Value clock = _clock();
  const int64_t day = get_int(clock, "absolute_day", 1);
  const int64_t start = get_int(clock, "shichen", 0);
  // A jump over whole days: the clock, the storage processing and the building and research time
  // move, but _settle_next_day is not called. The settlement for such a period has to come from
  // whoever asked for the jump.
  if (step.mode == TimeStep::AGGREGATE) {
    _set_clock(day + step.days, start);
    _advance_continuous_systems(step.days * TimeProgressionSystem::SHICHEN_PER_DAY,
                                step.days * _daily_processing_minutes());
    return;
  }
  if (step.mode == TimeStep::DAILY) {
    _advance_daily_days(step.days);
    return;
  }
  if (step.mode != TimeStep::ELAPSED) return;

  // For a forced next day the real length is what remains of today, and the shichen given with it
  // do not count.
  const int64_t elapsed = step.force_next_day ? TimeProgressionSystem::SHICHEN_PER_DAY - start : step.shichen;
  // A step without its own figure (-1) gets 60 minutes for each shichen that passes.
  const int64_t minutes =
      std::max<int64_t>(0, step.processing_minutes >= 0 ? step.processing_minutes : elapsed * 60);
  const Value target = _time.compute_advance(clock, step.shichen, step.force_next_day);
  const int64_t target_day = get_int(target, "absolute_day");
  const int64_t target_shichen = get_int(target, "shichen");
  const int64_t days_advanced = get_int(target, "days_advanced");
  // Midnight is not reached, so there is no day to settle and one move is enough.
  if (days_advanced == 0) {
    _set_clock(target_day, target_shichen);
    _advance_continuous_systems(elapsed, minutes);
    return;
  }
  // Cuts the time at each midnight. From shichen 8, across two midnights to shichen 2, the
  // segments are the rest of the first day, one full day and 2. A forced rest has just the rest of
  // the day, then 0.
  std::vector<int64_t> segments = {TimeProgressionSystem::SHICHEN_PER_DAY - start};
  if (step.force_next_day) {
    segments.push_back(0);
  } else {
    for (int64_t i = 1; i < days_advanced; ++i) segments.push_back(TimeProgressionSystem::SHICHEN_PER_DAY);
    segments.push_back(target_shichen);
  }
  const std::vector<int64_t> shares = _allocate_processing_minutes(minutes, segments);
  int64_t current_day = day;
  for (size_t i = 0; i < segments.size(); ++i) {
    // The first days_advanced segments end at midnight and start a new day at shichen 0; the one
    // after them ends at the target hour.
    const bool crosses_midnight = static_cast<int64_t>(i) < days_advanced;
    if (crosses_midnight) {
      ++current_day;
      _set_clock(current_day, 0);
    } else {
      _set_clock(current_day, target_shichen);
    }
    // The time before midnight is worked off first and the day settled after it. The settlement is
    // given 0 minutes because the segment's share has already been processed here.
    _advance_continuous_systems(segments[i], shares[i]);
    if (crosses_midnight) _settle_next_day(0);
  }
}

bool GameDataCenter::_advance_daily_days(int64_t days) {
  const int64_t daily_minutes = _daily_processing_minutes();
  for (int64_t i = 0; i < days; ++i) {
    const Value clock = _clock();
    // What is left of the present day. The second and later rounds start at shichen 0 and so cover
    // a full day.
    const int64_t elapsed =
        std::max<int64_t>(1, TimeProgressionSystem::SHICHEN_PER_DAY - get_int(clock, "shichen", 0));
    const int64_t day = get_int(clock, "absolute_day", 1) + 1;
    const Value& run_before = dict_ref(_state, "run_state");
    // Copied as text, because the settlement may rewrite the run's record. It is compared
    // afterwards to tell a new warning from one the player already knew.
    const std::string crisis_before = get_string(run_before, "pending_crisis_id");
    _set_clock(day, 0);
    // No processing minutes at this point: in this mode they are given to the settlement below,
    // which runs the storage processing at its own place among the day's steps.
    _advance_continuous_systems(elapsed, 0);
    // Limited twice: by the daily allowance and by the time that was left in the day, so a span
    // begun late in the day processes less on its first day.
    _settle_next_day(std::min(daily_minutes, elapsed * 60));
    // Days are not settled past a death, a warning the player has not seen, or
    // a day the household's health fell: the span stops on the day one comes.
    const Value& run = dict_ref(_state, "run_state");
    const std::string crisis = get_string(run, "pending_crisis_id");
    const bool ended = get_string(run, "status") == "ending";
    const bool warned = !crisis.empty() && crisis != crisis_before;
    const bool worse = get_int(dict_ref(_state, "last_health_settlement"), "health_delta", 0) < 0;
    // On the last day there is nothing left to cut, so no cut is reported. If health falls on the
    // fourth of ten days, the day reached is noted for dispatch and the other six are not settled.
    if ((ended || warned || worse) && i + 1 < days) {
      _days_cut_on = day;
      break;
    }
  }
  return true;
}

void GameDataCenter::_advance_continuous_systems(int64_t elapsed_shichen, int64_t processing_minutes) {
  // Storage goes by minutes, workshop and research by shichen. The two are tested separately, so
  // the daily settlement can pass 0 shichen and run the storage part alone.
  if (processing_minutes > 0 && _m.storage) {
    _apply_day_step(_m.storage->advance_processing(_state, processing_minutes));
  }
  if (elapsed_shichen <= 0) return;
  if (auto* workshop = dynamic_cast<TimeAdvancingModule*>(_m.workshop.get())) {
    _apply_day_step(workshop->advance_time_effects(_state, elapsed_shichen));
  }
  if (auto* tech = dynamic_cast<TimeAdvancingModule*>(_m.tech.get())) {
    _apply_day_step(tech->advance_time_effects(_state, elapsed_shichen));
  }
}

void GameDataCenter::_apply_day_step(Value effects, const char* source_id, const char* title) {
  // Modules with nothing to report give an empty record or none at all; both end here, without an
  // effect set or a refresh.
  if (!non_empty_dict(effects)) return;
  // A step without a source goes in without a fate context and thus leaves no entry in the fate
  // ledger. The steps that name one can be traced there by their title.
  if (source_id == nullptr) {
    apply_effects(std::move(effects));
    return;
  }
  // Member by member: a braced record is built twice over, five times a day.
  Value source = Value::object();
  reserve_members(source, 3);
  source["source_type"] = "daily";
  source["source_id"] = source_id;
  source["title"] = title;
  apply_effects(std::move(effects), source);
}

namespace {

// The day's transients were added last: they are looked for from the back.
void erase_from_back(Value& dict, std::string_view key) {
  // Expects an object, as get_ref demands one. A key that is not there leaves the record
  // unchanged.
  auto& members = dict.get_ref<Value::object_t&>();
  for (auto it = members.end(); it != members.begin();) {
    --it;
    if (it->first == key) {
      members.erase(it);
      return;
    }
  }
}

}  // namespace

// The day says what it writes: its steps through their effects, its own
// writes here each where it moves a section, so what the day leaves as it was
// is read from the records kept before it.
bool GameDataCenter::_settle_next_day(int64_t processing_minutes) {
  const Value& balance = _config.balance;
  // The clock already stands on the new day when this is called, so `today` is the day that
  // begins, and the steps below see it as the current one.
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(_state);
  reserve_members(_state, _state.size() + 4);  // the day's transients go in without copying the state
  // 1-3: the day's lists.
  if (const Value* actions = find(_state, "today_actions");
      actions == nullptr || !actions->is_array() || !actions->empty()) {
    _state["today_actions"] = Value::array();
    _wrote("today_actions");
  }
  if (Value* explore = find(_state, "explore"); explore != nullptr && explore->is_object()) {
    // Written only when the count is missing or not 0, so a day without camps leaves the section's
    // revision alone and the records built from it can be used again.
    if (const Value* camps = find(*explore, "camps_today");
        camps == nullptr || !identical_values(*camps, Value(0))) {
      (*explore)["camps_today"] = 0;
      _wrote("explore");
    }
  }
  if (Value* gossip = find(_state, "recent_milestone_gossip"); gossip != nullptr && gossip->is_array()) {
    // Most days nothing is a week old: the list is left as it lies.
    auto& entries = gossip->get_ref<Value::array_t&>();
    // On day 20 entries from before day 13 go, while one from day 13 itself stays for another day.
    // An entry without a day reads as 0 and goes as soon as today passes 7.
    const auto stale = [today](const Value& entry) { return get_int(entry, "trigger_day", 0) < today - 7; };
    if (std::any_of(entries.begin(), entries.end(), stale)) {
      entries.erase(std::remove_if(entries.begin(), entries.end(), stale), entries.end());
      _wrote("recent_milestone_gossip");
    }
  }
  // 4: the day's starting values for the long-form day account.
  {
    const Value& population = dict_ref(_state, "population");
    int64_t population_total = 0;
    // The sick are left out of this sum; only the six groups named here are counted.
    for (const char* key : {"family", "refugees", "workers", "guards", "craftsmen", "stewards"}) {
      population_total += get_int(population, key, 0);
    }
    const Value& economy = dict_ref(_state, "economy");
    Value start = Value::object();
    reserve_members(start, 7);
    // Has to be read before the first step below touches grain, money or standing, because the
    // day's account at the end compares the settled values with these.
    start["grain_sheng"] = get_float(_state, "grain_sheng", 0.0);
    start["silver_wen"] = get_int(dict_ref(_state, "market"), "silver_wen", 0);
    start["prestige"] = get_int(_state, "prestige", 0);
    start["village_attitude"] = get_int(_state, "village_attitude", -35);
    start["food_days"] = get_float(economy, "food_days", 0.0);
    start["water_days"] = get_float(economy, "water_days", 0.0);
    start["population_total"] = population_total;
    // Kept in the state for the length of this settlement, so that the modules can read it there,
    // and erased again further down.
    _state["_day_start_snapshot"] = std::move(start);
    _wrote("_day_start_snapshot");
  }
  // 5: weather of the day.
  if (_m.weather) {
    // The weather comes before the steps that produce or consume, so they work with the new day's
    // weather and not with yesterday's.
    CommonEffectAppliers::apply_weather_change(*_ctx, _m.weather->weather_change_for_day(today));
    for (const char* section : {"weather", "weather_forecast", "weather_tag", "weather_tags"})
      _wrote(section);
  }
  // 6-9.
  if (_m.calendar) _apply_day_step(_m.calendar->daily_effects(_state, balance));
  if (_m.xinhuo) _apply_day_step(_m.xinhuo->daily_effects(_state, balance));
  if (_m.cooking) {
    Value effects = _m.cooking->daily_effects(_state, balance);
    if (effects.is_object()) {
      if (Value* change = find(effects, "cooking_change"); change != nullptr && change->is_object()) {
        // The cooking section is taken over before the rest of the answer is applied as a set. It
        // must then be erased from the answer, or the row for cooking would apply a value whose
        // content has been moved away.
        _take_section(_m.cooking.get(), std::move(*change));  // erased below: nothing reads it again
        _wrote("cooking");
        effects.erase("cooking_change");
      }
      _apply_day_step(std::move(effects));
    }
  }
  _apply_day_step(_time.settle_day(_state, balance));
  // 10-14: consumption first, then the day's production.
  if (_m.longform) _apply_day_step(_m.longform->settle_consumption_before_production(_state));
  if (_m.roster) _apply_day_step(_m.roster->daily_effects(_state, balance));
  if (_m.squad) _apply_day_step(_m.squad->daily_effects(_state, balance));
  if (_m.farm) _apply_day_step(_m.farm->daily_effects(_state, balance));
  if (_m.explore) _apply_day_step(_m.explore->daily_effects(_state, balance));
  // 15-18: storage processing, then spoilage counted after it.
  _advance_continuous_systems(0, processing_minutes);
  // Spoilage is worked out on the store as the processing above left it, so goods that were
  // processed today are counted in their new form.
  if (_m.storage) _apply_day_step(_m.storage->daily_effects(_state, balance));
  if (_m.hunting) _apply_day_step(_m.hunting->daily_effects(_state, balance));
  if (_m.longform) _apply_day_step(_m.longform->settle_spoilage_after_storage(_state));
  // 19-27: buildings, research, ventures and trade overnight.
  if (_m.workshop) _apply_day_step(_m.workshop->daily_effects(_state, balance));
  if (_m.manor) _apply_day_step(_m.manor->daily_effects(_state, balance), "manor", "庄园日结");
  if (_m.tech) _apply_day_step(_m.tech->daily_effects(_state, balance));
  if (_m.venture) _apply_day_step(_m.venture->daily_effects(_state, balance));
  if (_m.market) {
    // Moved where the section lies: its change would copy the chain and the history and free the old ones.
    const auto* market = dynamic_cast<const IMarketSystem*>(_m.market.get());
    // An empty answer means that the module does not work in place, or cannot do so now, and the
    // ordinary effects are used. Otherwise the section has already been changed, so it is marked
    // by hand, and only the remaining effects go through the step.
    std::optional<Value> moved =
        market != nullptr ? market->daily_effects_in_place(_state, balance) : std::nullopt;
    if (!moved) {
      _apply_day_step(_m.market->daily_effects(_state, balance), "market", "粮市日结");
    } else {
      _wrote("market");
      _apply_day_step(std::move(*moved), "market", "粮市日结");
    }
  }
  if (_m.resource_economy) {
    // Reset where the section lies: its change would copy the whole ledger and free the old one.
    const auto* economy = dynamic_cast<const IResourceEconomySystem*>(_m.resource_economy.get());
    // Three outcomes: no value means the in-place way is not available, true means that the
    // section was rewritten and must be marked, and false means that there was nothing to reset.
    const std::optional<bool> reset = economy != nullptr ? economy->start_day_in_place(_state) : std::nullopt;
    if (!reset) {
      _apply_day_step(_m.resource_economy->daily_effects(_state, balance));
    } else if (*reset) {
      _wrote("resource_economy");
    }
  }
  if (_m.trade) _apply_day_step(_m.trade->daily_effects(_state, balance));
  if (_m.tea) _apply_day_step(_m.tea->daily_effects(_state, balance));
  if (_m.pawn) _apply_day_step(_m.pawn->daily_effects(_state, balance), "pawn", "当铺日结");
  // 28: the day's account against the day-start values; the transients end here.
  if (_m.story) {
    // The story's preview for the day is laid into the state, where the long-form account can read
    // it; the story itself does not advance through this.
    _state["_story_preview"] = _m.story->preview(_state, Value{{"type", "story.advance"}});
    _wrote("_story_preview");
  }
  if (_m.longform)
    _apply_day_step(_m.longform->settle_day_appending_rows(_state), "longform", "长线局势日结");
  // Both go even when no long-form module has read them, so neither transient is left behind for a
  // save. The steps that follow already see the state without them.
  erase_from_back(_state, "_story_preview");  // the later one first: the other then shifts fewer
  erase_from_back(_state, "_day_start_snapshot");
  // 29-31: quests, household health, then the run is judged on the settled day.
  if (auto* quest = dynamic_cast<StateReconciler*>(_m.quest.get()))
    _apply_day_step(quest->reconcile_state(_state));
  // Health is settled after the day's food, goods and quests are final. The check in
  // _advance_daily_days that stops a span reads the outcome of this step.
  if (_m.household_health) {
    _apply_day_step(_m.household_health->settle_day(_state), "household_health", "家宅生存日结");
  }
  if (_m.run_lifecycle) {
    // The last step, so the run is judged on the finished day. The checkpoint payload is passed as
    // a function and is built only if the module asks for it, since it copies nearly the whole
    // state.
    _apply_day_step(_m.run_lifecycle->daily_effects_with_checkpoints(
        _state, [this] { return _checkpoint_state_payload(); }));
  }
  return true;
}

// ============================================================================
// Roll buffer
// ============================================================================

void GameDataCenter::_ensure_roll_buffer(int64_t minimum_size) {
  // Marked each time, even when the buffer turns out to be full enough; RollBuffer writes the
  // section itself and does not report whether it did.
  _wrote("random_state");
  const Value& section = dict_ref(_state, "random_state");
  // The fallback seed is worked out from the state only when the section has none of its own, as
  // in games that were saved without one.
  const int64_t fallback = has(section, "seed") ? 0 : _legacy_material_seed(_state);
  RollBuffer::ensure(_state, _rolls, minimum_size, fallback);
}

void GameDataCenter::_restore_roll_state() {
  // The saved rolls come first and the top-up follows them, so a loaded game goes on with the
  // rolls it had left.
  _rolls = RollBuffer::saved_rolls(_state);
  _ensure_roll_buffer(ROLL_BUFFER_MINIMUM);
}

int64_t GameDataCenter::_legacy_material_seed(const Value& state) const {
  return RollBuffer::legacy_material_seed(state, _config.build_profile);
}

// ============================================================================
// Snapshots
// ============================================================================

const HubSnapshotBuilder::PartReads& GameDataCenter::part_reads() const {
  // Made on the first request and then kept, as it depends on the modules alone and these are
  // fixed at construction.
  if (!_part_reads) _part_reads = std::make_unique<HubSnapshotBuilder::PartReads>(_m);
  return *_part_reads;
}

HubSnapshotBuilder GameDataCenter::_snapshot_builder() const {
  // A new builder for each request, given references to the hub's own state and cache and
  // callbacks to its previews. It is meant to be used at once and not stored: what it refers to
  // changes with the next command.
  return HubSnapshotBuilder(HubSnapshotBuilder::Sources{
      _state, _m, _config, &_time, _config.food_items.empty() ? _ctx->items() : _config.food_items,
      [this](const Value& command) { return preview(command); }, _read_services, part_reads(),
      [this](const std::vector<const Value*>& commands) { return preview_each(commands); }, &_read_cache});
}

std::shared_ptr<const Value> GameDataCenter::snapshot() {
  // Built on demand and kept until _drop_records. The pointer is shared, so a screen that still
  // holds an earlier snapshot keeps a complete one after the cache has let it go.
  if (!_snapshot_cache) _snapshot_cache = _snapshot_builder().cached_full_snapshot();
  return _snapshot_cache;
}

std::shared_ptr<const Value> GameDataCenter::snapshot_for_screen(const std::string& screen_name) {
  // Screens that are not light get the full snapshot, which they share through its cache; only
  // light ones have records of their own, kept by name.
  if (!HubSnapshotBuilder::is_light_screen(screen_name)) return snapshot();
  auto& cached = _screen_snapshot_cache[screen_name];
  if (!cached) cached = _snapshot_builder().cached_screen_snapshot(screen_name);
  return cached;
}

std::shared_ptr<const Value> GameDataCenter::snapshot_home() {
  if (!_home_snapshot_cache) {
    // _rest_lock_reason looks into this record too when it is present, which spares it building
    // the cards.
    _home_snapshot_cache = _snapshot_builder().cached_home_snapshot();
  }
  return _home_snapshot_cache;
}

Value GameDataCenter::snapshot_story() const { return _snapshot_builder().story_snapshot(); }

Value GameDataCenter::atmosphere_context() const { return _snapshot_builder().atmosphere_context(); }

// Every write of the state says here what it wrote: the sections' revisions
// move, and the records handed out go (a holder keeps its copy).
void GameDataCenter::_wrote(std::string_view section) {
  // Call this after any direct write to a section. Without it the refreshes and the snapshot parts
  // that depend on the section go on using what they worked out before.
  _read_cache.revisions.bump(section);
  _drop_records();
}

void GameDataCenter::wrote_all() {
  // For writes that may touch anything, such as a replaced state. Nothing that was kept from
  // before counts as current after this.
  _read_cache.revisions.bump_all();
  _drop_records();
}

void GameDataCenter::_wrote_effects(const Value& effects) {
  // Goes by the keys of the set and is called before the rows run, so sections named by the
  // effects need no further mark afterwards.
  _read_cache.revisions.bump_effects(effects);
  _drop_records();
}

void GameDataCenter::_wrote_if_changed(std::string_view section) {
  // For code that may have rewritten a section with the same content: the revision moves only if
  // the value differs from what was last seen. This costs a comparison but saves the rebuilding of
  // all that reads the section.
  _read_cache.revisions.bump_if_changed(_state, section);
  _drop_records();
}

void GameDataCenter::_wrote_if_changed(const HubSnapshotBuilder::Inputs& sections) {
  _read_cache.revisions.bump_if_changed(_state, sections);
  _drop_records();
}

// A refusal's log entry: the records handed out keep their earlier log, which
// no screen reads off them.
void GameDataCenter::_wrote_refusal_log() { _read_cache.revisions.bump("action_log"); }

void GameDataCenter::_drop_records() {
  // Lets go of the hub's own references only. The cached parts inside the read cache stay and are
  // judged by their revisions at the next build.
  _snapshot_cache.reset();
  _home_snapshot_cache.reset();
  _screen_snapshot_cache.clear();
}

void GameDataCenter::set_read_services(HubSnapshotBuilder::Services services) {
  // Snapshots may contain what the services answered, so with other services nothing built so far
  // can be kept.
  _read_services = std::move(services);
  wrote_all();
}

Value GameDataCenter::story_script_for_id(const std::string& script_id) const {
  return HubSnapshotBuilder::story_script_for_id(_m.story.get(), script_id);
}

std::string GameDataCenter::run_status() const { return HubSnapshotBuilder::run_status(_state); }

bool GameDataCenter::xinhuo_is_activated() const { return HubSnapshotBuilder::xinhuo_is_activated(_state); }

std::string GameDataCenter::monthly_story_to_play() const {
  return HubSnapshotBuilder::monthly_story_to_play(_state);
}

void GameDataCenter::mark_monthly_story_read(const std::string& script_id) {
  // An empty id sets no flag, as the bare prefix would name no story.
  if (!script_id.empty()) {
    StoryLogAppliers::apply_set_flag(*_ctx, Value(HubSnapshotBuilder::MONTHLY_READ_FLAG_PREFIX + script_id));
  }
  _wrote("story_flags");
}

Value GameDataCenter::to_save() const {
  // The reached milestones are kept by the detector and not in the state, so they are fetched
  // separately and travel in the save beside it; load_save hands them back.
  const Value milestones = _m.milestone_detector ? _m.milestone_detector->get_achieved_ids() : Value::array();
  return GameSaveCodec::to_save(*this, milestones);
}

Value GameDataCenter::load_save(const Value& save) {
  Value milestones = Value::array();
  Value result = GameSaveCodec::load_save(*this, save, &milestones);
  // Returned only when the save held some; an empty list leaves the detector as it is.
  if (_m.milestone_detector && !milestones.empty()) _m.milestone_detector->load_achieved(milestones);
  if (get_bool(result, "success") && _m.action_director) {
    // Older saves may point the story at a node the stage order has moved past.
    const Value fix = _m.action_director->migration_story_fix(_state);
    if (fix.is_object() && !fix.empty()) {
      // The fix is made on a copy, which then goes in through replace_state. That way all
      // revisions move and the stale parts are dropped, as with any other replaced state. The
      // quests and the mainline are reconciled after it, since the story now points at another
      // node.
      Value state = _state;
      GameSaveCodec::apply_action_director_migration(state, fix);
      replace_state(std::move(state));
      reconcile_state();
    }
  }
  return result;
}

void GameDataCenter::replace_state(Value state) {
  // The revisions move before the assignment, so nothing built from the old state can pass for
  // current. A value that is no object becomes an empty state.
  wrote_all();
  _read_cache.drop_stale();
  _state =
      state.is_object() ? std::move(state) : Value::object();  // same object: the effect context stays bound
}

// Brings a loaded game back into play. The state must be in place first, then its rolls, then the
// starter items it may be short of, and only then are quests and mainline reconciled, so that they
// see the complete inventory.
void GameDataCenter::resume_loaded_state(Value state) {
  replace_state(std::move(state));
  _restore_roll_state();
  _reconcile_starter_items();
  reconcile_state();
  // A commission completed on an earlier day gives way to today's at once.
  if (const GameModule* tea = _m.tea.get()) {
    const Value drawn = tea->daily_effects(_state, balance());
    if (drawn.is_object() && !drawn.empty()) apply_effects(drawn);
  }
  EffectApplyContext ctx(_state);
  ctx.balance = &balance();
  ctx.item_catalog = &item_catalog();
  ctx.roster_config = &roster_config();
  CommonEffectAppliers::refresh_storage_overload_state(ctx);
  // Some of the steps above write the state directly without naming their sections, so everything
  // is marked once more at the end.
  wrote_all();
}

}  // namespace tv
