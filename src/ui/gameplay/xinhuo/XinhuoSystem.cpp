// XinhuoSystem. Sections: the command table; texts; small helpers; the
// library commands; the two acknowledgements; the rewarded reliefs; the
// exchanges; the day's dew; the read model; the section and the starter items.

#include "ui/gameplay/xinhuo/XinhuoSystem.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"
#include "ui/gameplay/xinhuo/XinhuoMilestones.h"
#include "ui/gameplay/xinhuo/XinhuoSection.h"

namespace tv {

using namespace kit;

// No xinhuo command takes a roll or costs time.
const CommandTable<XinhuoSystem>& XinhuoSystem::command_table() {
  // Each row ties a command type to its check, build and preview methods. Builds and previews lean
  // on a passed check and look entries up without testing them again. A null slot marks a step the
  // command does not have: mark_library_vo_played has no check, and its build copes with a repeat
  // itself. The table is built once and shared by all instances, so nothing that differs between
  // instances belongs in it.
  static const CommandTable<XinhuoSystem> table{
      {"xinhuo.redeem", &XinhuoSystem::check_redeem, &XinhuoSystem::build_redeem,
       &XinhuoSystem::preview_redeem},
      {"xinhuo.claim_free_source", &XinhuoSystem::check_claim, &XinhuoSystem::build_claim,
       &XinhuoSystem::preview_claim},
      {"xinhuo.acknowledge_first_unlock", &XinhuoSystem::check_acknowledge, &XinhuoSystem::build_acknowledge,
       nullptr},
      {"xinhuo.mark_library_vo_played", nullptr, &XinhuoSystem::build_mark_vo, nullptr},
      {"xinhuo.rewarded_refill_dew", &XinhuoSystem::check_refill, &XinhuoSystem::build_refill,
       &XinhuoSystem::preview_refill},
      {"xinhuo.rewarded_relief_points", &XinhuoSystem::check_relief, &XinhuoSystem::build_relief,
       &XinhuoSystem::preview_relief},
      {"xinhuo.redeem_silver", &XinhuoSystem::check_silver, &XinhuoSystem::build_silver,
       &XinhuoSystem::preview_silver},
      {"xinhuo.redeem_knowledge", &XinhuoSystem::check_knowledge, &XinhuoSystem::build_knowledge,
       &XinhuoSystem::preview_knowledge},
      {"xinhuo.redeem_material", &XinhuoSystem::check_material, &XinhuoSystem::build_material,
       &XinhuoSystem::preview_material},
  };
  return table;
}

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* ASLEEP_TITLE = "薪火未醒";
// Shared by the redeem command and the three exchanges, which differ only in the body they show
// with it.
constexpr const char* SHORT_TITLE = "薪火点不足";
constexpr const char* SHORT_WORD = "点数不足";

constexpr const char* REDEEM_ASLEEP_BODY = "第一份文明火种行为完成后，火种库才会开放。";
constexpr const char* REDEEM_UNKNOWN_TITLE = "火种缺页";
constexpr const char* REDEEM_UNKNOWN_BODY = "火种库里没有这件样品。";
constexpr const char* REDEEM_UNKNOWN_WORD = "没有这件";
constexpr const char* REDEEM_LOCKED_TITLE = "尚未开放";
constexpr const char* REDEEM_LOCKED_BODY = "这件火种要等后续剧情里程碑后才会显现。";
constexpr const char* REDEEM_OWNED_TITLE = "已经拥有";
constexpr const char* REDEEM_OWNED_BODY = "同一件火种物品不能重复兑换。";
constexpr const char* REDEEM_OWNED_WORD = "不能重复";
constexpr const char* REDEEM_SPENT_TITLE = "本批已兑完";
constexpr const char* REDEEM_SPENT_BODY = "这件消耗品本批库存已经兑完，等待后续补货。";
constexpr const char* REDEEM_SPENT_WORD = "库存已尽";
constexpr const char* REDEEM_SHORT_BODY = "当前薪火点不够兑换这件物品。";
constexpr const char* REDEEM_DEFAULT_NAME = "火种物品";
constexpr const char* REDEEM_DEFAULT_EFFECT = "火种物品将直接存入仓库。";
// Takes the entry's name, or REDEEM_DEFAULT_NAME when the library entry has none.
constexpr const char* REDEEM_PREVIEW_TITLE = "兑换%s";
constexpr const char* REDEEM_TITLE = "火种入仓";
constexpr const char* REDEEM_BODY = "%s已从火种库登记入仓。它能打开一条路，但后面的活仍要靠沈家自己做。";
constexpr const char* REDEEM_WORD = "登记入仓";
constexpr const char* REDEEM_TOAST_TITLE = "火种兑换完成";
// Name first, then quantity; stored_toast fills it for paid items and free sources alike.
constexpr const char* STORED_TOAST_BODY = "%s ×%d 已存入仓库";

constexpr const char* CLAIM_ASLEEP_BODY = "第一锅草根糊成功后，基础种源才会登记。";
constexpr const char* CLAIM_UNKNOWN_TITLE = "种源缺页";
constexpr const char* CLAIM_UNKNOWN_BODY = "火种库里没有这份基础种源。";
constexpr const char* CLAIM_UNKNOWN_WORD = "没有种源";
constexpr const char* CLAIM_LOCKED_TITLE = "剧情未解锁";
constexpr const char* CLAIM_LOCKED_BODY = "这份基础种源要等对应剧情节点后才能领取。";
constexpr const char* CLAIM_CLAIMED_TITLE = "已经领取";
constexpr const char* CLAIM_CLAIMED_BODY = "基础种源每种只能免费领取一次。";
constexpr const char* CLAIM_CLAIMED_WORD = "只能一次";
constexpr const char* CLAIM_DEFAULT_NAME = "基础种源";
constexpr const char* CLAIM_DEFAULT_EFFECT = "初始种源将直接存入仓库。";
constexpr const char* CLAIM_PREVIEW_TITLE = "领取%s";
constexpr const char* CLAIM_TITLE = "基础种源入仓";
constexpr const char* CLAIM_BODY = "%s已存入仓库。第一份种源很少，想续下去还得靠正常播种与收获留种。";
constexpr const char* CLAIM_WORD = "留种";
constexpr const char* CLAIM_TOAST_TITLE = "基础种源领取";

constexpr const char* RECEIPT_MISSING_TITLE = "奖励凭据缺失";
constexpr const char* RECEIPT_MISSING_BODY = "只有广告完成回调才能发放奖励。";
constexpr const char* RECEIPT_MISSING_WORD = "凭据缺失";
constexpr const char* RECEIPT_USED_TITLE = "奖励已经到账";
constexpr const char* RECEIPT_USED_BODY = "同一笔广告交易不能重复发奖。";
constexpr const char* RECEIPT_USED_WORD = "不可重复";
// Our own refusal: the ad service has no completed, unconsumed record of the id.
constexpr const char* RECEIPT_UNCONFIRMED_TITLE = "广告凭据无效";
constexpr const char* RECEIPT_UNCONFIRMED_BODY = "广告服务没有这次观看完成且未领取的记录，奖励不能发放。";
constexpr const char* RECEIPT_UNCONFIRMED_WORD = "广告奖励";

constexpr const char* REFILL_ASLEEP_BODY = "岁华瓶尚未显现。";
constexpr const char* REFILL_FULL_TITLE = "岁华露已满";
constexpr const char* REFILL_FULL_BODY = "瓶中三滴岁华露都在，不必再补。";
constexpr const char* REFILL_FULL_WORD = "已经满了";
constexpr const char* REFILL_DONE_TITLE = "已补过";
// The calendar picks between this body and the next: the ten-day wording once the monthly mode is
// active, the daily wording before that.
constexpr const char* REFILL_DONE_MONTH_BODY = "一旬只补一次岁华露，露珠得等下一旬才肯落满。";
constexpr const char* REFILL_DONE_DAY_BODY = "一日只补一次岁华露，明日清晨再来看看。";
constexpr const char* REFILL_PREVIEW_TITLE = "补满岁华露";
constexpr const char* REFILL_PREVIEW_BODY = "广告完整结束后补至三滴，%s只成功领取一次。";
constexpr const char* REFILL_TITLE = "岁华露已补满";
// The three drops are spelled out in these refill texts and in the emphasis words of build_refill,
// not formatted from DEW_MAX, so a new bottle size means editing them by hand.
constexpr const char* REFILL_BODY = "岁华瓶恢复至 3/3 滴。";
constexpr const char* REFILL_TOAST_TITLE = "岁华露已满";
constexpr const char* REFILL_TOAST_BODY = "三滴浅金露珠重新悬在瓶底，补满已到账。";

constexpr const char* RELIEF_HAS_POINTS_TITLE = "薪火尚未断链";
constexpr const char* RELIEF_HAS_POINTS_BODY = "仍有薪火点可用，先靠文明实践继续积累。";
constexpr const char* RELIEF_HAS_POINTS_WORD = "仍有点数";
constexpr const char* RELIEF_TODAY_TITLE = "今日已保底";
constexpr const char* RELIEF_TODAY_BODY = "今日的断链保底已经到账，明日可再次使用。";
constexpr const char* RELIEF_TODAY_WORD = "今日已领取";
constexpr const char* RELIEF_NONE_TITLE = "暂无断链";
constexpr const char* RELIEF_NONE_BODY = "当前没有已开放且因点数不足而卡住的火种物品。";
constexpr const char* RELIEF_NONE_WORD = "无需保底";
constexpr const char* RELIEF_PREVIEW_TITLE = "续一缕薪火";
// The 1 point here and in the relief texts below is literal, while the amount paid is
// RELIEF_POINTS; the two have to be changed together.
constexpr const char* RELIEF_PREVIEW_BODY = "广告完整结束后获得 1 点断链保底，每日一次。";
constexpr const char* RELIEF_TITLE = "薪火续上";
constexpr const char* RELIEF_BODY = "获得 1 点断链保底。自然文明实践仍是主要来源。";
constexpr const char* RELIEF_TOAST_BODY = "断链保底到账，薪火点 +1。";

constexpr const char* SILVER_ASLEEP_BODY = "火种库开放后才能兑换银钱。";
constexpr const char* SILVER_SHORT_BODY = "当前薪火点不够兑换银钱。";
constexpr const char* SILVER_PREVIEW_TITLE = "兑换银钱";
// Cost in points first, then the silver as silver_text words it. The toast below prints the plain
// wen number instead.
constexpr const char* SILVER_PREVIEW_BODY = "%d 薪火点兑换 %s。";
constexpr const char* SILVER_TITLE = "银钱入账";
constexpr const char* SILVER_BODY = "用 %d 薪火点换得 %s。";
constexpr const char* SILVER_WORD = "%d 文";
constexpr const char* SILVER_TOAST_BODY = "%d 文银钱已入账。";

constexpr const char* KNOWLEDGE_ASLEEP_BODY = "火种库开放后才能兑换知识点。";
constexpr const char* KNOWLEDGE_SHORT_BODY = "当前薪火点不够兑换知识点。";
constexpr const char* KNOWLEDGE_PREVIEW_TITLE = "兑换知识点";
// Points spent come first and knowledge gained second. Both are numbers, so swapped arguments
// would still format and simply show the wrong trade.
constexpr const char* KNOWLEDGE_PREVIEW_BODY = "%d 薪火点兑换 %d 知识点。";
constexpr const char* KNOWLEDGE_TITLE = "重忆新知";
constexpr const char* KNOWLEDGE_BODY = "用 %d 薪火点唤醒了现代记忆，获得 %d 知识点。";
constexpr const char* KNOWLEDGE_WORD = "%d 知识点";
constexpr const char* KNOWLEDGE_TOAST_TITLE = "知识入脑";
constexpr const char* KNOWLEDGE_TOAST_BODY = "%d 知识点已入脑，可在天工录推演科技。";

constexpr const char* MATERIAL_ASLEEP_BODY = "火种库开放后才能兑换稀有材料。";
constexpr const char* MATERIAL_ABSENT_TITLE = "今日未上架";
constexpr const char* MATERIAL_ABSENT_BODY = "这件材料今日不在兑换清单里，明天再来看看。";
constexpr const char* MATERIAL_BOUGHT_TITLE = "今日已兑";
constexpr const char* MATERIAL_BOUGHT_BODY = "这件材料今日已经兑换过，明天刷新后再来。";
constexpr const char* MATERIAL_SHORT_BODY = "当前薪火点不够兑换这件材料。";
constexpr const char* MATERIAL_DEFAULT_NAME = "稀有材料";
constexpr const char* MATERIAL_PREVIEW_TITLE = "兑换%s";
constexpr const char* MATERIAL_PREVIEW_BODY = "%d 薪火点兑换 %s ×%d，材料将直接存入仓库。";
constexpr const char* MATERIAL_TITLE = "稀有材料入仓";
constexpr const char* MATERIAL_BODY = "%s ×%d 已存入仓库。";
constexpr const char* MATERIAL_COUNT_WORD = "×%d";

constexpr const char* DEW_TOAST_TITLE = "岁华露凝成";
// Takes only the new total and the maximum, because a gap of one day can add no more than one
// drop. The next text takes the gain as well, ahead of those two.
constexpr const char* DEW_ONE_DROP_BODY = "清晨瓶底聚起一滴浅金岁华露，当前 %d/%d 滴。";
constexpr const char* DEW_SAVED_UP_BODY = "积攒的岁月凝成%d滴浅金岁华露，当前 %d/%d 滴。";
constexpr const char* DEW_TEXT = "%d/%d 滴";

constexpr const char* DEW_AD_PLACEMENT = "suihua_refill";
constexpr const char* DEW_AD_LABEL = "看广告补满";
constexpr const char* DEW_AD_DONE_MONTH = "本旬已补满";
constexpr const char* DEW_AD_DONE_DAY = "今日已补满";
constexpr const char* RELIEF_AD_PLACEMENT = "xinhuo_relief";
constexpr const char* RELIEF_AD_LABEL = "看广告续 1 点";
constexpr const char* RELIEF_AD_DONE = "今日已领取";
constexpr const char* PER_TEN_DAYS = "每旬";
constexpr const char* PER_DAY = "每日";

constexpr const char* RULE_DEPOSIT = "火种物品将直接存入仓库";
constexpr const char* RULE_LOCK = "永久关键件只需兑换一次｜消耗品按各自限购";
constexpr const char* RULE_EXCHANGE = "不设整章总兑换次数";

// --- Small helpers ----------------------------------------------------------------

int64_t today_of(const Value& state) { return TimeProgressionSystem::absolute_day_from_state(state); }

bool month_mode(const Value& state) { return TimeProgressionSystem::monthly_active_from_state(state); }

// Refusals with player text are made here with one emphasised word, which preview_refused later
// shows as emphasis_text.
Refusal say(const char* title, const char* body, const char* word) {
  return refusal(title, body, words({word}));
}

// What a refused preview shows: the refusal and its one word.
Value preview_refused(const Refusal& r) {
  // The title stands in when a refusal has no emphasised word, so the first element is read only
  // if there is one.
  return Value{{"blocked", true},
               {"title", r.title},
               {"body", r.body},
               {"emphasis_text", r.emphasis.empty() ? Value(r.title) : r.emphasis[0]}};
}

// Trimmed so that an id of blanks counts as missing. Checks and builds both call this, so the id
// that is recorded is the id that was tested.
std::string transaction_of(const Value& command) { return trim(member_text(command, "transaction_id")); }

// A refill within the gap: one a day, one a ten-day once the months run.
bool refill_claimed_within_gap(const Value& state, const Value& record) {
  const int64_t claimed = get_int(record, "dew_ad_claim_day");
  const int64_t gap = month_mode(state) ? XinhuoSystem::MONTH_REFILL_GAP_DAYS : XinhuoSystem::REFILL_GAP_DAYS;
  // A claim day of 0 means no refill so far. With a gap of 10, a refill on day 12 blocks days 12
  // to 21 and day 22 is open again; with a gap of 1 only the same day is blocked.
  return claimed != 0 && today_of(state) - claimed < gap;
}

Value stored_toast(const char* title, const std::string& name, int64_t quantity) {
  return Value{{"title", title}, {"body", fmt(STORED_TOAST_BODY, name, quantity)}};
}

}  // namespace

