// XinhuoLibrary. Sections: texts; construction; entry readers; the day's rare
// stock; readers of the record; the views.

#include "ui/gameplay/xinhuo/XinhuoLibrary.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/xinhuo/XinhuoSection.h"

namespace tv {

using kit::list_has_text;
using kit::member_text;
using kit::member_text_or;

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* DEFAULT_SILVER_NAME = "兑换银钱";
constexpr const char* DEFAULT_KNOWLEDGE_NAME = "知识点";
constexpr const char* FREE_SOURCE_FALLBACK_NAME = "未命名火种来源";
constexpr const char* MATERIAL_FALLBACK_NAME = "稀有材料";
// The two numbers are filled by starter_view: the record's `dew_current` first, then
// XinhuoSection::DEW_MAX. A translation or rewording has to keep both places in that order.
constexpr const char* STARTER_EFFECT = "岁华露 %d/%d｜每日凝一滴、一旬盈满一瓶，每滴缩短植物1/3生长时间";
constexpr const char* SILVER_TAELS = "%d 两银子";
constexpr const char* SILVER_WEN = "%d 文";

constexpr const char* TEXT_LOCKED_BATCH = "剧情未开放";
constexpr const char* TEXT_OWNED = "已拥有";
constexpr const char* TEXT_SPENT = "本批已兑完";
constexpr const char* TEXT_SHORT = "薪火点不足";
constexpr const char* TEXT_REDEEMABLE = "可兑换";
constexpr const char* TEXT_LOCKED_STORY = "剧情未解锁";
constexpr const char* TEXT_CLAIMED = "已领取";
constexpr const char* TEXT_CLAIMABLE = "可领取";
constexpr const char* TEXT_STARTER_OWNED = "已获得";
constexpr const char* TEXT_ASLEEP = "薪火未醒";
constexpr const char* TEXT_BOUGHT_TODAY = "今日已兑";

// The day is written into this text and the text's hash seeds the draw in rare_stock, so changing
// even one character gives every day a different stock, including the day a player is in the
// middle of.
constexpr const char* SEED_TEXT = "xinhuo_rare_materials:%d";
// Wen in one tael; silver_text uses it both as the threshold and as the divisor.
constexpr int64_t SILVER_PER_TAEL = 1000;

// Keys of a dictionary entry list by id: later entries replace earlier ones.
Value index_by_id(const Value& list) {
  // Anything that is not a list yields an empty dictionary, so missing content leaves the library
  // with no entries instead of failing. An entry with an empty id is dropped, since it could not
  // be looked up or named by a command.
  Value out = Value::object();
  if (!list.is_array()) return out;
  reserve_members(out, list.size());
  for (const Value& entry : list) {
    if (!entry.is_object()) continue;
    const std::string id = member_text(entry, "id");
    if (!id.empty()) out[id] = entry;
  }
  return out;
}

// Unlike index_by_id, this keeps the list as a list: entries without an id stay, and so do
// duplicates. A material listed twice in the pool therefore takes two positions in the draw and
// can be stocked twice on one day.
Value dict_entries(const Value& list) {
  Value out = Value::array();
  if (!list.is_array()) return out;
  for (const Value& entry : list) {
    if (entry.is_object()) out.push_back(entry);
  }
  return out;
}

// The view's status trio.
void set_status(Value& view, const char* status, const char* text) {
  view["status"] = status;
  view["status_text"] = text;
  // Derived from the status rather than passed in, so the flag and the status cannot disagree. The
  // comparison goes through std::string because comparing two `const char*` would compare
  // addresses, not text.
  view["available"] = std::string(status) == "available";
}

int64_t points_of(const Value& record) { return get_int(record, "points"); }

}  // namespace

// ============================================================================
// Construction
// ============================================================================

struct XinhuoLibrary::Kept {
  // A once_flag can be neither copied nor moved. Keeping it behind the library's shared_ptr leaves
  // the library itself copyable, and copies share one set of kept views.
  std::once_flag once;
  std::vector<Value> paid;  // in the order of _paid; `purchase_count` held in its place
  std::vector<Value> free;  // in the order of _free
};

