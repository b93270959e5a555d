#pragma once
// XinhuoLibraryViewModel: what the fireseed library popup shows of the xinhuo
// overview — the entries of each tab, the selection kept over a rebuild, an
// item card's cost, effect and status lines, the detail of the selected
// entry, the status bar and the relief button. Pure and static: the overview
// in, plain dictionaries out; every text is quoted here or taken from the
// module's own views.

#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace tv {

class XinhuoLibraryViewModel {
 public:
  static constexpr const char* TAB_TECH = "tech";
  static constexpr const char* TAB_RARE = "rare";
  static constexpr const char* SYSTEM_LINE = "【火种库】现代关键件已接入当前文明实践。";
  static constexpr const char* SYSTEM_PREFIX = "【火种库】";
  static constexpr const char* AD_FAILED = "广告暂时无法播放，请稍后再试";
  static constexpr const char* AD_CLOSED = "广告已关闭，本次未发放薪火点";
  static constexpr const char* RELIEF_LOADING = "广告拉取中…";
  static constexpr const char* RELIEF_LABEL = "看广告·续 1 点薪火";
  static constexpr const char* RELIEF_PLACEMENT = "xinhuo_relief_daily";
  static constexpr const char* EMPTY_TITLE = "火种物品将直接存入仓库";
  static constexpr const char* EMPTY_BODY = "不可出售｜不可典当｜不可拆解";

  /// Deep copies of the tab's overview records, each with its "entry_type": tab "tech" holds the
  /// starter items ("starter"), free sources ("free") and paid items ("paid"); tab "rare" the silver
  /// and knowledge exchanges ("rare_silver", "rare_knowledge") and the day's materials ("rare_material").
  static Value entries(const Value& overview, std::string_view tab);
  /// "entry_type:id" ("paid" when the type is missing).
  static std::string key_of(const Value& entry);
  /// The key still shown after a rebuild: the old one when present, else the first available
  /// entry, else the first; "" for no entries.
  static std::string pick_selection(const Value& entries, const std::string& previous);
  /// The entry with `key`, or nullptr.
  static const Value* find_entry(const Value& entries, const std::string& key);
  static bool is_locked(const Value& entry);
  static bool is_rare(const Value& entry);

  /// The opening condition of a batch ("推进文明里程碑" for an unknown one).
  static std::string batch_text(int64_t batch);
  /// Whether the item can be made locally yet, from its replica status.
  static std::string replica_text(const Value& entry);
  /// The flame cost on a card: 0 for a free source, the points cost for the exchanges, else the cost.
  static int64_t card_cost(const Value& entry);
  /// The card's effect line.
  static std::string card_effect(const Value& entry);
  /// A card: {key, name, icon, glyph, cost, effect, status_text, tone, locked, selected}. The tone
  /// names the status colour: "available", "owned", "short", "other", "locked" or "selected".
  static Value card(const Value& entry, bool selected);
  /// The detail of the selected entry (nullptr: nothing selected): {title, body, action_visible,
  /// action_enabled}.
  static Value detail(const Value* entry);
  /// {points_text, practice_text}.
  static Value status(const Value& overview);
  /// {visible, enabled, text} of the relief button.
  static Value relief(const Value& overview);
  /// The system line after an ad that paid nothing.
  static std::string feedback_line(const Value& result);
};

}  // namespace tv