XinhuoSystem::XinhuoSystem(const Value& library) : _library(library) {}

// ============================================================================
// The library: paid items and free seed sources
// ============================================================================

Verdict XinhuoSystem::check_redeem(const Value& state, const Value& command) const {
  // Backs `record` when the stored section needs normalising, so it has to live as long as the
  // record is read. The other checks follow the same pattern.
  Value scratch;
  const Value& record = XinhuoSection::read(state, scratch);
  // The order of the tests decides which reason the player sees. A sleeping system hides
  // everything else, and a lack of points is told last, only for an item that could otherwise be
  // bought.
  if (!get_bool(record, "activated")) return say(ASLEEP_TITLE, REDEEM_ASLEEP_BODY, ASLEEP_TITLE);
  // Null when the library has no such item, so this has to be settled before the dereferences
  // below.
  const Value* entry = _library.paid_item(member_text(command, "item_id"));
  if (entry == nullptr) return say(REDEEM_UNKNOWN_TITLE, REDEEM_UNKNOWN_BODY, REDEEM_UNKNOWN_WORD);
  // A batch 2 item is refused while unlocked_batch is 1 and passes once it is 2.
  if (XinhuoLibrary::batch_of(*entry) > get_int(record, "unlocked_batch"))
    return say(REDEEM_LOCKED_TITLE, REDEEM_LOCKED_BODY, REDEEM_LOCKED_TITLE);
  if (XinhuoLibrary::permanent_owned(*entry, record))
    return say(REDEEM_OWNED_TITLE, REDEEM_OWNED_BODY, REDEEM_OWNED_WORD);
  if (XinhuoLibrary::consumable_spent(*entry, record))
    return say(REDEEM_SPENT_TITLE, REDEEM_SPENT_BODY, REDEEM_SPENT_WORD);
  if (get_int(record, "points") < XinhuoLibrary::cost_of(*entry))
    return say(SHORT_TITLE, REDEEM_SHORT_BODY, SHORT_WORD);
  return {};
}