// Resolves all defaults of the two exchanges here, once, so rare_view and the callers of the
// accessors read complete records. The members are not changed after this, which is what allows
// the kept views to be made once and reused.
XinhuoLibrary::XinhuoLibrary(const Value& data) : _kept(std::make_shared<Kept>()) {
  // Static because `d` is a reference: when `data` is not a dictionary it needs an empty one that
  // stays alive while the constructor reads from it.
  static const Value none = Value::object();
  const Value& d = data.is_object() ? data : none;
  _paid = index_by_id(value_ref(d, "paid_items"));
  _free = index_by_id(value_ref(d, "free_sources"));
  _starters = dict_entries(value_ref(d, "starter_items"));
  const Value& rare = dict_ref(d, "rare_materials");
  _pool = dict_entries(value_ref(rare, "material_pool"));
  _daily_slots = get_int(rare, "daily_slots", DEFAULT_DAILY_SLOTS);

  const Value& silver = dict_ref(rare, "silver_exchange");
  _silver = Value{{"id", member_text_or(silver, "id", "silver_exchange")},
                  {"name", member_text_or(silver, "name", DEFAULT_SILVER_NAME)},
                  {"icon", member_text(silver, "icon")},
                  {"description", member_text(silver, "description")},
                  {"points_cost", get_int(silver, "points_cost", 1)},
                  {"silver_wen", get_int(silver, "silver_wen", 1000)}};
  const Value& knowledge = dict_ref(rare, "knowledge_exchange");
  _knowledge = Value{{"id", member_text_or(knowledge, "id", "knowledge_100")},
                     {"name", member_text_or(knowledge, "name", DEFAULT_KNOWLEDGE_NAME)},
                     {"icon", member_text_or(knowledge, "icon", KNOWLEDGE_ICON)},
                     {"description", member_text(knowledge, "description")},
                     {"points_cost", get_int(knowledge, "points_cost", 1)},
                     {"knowledge_points", get_int(knowledge, "knowledge_points", 100)}};
}

// The result points into the library's own dictionary, so it is good only while this library
// lives. An empty id is answered with nullptr before any lookup.
const Value* XinhuoLibrary::paid_item(const std::string& id) const {
  return id.empty() ? nullptr : find(_paid, id);
}

const Value* XinhuoLibrary::free_source(const std::string& id) const {
  return id.empty() ? nullptr : find(_free, id);
}

// ============================================================================
// Entry readers
// ============================================================================

std::string XinhuoLibrary::item_id_of(const Value& entry) {
  // An entry that names no inventory item of its own stands for the item with the same id as its
  // library entry.
  return member_text_or(entry, "item_id", member_text(entry, "id"));
}

// These defaults decide what sparse content means: one piece, free of cost for a paid item, one
// point for a rare material, and the first batch. A `max_purchases` of 0 means no limit, because
// consumable_spent applies the cap only when it is above zero.
int64_t XinhuoLibrary::quantity_of(const Value& entry) { return get_int(entry, "quantity", 1); }
int64_t XinhuoLibrary::cost_of(const Value& entry) { return get_int(entry, "cost", 0); }
int64_t XinhuoLibrary::points_cost_of(const Value& entry) { return get_int(entry, "points_cost", 1); }
int64_t XinhuoLibrary::batch_of(const Value& entry) { return get_int(entry, "batch", 1); }
int64_t XinhuoLibrary::max_purchases(const Value& entry) { return get_int(entry, "max_purchases", 0); }

bool XinhuoLibrary::permanent(const Value& entry) {
  // An entry without a purchase type counts as permanent, so it can be owned once through
  // `redeemed_item_ids` and its `max_purchases` is not consulted.
  return member_text_or(entry, "purchase_type", "permanent") == "permanent";
}

// ============================================================================
// The day's rare stock
// ============================================================================

