/*
 * Builds the refusal sentence for an action and delivers it to the player. show_blocked_feedback
 * gets its text from blocked_sentence, which reads the action first, then the given result or a
 * preview from the hub, and closes with destination_hint. Neither the screen nor the hub has to
 * exist: without them the sentence falls back on defaults and the delivery steps are skipped.
 */
#include "ui/components/feedback/BlockedFeedbackHelper.h"

#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv::ui {
namespace {

constexpr const char* DEFAULT_ACTION_TITLE = "这项操作";
constexpr const char* DEFAULT_REASON = "眼下条件还没凑齐，先补足消耗再回来。";

}  // namespace

// Each default is the unblocked value, so an action that lacks all three fields counts as
// available.
bool BlockedFeedbackHelper::is_blocked(const Value& action_data) {
  return !get_bool(action_data, "enabled", true) ||
         get_string(action_data, "state", "available") == "locked" ||
         get_string(action_data, "type", "secondary") == "disabled";
}

std::string BlockedFeedbackHelper::destination_hint(std::string_view type) {
  static const std::pair<const char*, const char*> hints[] = {
      {"workshop.", "可去工坊落账。"}, {"tech.", "可去科技账图查看。"},
      {"farm.", "可去田间安排。"},     {"storage.", "可去仓簿查看。"},
      {"market.", "可去粮市打理。"},   {"trade.", "可去粮市打理。"},
      {"pawn.", "可去粮市打理。"},     {"manor.", "可去防务筹办。"},
      {"squad.", "可去编队调整。"},    {"explore.", "可去烬原地图安排。"},
      {"survival.", "可在家园行动。"}, {"reputation.", "可去茶馆听闲话。"},
  };
  // The dot is part of the prefix: "farm.x" matches "farm.", while "farmx" does not. No prefix
  // begins another, so the order of the table does not affect the result.
  for (const auto& [prefix, hint] : hints)
    if (starts_with(type, prefix)) return hint;
  return "";
}

std::string BlockedFeedbackHelper::blocked_sentence(GameDataCenter* hub, const Value& action,
                                                    const Value& result) {
  const Value& command = dict_ref(action, "command");
  Value preview = result.is_object() ? result : Value::object();
  // The hub is asked only when the caller brought no result, so a refusal that was already given
  // keeps its own words.
  if (preview.empty() && hub != nullptr && !command.empty()) preview = hub->preview(command);
  std::string title = DEFAULT_ACTION_TITLE;
  if (const Value* t = find(action, "title")) {
    title = as_string(*t);
  } else if (const Value* t2 = find(preview, "title")) {
    title = as_string(*t2);
  }
  std::string reason;
  const Value* sources[] = {find(action, "disabled_reason"), find(static_cast<const Value&>(preview), "body"),
                            find(result, "body")};
  // The first source that is not blank after trimming wins, so a disabled_reason of spaces falls
  // through to the body.
  for (const Value* source : sources) {
    if (source == nullptr) continue;
    reason = trim(as_string(*source));
    if (!reason.empty()) break;
  }
  if (reason.empty()) reason = DEFAULT_REASON;
  std::string sentence = title + "暂时办不成：" + reason;
  // The balance comes from the hub's snapshot, so without a hub no shortfall is named. A cost of
  // 500 with 320 on hand adds the text for 180; a missing balance counts as 0.
  if (const Value* cost = find(preview, "cost"); cost != nullptr && is_number(*cost) && hub != nullptr) {
    const int64_t need = as_int(*cost);
    const int64_t on_hand = get_int(dict_ref(*hub->snapshot(), "market"), "silver_wen", 0);
    if (need > 0 && need > on_hand)
      sentence += " 还差" + PlayerFacingNames::format_money_wen(need - on_hand) + "。";
  }
  const std::string type = get_string(command, "type");
  // An action with its own route gets no hint about where to go.
  if (!has(action, "route") && !type.empty()) {
    const std::string hint = destination_hint(type);
    if (!hint.empty()) sentence += " " + hint;
  }
  return sentence;
}

void BlockedFeedbackHelper::show_blocked_feedback(Node* screen, GameDataCenter* hub, const Value& action,
                                                  const Value& result) {
  const std::string sentence = blocked_sentence(hub, action, result);
  if (AudioManagerClass* audio = AudioManagerClass::find(screen)) audio->play_blocked();
  GlobalToastLayer* toasts = nullptr;
  // A screen outside the tree has no root to search, so it goes on to the fallback. The cast of a
  // null screen gives null, and nothing is shown.
  if (screen != nullptr && screen->get_tree() != nullptr)
    toasts = GlobalToastLayer::find_in_tree(screen->get_tree()->root());
  if (toasts != nullptr) {
    toasts->show_message(sentence, "warning");
  } else if (auto* host = dynamic_cast<BlockedFallbackHost*>(screen)) {
    host->_show_blocked_fallback(sentence);
  }
}

}  // namespace tv::ui