// A refused command is previewed as its refusal. Otherwise the entry is dereferenced untested,
// which holds only because a passing check_redeem has just found it for the same command.
Value XinhuoSystem::preview_redeem(const Value&, const Value& command, const Verdict& verdict) const {
  if (verdict) return preview_refused(*verdict);
  const Value& entry = *_library.paid_item(member_text(command, "item_id"));
  return Value{{"title", fmt(REDEEM_PREVIEW_TITLE, member_text_or(entry, "name", REDEEM_DEFAULT_NAME))},
               {"body", member_text_or(entry, "effect", REDEEM_DEFAULT_EFFECT)},
               {"cost", XinhuoLibrary::cost_of(entry)}};
}

// Turns the entry into two effects that belong together: the goods for the inventory and the
// change that pays for them. The price leaves as a delta, so the state is not needed here.
Value XinhuoSystem::build_redeem(const Value&, const Value& command, Value&) const {
  const Value& entry = *_library.paid_item(member_text(command, "item_id"));
  const std::string id = member_text(entry, "id");
  const std::string name = member_text_or(entry, "name", REDEEM_DEFAULT_NAME);
  const int64_t quantity = XinhuoLibrary::quantity_of(entry);
  // An item costing 3 sends a points_delta of -3. purchase_item_id raises the count for any
  // purchase, while only a permanent item also joins the redeemed list.
  Value change = Value{{"points_delta", -XinhuoLibrary::cost_of(entry)}, {"purchase_item_id", id}};
  if (XinhuoLibrary::permanent(entry)) change["redeemed_item_id"] = id;
  change["append_toast"] = stored_toast(REDEEM_TOAST_TITLE, name, quantity);
  // The goods are credited under item_id_of(entry), while the purchase is recorded under the
  // entry's own id; do not use one in place of the other.
  Value effects = Value{{"inventory_change", Value{{XinhuoLibrary::item_id_of(entry), quantity}}},
                        {"xinhuo_change", std::move(change)}};
  return accepted_with_narration(
      std::move(effects), success_result(REDEEM_TITLE, fmt(REDEEM_BODY, name), words({name, REDEEM_WORD})));
}