Value XinhuoLibrary::rare_stock(int64_t day) const {
  Value stock = Value::array();
  const int64_t n = static_cast<int64_t>(_pool.size());
  // Leaving here on an empty pool also protects the draw below, whose range would otherwise run
  // from 0 to -1.
  if (_daily_slots <= 0 || n == 0) return stock;
  SeededRng rng(stable_hash(fmt(SEED_TEXT, day)));
  // Draws pick from a list of pool positions, not from the pool, so a drawn entry can be removed
  // without touching the shared content. The positions follow the order of the content file, so
  // reordering, adding or removing pool entries changes which materials a given day gets.
  std::vector<int64_t> positions(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) positions[static_cast<size_t>(i)] = i;
  // With fewer materials than slots the whole pool is stocked, in drawn order: 3 slots and a pool
  // of 2 give 2 draws.
  const int64_t draws = std::min(_daily_slots, n);
  for (int64_t i = 0; i < draws; ++i) {
    const int64_t pick = rng.randi_range(0, static_cast<int64_t>(positions.size()) - 1);
    stock.push_back(_pool[static_cast<size_t>(positions[static_cast<size_t>(pick)])]);
    // Removing the position is what prevents a second draw of the same entry, and it must follow
    // the push, which still reads it. With five entries the positions are 0,1,2,3,4; a pick of 1
    // stocks entry 1 and leaves 0,2,3,4, so another pick of 1 stocks entry 2.
    positions.erase(positions.begin() + pick);
  }
  return stock;
}

// The pointer refers to an element of `stock`, so the caller has to keep that list alive while
// using it; rare_stock returns a fresh list on each call.
const Value* XinhuoLibrary::stocked(const Value& stock, const std::string& item_id) {
  if (item_id.empty() || !stock.is_array()) return nullptr;
  for (const Value& entry : stock) {
    if (member_text(entry, "item_id") == item_id) return &entry;
  }
  return nullptr;
}

// ============================================================================
// Readers of the record
// ============================================================================

bool XinhuoLibrary::permanent_owned(const Value& entry, const Value& record) {
  // Ownership is recorded under the library id, not the `item_id`, so two entries that give the
  // same item are owned separately.
  return permanent(entry) && list_has_text(array_ref(record, "redeemed_item_ids"), member_text(entry, "id"));
}

bool XinhuoLibrary::consumable_spent(const Value& entry, const Value& record) {
  // For a consumable with a cap of 3, counts 0 to 2 leave it open and a count of 3 or more closes
  // it. Without a cap it is never spent.
  const int64_t cap = max_purchases(entry);
  return !permanent(entry) && cap > 0 &&
         get_int(dict_ref(record, "purchase_counts"), member_text(entry, "id")) >= cap;
}

bool XinhuoLibrary::bought_today(const Value& record, const std::string& item_id, int64_t day) {
  // The stored list belongs to a single day, so the day is compared first. If the record holds day
  // 12 with a material in its list, asking for day 13 answers false although the list has not been
  // cleared.
  return get_int(record, "rare_material_day") == day &&
         list_has_text(array_ref(record, "rare_material_purchased"), item_id);
}

bool XinhuoLibrary::has_stuck_item(const Value& record) const {
  const int64_t open = get_int(record, "unlocked_batch");
  const int64_t points = points_of(record);
  for (const auto& [id, entry] : _paid.items()) {
    // Applies the same tests in the same order as paid_view, so the answer is true exactly when at
    // least one paid item would show as "insufficient". Change the two together. With batch 1 open
    // and 30 points, an unowned batch 1 item at 50 counts, one at 30 does not, and a batch 2 item
    // at 50 is passed over.
    if (batch_of(entry) > open || permanent_owned(entry, record) || consumable_spent(entry, record)) continue;
    if (cost_of(entry) > points) return true;
  }
  return false;
}

std::string XinhuoLibrary::silver_text(int64_t wen) {
  // Only whole taels are shown as taels, so no amount is rounded: 2000 gives 2 taels, while 2500
  // and 500 stay in wen. Zero fails the first test and is shown as 0 wen.
  if (wen >= SILVER_PER_TAEL && wen % SILVER_PER_TAEL == 0) return fmt(SILVER_TAELS, wen / SILVER_PER_TAEL);
  return fmt(SILVER_WEN, wen);
}

// ============================================================================
// Views
// ============================================================================