// The same gates as for a paid item, except that a once-only test takes the place of price and
// stock.
Verdict XinhuoSystem::check_claim(const Value& state, const Value& command) const {
  Value scratch;
  const Value& record = XinhuoSection::read(state, scratch);
  if (!get_bool(record, "activated")) return say(ASLEEP_TITLE, CLAIM_ASLEEP_BODY, ASLEEP_TITLE);
  const Value* entry = _library.free_source(member_text(command, "source_id"));
  if (entry == nullptr) return say(CLAIM_UNKNOWN_TITLE, CLAIM_UNKNOWN_BODY, CLAIM_UNKNOWN_WORD);
  if (XinhuoLibrary::batch_of(*entry) > get_int(record, "unlocked_batch"))
    return say(CLAIM_LOCKED_TITLE, CLAIM_LOCKED_BODY, CLAIM_LOCKED_TITLE);
  // Compares the id held by the entry, the same one build_claim records, so the test and the
  // record agree.
  if (list_has_text(array_ref(record, "free_claimed_item_ids"), member_text(*entry, "id")))
    return say(CLAIM_CLAIMED_TITLE, CLAIM_CLAIMED_BODY, CLAIM_CLAIMED_WORD);
  return {};
}

// Gives no cost key because nothing is paid. As with preview_redeem, the lookup relies on the
// check having passed.
Value XinhuoSystem::preview_claim(const Value&, const Value& command, const Verdict& verdict) const {
  if (verdict) return preview_refused(*verdict);
  const Value& entry = *_library.free_source(member_text(command, "source_id"));
  return Value{{"title", fmt(CLAIM_PREVIEW_TITLE, member_text_or(entry, "name", CLAIM_DEFAULT_NAME))},
               {"body", member_text_or(entry, "effect", CLAIM_DEFAULT_EFFECT)}};
}

Value XinhuoSystem::build_claim(const Value&, const Value& command, Value&) const {
  const Value& entry = *_library.free_source(member_text(command, "source_id"));
  const std::string name = member_text_or(entry, "name", CLAIM_DEFAULT_NAME);
  const int64_t quantity = XinhuoLibrary::quantity_of(entry);
  // No points_delta, as the claim is free. free_claimed_item_id is what makes the next check_claim
  // refuse the same source.
  Value effects =
      Value{{"inventory_change", Value{{XinhuoLibrary::item_id_of(entry), quantity}}},
            {"xinhuo_change", Value{{"free_claimed_item_id", member_text(entry, "id")},
                                    {"append_toast", stored_toast(CLAIM_TOAST_TITLE, name, quantity)}}}};
  return accepted_with_narration(
      std::move(effects), success_result(CLAIM_TITLE, fmt(CLAIM_BODY, name), words({name, CLAIM_WORD})));
}

// ============================================================================
// The two acknowledgements
// ============================================================================

Verdict XinhuoSystem::check_acknowledge(const Value& state, const Value&) const {
  Value scratch;
  // The flag is raised when XinhuoMilestones wakes the system. Without it there is nothing to
  // confirm, and the refusal carries only a reason code, with no player text.
  if (!get_bool(XinhuoSection::read(state, scratch), "first_unlock_pending"))
    return bare_refusal(Value{{"reason", "no_pending"}});
  return {};
}

// Lowers the flag, so a second acknowledgement is turned away by the check with no_pending.
Value XinhuoSystem::build_acknowledge(const Value&, const Value&, Value&) const {
  return accepted(Value{{"xinhuo_change", Value{{"first_unlock_pending", false}}}}, Value{{"success", true}});
}

// Always succeeds: the voice line is played once, the second mark changes nothing.
Value XinhuoSystem::build_mark_vo(const Value& state, const Value&, Value&) const {
  Value scratch;
  // Both outcomes report success; already_played is what lets the caller tell a repeat from the
  // first mark.
  if (get_bool(XinhuoSection::read(state, scratch), "library_vo_played"))
    return accepted(Value::object(), Value{{"success", true}, {"already_played", true}});
  return accepted(Value{{"xinhuo_change", Value{{"library_vo_played", true}}}}, Value{{"success", true}});
}

// ============================================================================
// Rewarded reliefs: the dew refill and the relief point
// ============================================================================

Verdict XinhuoSystem::check_transaction(const Value& record, const std::string& transaction) const {
  // Serves both rewarded commands, whose ids go into one shared list: a transaction that paid for
  // a refill is refused for relief too, and the other way round.
  if (transaction.empty()) return say(RECEIPT_MISSING_TITLE, RECEIPT_MISSING_BODY, RECEIPT_MISSING_WORD);
  if (list_has_text(array_ref(record, "processed_reward_transactions"), transaction))
    return say(RECEIPT_USED_TITLE, RECEIPT_USED_BODY, RECEIPT_USED_WORD);
  return {};
}

// Tests on the record come first and the callback last, so confirmation is asked only for a refill
// that would otherwise be granted.
Verdict XinhuoSystem::check_refill(const Value& state, const Value& command) const {
  Value scratch;
  const Value& record = XinhuoSection::read(state, scratch);
  const std::string transaction = transaction_of(command);
  // A verdict holding a refusal ends the check at once; an empty one falls through to the next
  // test.
  if (Verdict v = check_transaction(record, transaction)) return v;
  if (!get_bool(record, "activated")) return say(ASLEEP_TITLE, REFILL_ASLEEP_BODY, ASLEEP_TITLE);
  if (get_int(record, "dew_current") >= XinhuoSection::DEW_MAX)
    return say(REFILL_FULL_TITLE, REFILL_FULL_BODY, REFILL_FULL_WORD);
  if (refill_claimed_within_gap(state, record))
    return say(REFILL_DONE_TITLE, month_mode(state) ? REFILL_DONE_MONTH_BODY : REFILL_DONE_DAY_BODY,
               REFILL_DONE_TITLE);
  // The callback is tested for presence before it is called. With none set, refills are refused,
  // since a reward needs a positive confirmation.
  if (!_refill_check || !_refill_check(transaction))
    return say(RECEIPT_UNCONFIRMED_TITLE, RECEIPT_UNCONFIRMED_BODY, RECEIPT_UNCONFIRMED_WORD);
  return {};
}

// The state is used only for the calendar, which chooses between the per-day and the per-ten-days
// wording.
Value XinhuoSystem::preview_refill(const Value& state, const Value&, const Verdict& verdict) const {
  if (verdict) return preview_refused(*verdict);
  return Value{{"title", REFILL_PREVIEW_TITLE},
               {"body", fmt(REFILL_PREVIEW_BODY, month_mode(state) ? PER_TEN_DAYS : PER_DAY)}};
}

// Sets the dew to the maximum instead of adding to it, so the drops already there do not matter.
// The claim day starts the gap that refill_claimed_within_gap measures, and the stored transaction
// makes check_transaction refuse the same id afterwards.
Value XinhuoSystem::build_refill(const Value& state, const Value& command, Value&) const {
  Value change = Value{{"dew_current", XinhuoSection::DEW_MAX},
                       {"dew_ad_claim_day", today_of(state)},
                       {"processed_reward_transaction", transaction_of(command)},
                       {"append_toast", Value{{"title", REFILL_TOAST_TITLE}, {"body", REFILL_TOAST_BODY}}}};
  return accepted(Value{{"xinhuo_change", std::move(change)}},
                  success_result(REFILL_TITLE, REFILL_BODY, words({"3/3 滴", "补满"})));
}

// Relief is for a player who is stuck: a balance of exactly 0, no relief yet today, and an open
// item held up for want of points. As with the refill, the transaction id is tested first and
// confirmed last.
Verdict XinhuoSystem::check_relief(const Value& state, const Value& command) const {
  Value scratch;
  const Value& record = XinhuoSection::read(state, scratch);
  const std::string transaction = transaction_of(command);
  if (Verdict v = check_transaction(record, transaction)) return v;
  if (get_int(record, "points") != 0)
    return say(RELIEF_HAS_POINTS_TITLE, RELIEF_HAS_POINTS_BODY, RELIEF_HAS_POINTS_WORD);
  // Compared for equality with today, so unlike the refill this stays a daily limit in the monthly
  // mode too.
  if (get_int(record, "point_ad_claim_day") == today_of(state))
    return say(RELIEF_TODAY_TITLE, RELIEF_TODAY_BODY, RELIEF_TODAY_WORD);
  if (!_library.has_stuck_item(record)) return say(RELIEF_NONE_TITLE, RELIEF_NONE_BODY, RELIEF_NONE_WORD);
  // A separate callback from the refill's, so each reward is confirmed on its own and one being
  // set does not enable the other.
  if (!_relief_check || !_relief_check(transaction))
    return say(RECEIPT_UNCONFIRMED_TITLE, RECEIPT_UNCONFIRMED_BODY, RECEIPT_UNCONFIRMED_WORD);
  return {};
}