const XinhuoLibrary::Kept& XinhuoLibrary::kept() const {
  // call_once lets several threads ask for views at the same time: one fills the vectors and the
  // others wait until they are complete.
  std::call_once(_kept->once, [this] {
    // One view is pushed for each entry, without exception, because views() pairs entries and kept
    // views by position. Skipping an entry here would give every later entry its neighbour's view.
    for (const auto& [key, entry] : _paid.items()) {
      const std::string id = member_text(entry, "id");
      const std::string effect = member_text(entry, "effect");
      const bool replicable = get_bool(entry, "replicable");
      // The number given to Record matches the 18 keys that follow, so adding a key means raising
      // it. `purchase_count` is only a placeholder that paid_view overwrites from the record. The
      // command carries the library id, the same key paid_item looks up.
      _kept->paid.push_back(
          kit::Record(18)("id", id)("item_id", item_id_of(entry))(
              "name", PlayerFacingNames::display_name(id, member_text(entry, "name")))(
              "quantity", quantity_of(entry))("cost", cost_of(entry))("batch", batch_of(entry))(
              "icon", member_text(entry, "icon"))("description", member_text(entry, "description"))(
              "effect", effect)("related_tech", member_text(entry, "related_tech"))(
              "current_effect", member_text_or(entry, "current_effect", effect))(
              "next_unlock", member_text(entry, "next_unlock"))(
              "replica_status",
              member_text_or(entry, "replica_status", replicable ? "available" : "unavailable"))(
              "replica_note", member_text(entry, "replica_note"))(
              "purchase_type", member_text_or(entry, "purchase_type", "permanent"))("purchase_count", 0)(
              "max_purchases", max_purchases(entry))("command",
                                                     Value{{"type", "xinhuo.redeem"}, {"item_id", id}})
              .v);
    }
    // Follows the same one-view-per-entry rule as the paid items. Here the display name has a
    // fallback text for a source that has no name.
    for (const auto& [key, entry] : _free.items()) {
      const std::string id = member_text(entry, "id");
      _kept->free.push_back(
          kit::Record(9)("id", id)("item_id", item_id_of(entry))(
              "name",
              PlayerFacingNames::display_name(id, member_text(entry, "name"), FREE_SOURCE_FALLBACK_NAME))(
              "quantity", quantity_of(entry))("batch", batch_of(entry))("icon", member_text(entry, "icon"))(
              "description", member_text(entry, "description"))("effect", member_text(entry, "effect"))(
              "command", Value{{"type", "xinhuo.claim_free_source"}, {"source_id", id}})
              .v);
    }
  });
  return *_kept;
}

namespace {

// A kept view copied into a record with room for the three status keys.
Value with_room(const Value& kept) {
  Value v = Value::object();
  // The three extra places are for `status`, `status_text` and `available`, which set_status adds.
  // The copy is needed because the kept view serves every later call and must stay free of game
  // state.
  reserve_members(v, kept.size() + 3);
  for (const auto& [key, member] : kept.items()) add_member(v, key, member);
  return v;
}

}  // namespace

Value XinhuoLibrary::paid_view(const Value& entry, const Value& record, const Value& kept) {
  Value v = with_room(kept);
  v["purchase_count"] = get_int(dict_ref(record, "purchase_counts"), member_text(entry, "id"));
  // The first matching case wins, so the order matters. A locked batch hides everything else, even
  // an item already redeemed, and ownership comes before price so that an owned item is not shown
  // as too expensive. Holding exactly the cost is enough to redeem.
  if (batch_of(entry) > get_int(record, "unlocked_batch")) {
    set_status(v, "locked", TEXT_LOCKED_BATCH);
  } else if (permanent_owned(entry, record)) {
    set_status(v, "owned", TEXT_OWNED);
  } else if (consumable_spent(entry, record)) {
    // A bought-out consumable shares the "owned" status with permanent items; only the text tells
    // them apart.
    set_status(v, "owned", TEXT_SPENT);
  } else if (points_of(record) < cost_of(entry)) {
    set_status(v, "insufficient", TEXT_SHORT);
  } else {
    set_status(v, "available", TEXT_REDEEMABLE);
  }
  return v;
}

Value XinhuoLibrary::free_view(const Value& entry, const Value& record, const Value& kept) {
  const std::string id = member_text(entry, "id");
  Value v = with_room(kept);
  // Until the record is activated every source is locked, whatever batch it belongs to. Claims are
  // then looked up by source id, not by the item the source gives.
  if (!get_bool(record, "activated") || batch_of(entry) > get_int(record, "unlocked_batch")) {
    set_status(v, "locked", TEXT_LOCKED_STORY);
  } else if (list_has_text(array_ref(record, "free_claimed_item_ids"), id)) {
    set_status(v, "claimed", TEXT_CLAIMED);
  } else {
    set_status(v, "available", TEXT_CLAIMABLE);
  }
  return v;
}