Value XinhuoSystem::preview_relief(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return preview_refused(*verdict);
  return Value{{"title", RELIEF_PREVIEW_TITLE}, {"body", RELIEF_PREVIEW_BODY}};
}

// The check passed at 0 points, so the new balance is RELIEF_POINTS. Point, claim day and
// transaction travel in one change and are therefore applied together.
Value XinhuoSystem::build_relief(const Value& state, const Value& command, Value&) const {
  Value change = Value{{"points_delta", RELIEF_POINTS},
                       {"point_ad_claim_day", today_of(state)},
                       {"processed_reward_transaction", transaction_of(command)},
                       {"append_toast", Value{{"title", RELIEF_TITLE}, {"body", RELIEF_TOAST_BODY}}}};
  return accepted(Value{{"xinhuo_change", std::move(change)}},
                  success_result(RELIEF_TITLE, RELIEF_BODY, words({"薪火点 +1", "每日一次"})));
}

// ============================================================================
// The exchange counter: silver, knowledge, the day's rare materials
// ============================================================================

Verdict XinhuoSystem::check_silver(const Value& state, const Value&) const {
  Value scratch;
  const Value& record = XinhuoSection::read(state, scratch);
  if (!get_bool(record, "activated")) return say(ASLEEP_TITLE, SILVER_ASLEEP_BODY, ASLEEP_TITLE);
  // Being awake and having enough points are the only conditions; there is no stock or daily
  // limit. A balance equal to the cost passes.
  if (get_int(record, "points") < get_int(_library.silver_exchange(), "points_cost"))
    return say(SHORT_TITLE, SILVER_SHORT_BODY, SHORT_WORD);
  return {};
}

// Reads the same library entry as the check and the build, so the cost shown is the cost charged.
Value XinhuoSystem::preview_silver(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return preview_refused(*verdict);
  const Value& x = _library.silver_exchange();
  const int64_t cost = get_int(x, "points_cost");
  return Value{{"title", SILVER_PREVIEW_TITLE},
               {"body", fmt(SILVER_PREVIEW_BODY, cost, XinhuoLibrary::silver_text(get_int(x, "silver_wen")))},
               {"cost", cost}};
}

// Trades points for currency in one set of effects. At a cost of 2 for 500 wen it would send
// silver_wen 500 and points_delta -2. The narration words the sum through silver_text, while the
// toast shows the plain number.
Value XinhuoSystem::build_silver(const Value&, const Value&, Value&) const {
  const Value& x = _library.silver_exchange();
  const int64_t cost = get_int(x, "points_cost");
  const int64_t wen = get_int(x, "silver_wen");
  Value effects =
      Value{{"currency_change", Value{{"silver_wen", wen}}},
            {"xinhuo_change",
             Value{{"points_delta", -cost},
                   {"append_toast", Value{{"title", SILVER_TITLE}, {"body", fmt(SILVER_TOAST_BODY, wen)}}}}}};
  return accepted_with_narration(
      std::move(effects),
      success_result(SILVER_TITLE, fmt(SILVER_BODY, cost, XinhuoLibrary::silver_text(wen)),
                     words({fmt(SILVER_WORD, wen)})));
}

// The same two gates as for silver, with the price taken from the knowledge exchange.
Verdict XinhuoSystem::check_knowledge(const Value& state, const Value&) const {
  Value scratch;
  const Value& record = XinhuoSection::read(state, scratch);
  if (!get_bool(record, "activated")) return say(ASLEEP_TITLE, KNOWLEDGE_ASLEEP_BODY, ASLEEP_TITLE);
  if (get_int(record, "points") < get_int(_library.knowledge_exchange(), "points_cost"))
    return say(SHORT_TITLE, KNOWLEDGE_SHORT_BODY, SHORT_WORD);
  return {};
}

Value XinhuoSystem::preview_knowledge(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return preview_refused(*verdict);
  const Value& x = _library.knowledge_exchange();
  const int64_t cost = get_int(x, "points_cost");
  return Value{{"title", KNOWLEDGE_PREVIEW_TITLE},
               {"body", fmt(KNOWLEDGE_PREVIEW_BODY, cost, get_int(x, "knowledge_points"))},
               {"cost", cost}};
}

Value XinhuoSystem::build_knowledge(const Value&, const Value&, Value&) const {
  const Value& x = _library.knowledge_exchange();
  const int64_t cost = get_int(x, "points_cost");
  const int64_t points = get_int(x, "knowledge_points");
  // The gain is a bare number at the top level of the effects, unlike silver, which is nested
  // inside currency_change.
  Value effects =
      Value{{"knowledge_points_gain", points},
            {"xinhuo_change", Value{{"points_delta", -cost},
                                    {"append_toast", Value{{"title", KNOWLEDGE_TOAST_TITLE},
                                                           {"body", fmt(KNOWLEDGE_TOAST_BODY, points)}}}}}};
  return accepted_with_narration(std::move(effects),
                                 success_result(KNOWLEDGE_TITLE, fmt(KNOWLEDGE_BODY, cost, points),
                                                words({fmt(KNOWLEDGE_WORD, points)})));
}

Verdict XinhuoSystem::check_material(const Value& state, const Value& command) const {
  Value scratch;
  const Value& record = XinhuoSection::read(state, scratch);
  if (!get_bool(record, "activated")) return say(ASLEEP_TITLE, MATERIAL_ASLEEP_BODY, ASLEEP_TITLE);
  const std::string item = member_text(command, "item_id");
  // The stock is worked out from the day and not read from the record. `entry` points into this
  // local value, so it must stay alive until the last use of the entry.
  const Value stock = _library.rare_stock(today_of(state));
  const Value* entry = XinhuoLibrary::stocked(stock, item);
  if (entry == nullptr) return say(MATERIAL_ABSENT_TITLE, MATERIAL_ABSENT_BODY, MATERIAL_ABSENT_TITLE);
  // The day is passed along because the purchased list is not cleared overnight: the section
  // empties it only when a change names another day.
  if (XinhuoLibrary::bought_today(record, item, today_of(state)))
    return say(MATERIAL_BOUGHT_TITLE, MATERIAL_BOUGHT_BODY, MATERIAL_BOUGHT_TITLE);
  // The price is read through points_cost_of here and again in the preview and the build, so the
  // amount tested is also the amount shown and taken.
  if (get_int(record, "points") < XinhuoLibrary::points_cost_of(*entry))
    return say(SHORT_TITLE, MATERIAL_SHORT_BODY, SHORT_WORD);
  return {};
}