Value XinhuoLibrary::starter_view(const Value& entry, const Value& record) const {
  // Starter items have no kept part because `current_effect` changes with the dew in the record.
  // The status is fixed as owned and the command is empty, so the view offers nothing to redeem.
  return kit::Record(12)("id", member_text(entry, "id"))("item_id", member_text(entry, "item_id"))(
             "name", member_text(entry, "name"))("quantity", quantity_of(entry))(
             "icon", member_text(entry, "icon"))("description", member_text(entry, "description"))(
             "effect", member_text(entry, "effect"))(
             "current_effect", fmt(STARTER_EFFECT, get_int(record, "dew_current"), XinhuoSection::DEW_MAX))(
             "status", "owned")("status_text", TEXT_STARTER_OWNED)("available", false)("command",
                                                                                       Value::object())
      .v;
}

Value XinhuoLibrary::rare_view(const Value& record, int64_t day) const {
  const bool awake = get_bool(record, "activated");
  const int64_t points = points_of(record);
  // Shared by the two exchanges and the materials so that all three rank their states alike:
  // asleep, then bought, then short of points, then available. An item bought today stays "owned"
  // even when the points left would not cover another.
  auto exchange_status = [&](Value& v, int64_t cost, bool bought) {
    if (!awake) {
      set_status(v, "locked", TEXT_ASLEEP);
    } else if (bought) {
      set_status(v, "owned", TEXT_BOUGHT_TODAY);
    } else if (points < cost) {
      set_status(v, "insufficient", TEXT_SHORT);
    } else {
      set_status(v, "available", TEXT_REDEEMABLE);
    }
  };
  // Works on a copy, since the status and command added below must not end up in the library's own
  // record.
  Value silver = _silver;
  // The exchanges pass false for `bought`, so this view puts no daily limit on them; only the
  // materials can show as bought today.
  exchange_status(silver, get_int(silver, "points_cost"), false);
  silver["command"] = Value{{"type", "xinhuo.redeem_silver"}};
  Value knowledge = _knowledge;
  exchange_status(knowledge, get_int(knowledge, "points_cost"), false);
  knowledge["command"] = Value{{"type", "xinhuo.redeem_knowledge"}};
  Value materials = Value::array();
  // The stock is drawn again on each call rather than stored; the same day gives the same
  // materials, so the view agrees with any other caller of rare_stock for that day.
  for (const Value& entry : rare_stock(day)) {
    const std::string item = member_text(entry, "item_id");
    Value v = kit::Record(11)("id", item)("item_id", item)(
                  "name",
                  PlayerFacingNames::display_name(item, member_text(entry, "name"), MATERIAL_FALLBACK_NAME))(
                  "quantity", quantity_of(entry))("points_cost", points_cost_of(entry))(
                  "icon", member_text(entry, "icon"))
                  .v;
    exchange_status(v, points_cost_of(entry), bought_today(record, item, day));
    v["command"] = Value{{"type", "xinhuo.redeem_material"}, {"item_id", item}};
    materials.push_back(std::move(v));
  }
  return Value{{"day", day},
               {"silver_exchange", std::move(silver)},
               {"knowledge_exchange", std::move(knowledge)},
               {"materials", std::move(materials)}};
}

Value XinhuoLibrary::views(const Value& record, int64_t day) const {
  Value starters = Value::array();
  for (const Value& entry : _starters) starters.push_back(starter_view(entry, record));
  Value free = Value::array();
  const Kept& views = kept();
  size_t at = 0;
  // `at` has to advance once for every entry, in the order kept() used when it filled its vectors,
  // and it restarts at zero for the paid items.
  for (const auto& [id, entry] : _free.items()) free.push_back(free_view(entry, record, views.free[at++]));
  Value paid = Value::array();
  at = 0;
  for (const auto& [id, entry] : _paid.items()) paid.push_back(paid_view(entry, record, views.paid[at++]));
  return Value{{"starter_items", std::move(starters)},
               {"free_sources", std::move(free)},
               {"paid_items", std::move(paid)},
               {"rare_materials", rare_view(record, day)}};
}

}  // namespace tv