Value XinhuoSystem::preview_material(const Value& state, const Value& command, const Verdict& verdict) const {
  if (verdict) return preview_refused(*verdict);
  const Value stock = _library.rare_stock(today_of(state));
  // The stock is built anew for the day of `state`, so the item is certain to be found only if
  // that is still the day the check saw.
  const Value& entry = *XinhuoLibrary::stocked(stock, member_text(command, "item_id"));
  const std::string name = member_text_or(entry, "name", MATERIAL_DEFAULT_NAME);
  const int64_t cost = XinhuoLibrary::points_cost_of(entry);
  return Value{{"title", fmt(MATERIAL_PREVIEW_TITLE, name)},
               {"body", fmt(MATERIAL_PREVIEW_BODY, cost, name, XinhuoLibrary::quantity_of(entry))},
               {"cost", cost}};
}

Value XinhuoSystem::build_material(const Value& state, const Value& command, Value&) const {
  // Read once, so the stock that is searched and the rare_material_day that is recorded cannot
  // belong to different days.
  const int64_t today = today_of(state);
  const Value stock = _library.rare_stock(today);
  const Value& entry = *XinhuoLibrary::stocked(stock, member_text(command, "item_id"));
  const std::string item = member_text(entry, "item_id");
  const std::string name = member_text_or(entry, "name", MATERIAL_DEFAULT_NAME);
  const int64_t quantity = XinhuoLibrary::quantity_of(entry);
  const std::string body = fmt(MATERIAL_BODY, name, quantity);
  // The day has to accompany the purchase. Without it the item would join a list still marked with
  // the day of an earlier purchase, and would not count as bought today.
  Value effects =
      Value{{"inventory_change", Value{{item, quantity}}},
            {"xinhuo_change", Value{{"points_delta", -XinhuoLibrary::points_cost_of(entry)},
                                    {"rare_material_day", today},
                                    {"rare_material_purchase", item},
                                    {"append_toast", Value{{"title", MATERIAL_TITLE}, {"body", body}}}}}};
  return accepted_with_narration(
      std::move(effects),
      success_result(MATERIAL_TITLE, body, words({name, fmt(MATERIAL_COUNT_WORD, quantity)})));
}

// ============================================================================
// The day's dew
// ============================================================================

Value XinhuoSystem::daily_effects(const Value& state, const Value&) const {
  // Read in place: three fields, the dew clamped as the section keeps it.
  const Value& record = dict_ref(state, "xinhuo");
  // A sleeping system condenses nothing and does not mark the day either; the change that wakes it
  // sets the first day itself.
  if (!get_bool(record, "activated")) return Value::object();
  const int64_t today = today_of(state);
  // A stored 0 means nothing has condensed so far and is taken as a gap of one day. If today
  // equals the last day the gap is 0, so a second run on the same day adds no drop.
  const int64_t last = get_int(record, "dew_last_condense_day");
  // Days passed over without a settlement (the monthly jump) are made up here.
  const int64_t gap = last != 0 ? std::max<int64_t>(0, today - last) : 1;
  // The record is read raw here, and a stored value above the maximum would otherwise make the
  // gain below negative.
  const int64_t drops = std::clamp<int64_t>(get_int(record, "dew_current"), 0, XinhuoSection::DEW_MAX);
  // Limited by the room left: last day 10, today 20 and 1 drop in the bottle give a gap of 10 but
  // a gain of 2, for a total of 3.
  const int64_t gain = std::min(gap, XinhuoSection::DEW_MAX - drops);
  // The day is marked even when the bottle is full. Otherwise full days would pile up in the gap,
  // and drops used later would be replaced at once from the backlog.
  Value change = Value{{"dew_last_condense_day", today}};
  if (gain > 0) {
    const int64_t now = drops + gain;
    change["dew_current"] = now;
    // The wording follows the gap, not the gain: after several days with room for a single drop,
    // the saved-up text is used with a gain of 1.
    change["append_toast"] =
        Value{{"title", DEW_TOAST_TITLE},
              {"body", gap > 1 ? fmt(DEW_SAVED_UP_BODY, gain, now, XinhuoSection::DEW_MAX)
                               : fmt(DEW_ONE_DROP_BODY, now, XinhuoSection::DEW_MAX)}};
  }
  return Value{{"xinhuo_change", std::move(change)}};
}

// ============================================================================
// The read model
// ============================================================================

Value XinhuoSystem::ad_views(const Value& state, const Value& record) const {
  const int64_t today = today_of(state);
  const int64_t drops = get_int(record, "dew_current");
  // The same gap test as in check_refill, so the offer closes for this reason exactly when the
  // command would be refused for it.
  const bool refilled = refill_claimed_within_gap(state, record);
  // Visible and available differ on purpose: an awake bottle with room but a recent refill still
  // shows the offer, under its done label. claimed_today stays true for the whole gap, not just
  // for the day of the claim.
  const Value dew_ad =
      Value{{"placement", DEW_AD_PLACEMENT},
            {"visible", get_bool(record, "activated") && drops < XinhuoSection::DEW_MAX},
            {"available", drops < XinhuoSection::DEW_MAX && !refilled},
            {"claimed_today", refilled},
            {"label", refilled ? (month_mode(state) ? DEW_AD_DONE_MONTH : DEW_AD_DONE_DAY) : DEW_AD_LABEL}};
  const bool relief_claimed = get_int(record, "point_ad_claim_day") == today;
  // Repeats the points and stuck-item tests of check_relief and leaves the daily limit to
  // `available`. If the relief point is spent on the day it was claimed, the offer can be visible
  // again but not usable.
  const bool relief_visible = get_int(record, "points") == 0 && _library.has_stuck_item(record);
  const Value relief_ad = Value{{"placement", RELIEF_AD_PLACEMENT},
                                {"visible", relief_visible},
                                {"available", relief_visible && !relief_claimed},
                                {"claimed_today", relief_claimed},
                                {"label", relief_claimed ? RELIEF_AD_DONE : RELIEF_AD_LABEL}};
  return Value{{"dew_ad", dew_ad}, {"point_relief_ad", relief_ad}};
}

// Names the sections the read model is declared to depend on, joined with the clock's because the
// day steers practice, ads and rare materials. A section newly read by build_snapshot has to be
// named here as well.
const SectionReads& XinhuoSystem::overview_reads() const {
  static const SectionReads reads = section_reads({"xinhuo", "xinhuo_buffs", "inventory", "story_flags",
                                                   "tech_tree", "workshop", "farm", "unlocks", "energy"},
                                                  {&clock_reads()});
  return reads;
}

// Composes the read model from the normalised record, the library's views for today and the two ad
// views, and writes nothing to the state.
Value XinhuoSystem::build_snapshot(const Value& state) const {
  Value scratch;
  const Value& record = XinhuoSection::read(state, scratch);
  const int64_t today = today_of(state);
  const int64_t drops = get_int(record, "dew_current");
  // The stored list is replaced only when a new category is counted, so in the morning it may
  // still be yesterday's; it is then shown as empty.
  const bool practice_today = get_int(record, "daily_practice_day") == today;
  const Value categories = practice_today ? get_array(record, "daily_practice_categories") : Value::array();
  Value views = _library.views(record, today);
  Value ads = ad_views(state, record);
  // Nineteen is the number of keys in the finished model: eleven set in this chain, four moved
  // over from the library views and four added below. Keep it in step when a key is added.
  Value out = Record(19)("activated", get_bool(record, "activated"))(
                  "first_unlock_pending", get_bool(record, "first_unlock_pending"))(
                  "library_vo_played", get_bool(record, "library_vo_played"))(
                  "points", get_int(record, "points"))("dew_current", drops)(
                  "dew_max", XinhuoSection::DEW_MAX)("unlocked_batch", get_int(record, "unlocked_batch"))(
                  "dew_text", fmt(DEW_TEXT, drops, XinhuoSection::DEW_MAX))(
                  "redeemed_item_ids", array_ref(record, "redeemed_item_ids"))(
                  "free_claimed_item_ids", array_ref(record, "free_claimed_item_ids"))(
                  "pending_toasts", array_ref(record, "pending_toasts"))
                  .v;
  // The keys carry the same names on both sides. The values are moved out, so `views` must not be
  // read for them afterwards.
  for (const char* key : {"starter_items", "free_sources", "paid_items", "rare_materials"})
    out[key] = std::move(views[key]);
  // `current` can exceed `required`, since a fourth category is still recorded. rewarded_today
  // says that the threshold was counted today; with an interval of 2, a point is paid only on
  // every second such day.
  out["daily_practice"] = Value{{"categories", categories},
                                {"current", static_cast<int64_t>(categories.size())},
                                {"required", XinhuoMilestones::DAILY_PRACTICE_THRESHOLD},
                                {"rewarded_today", get_int(record, "daily_practice_rewarded_day") == today}};
  out["dew_ad"] = std::move(ads["dew_ad"]);
  out["point_relief_ad"] = std::move(ads["point_relief_ad"]);
  out["rules"] =
      Value{{"deposit_text", RULE_DEPOSIT}, {"lock_text", RULE_LOCK}, {"exchange_text", RULE_EXCHANGE}};
  return out;
}

// ============================================================================
// The section, the observation and the starter items
// ============================================================================

Value XinhuoSystem::initial_state() const { return XinhuoSection::initial_record(); }

// The section is copied into normalize, so the caller's value stays as it was and an incomplete or
// malformed section comes back whole.
Value XinhuoSystem::ensure_state_defaults(const Value& section, const Value&) const {
  return XinhuoSection::normalize(section);
}

void XinhuoSystem::apply_section_change(Value& state, const Value& change) const {
  XinhuoSection::apply_change(state, change);
}

// `state` is the state after the command and fills the observer's `after`. The order of the first
// two arguments matters, because milestones are found by what grew between them.
Value XinhuoSystem::observe_command(const Value& before, const Value& state, const Value& command,
                                    const Value& result) const {
  return XinhuoMilestones::observe(before, state, command, result);
}

// The inventory is the hub's: the top-up goes back as an effect, so it takes
// the inventory's own road (aliases, the water pool, the store's load).
Value XinhuoSystem::reconcile_starter_items(const Value& state) const {
  if (!get_bool(dict_ref(state, "xinhuo"), "activated")) return Value::object();
  const Value& inventory = dict_ref(state, "inventory");
  // Holds target amounts, not differences: an item wanted at 5 with 2 in the store is sent as 5.
  Value minimums = Value::object();
  for (const Value& entry : _library.starter_items()) {
    const std::string item = member_text(entry, "item_id");
    // An entry without an item id would otherwise set a minimum under an empty key.
    if (item.empty()) continue;
    // Entries for the same item do not add up; the higher one wins. With 3 and then 5 listed and
    // none in the store, the minimum becomes 3, then 5, and not 8.
    const int64_t quantity = std::max(XinhuoLibrary::quantity_of(entry), get_int(minimums, item));
    if (get_int(inventory, item) < quantity) minimums[item] = quantity;
  }
  // With the store already holding enough of each item, no effect goes out at all, instead of one
  // with an empty list.
  if (minimums.empty()) return Value::object();
  return Value{{"inventory_ensure_min", std::move(minimums)}};
}

}  // namespace tv
