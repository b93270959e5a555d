#pragma once
// Refused previews that keep words of their own: shared by the module sweep and
// the hub sweep, so both hold a preview to the same words.

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Value.h"

namespace tv::preview_words {

// Refused previews whose rules give them words of their own, not the
// settle's: a button that keeps its title and body and only greys out, a gate
// whose rows come in another order than the settle's refusals, a full rack's
// preview that says to wait. Such a preview may say one of these instead of the
// settle's words ("%d" stands for a number, "%s" for any text).
inline const std::map<std::string, std::vector<std::pair<const char*, const char*>>> OWN_PREVIEW_WORDS = {
    {"cooking.select_recipe", {{"翻看菜谱", "把这道菜的用料摆到灶边。"}}},
    {"cooking.advance_step", {{"继续烹饪", "按灶台步骤继续操作。"}}},
    {"cooking.complete", {{"出锅", "把火候定下，盛出这一锅。"}}},
    {"cooking.cancel", {{"离开灶台", "点火前返料，点火后会按普通品质收尾。"}}},
    {"storage.start_processing", {{"晒棚已经满了", "当前晒棚只能同时处理%d个批次，等一批完成再上架。"}}},
    {"squad.start_expedition",
     {{"去处未定", "远征册上还没有能执行的任务。"},
      {"队伍尚在途中", "上一趟远路尚未到归期，不能重复派队。"}}},
    {"squad.resolve_expedition",
     {{"尚无远征可结", "队伍还没走出院门。"}, {"队伍尚在途中", "预计%s归来，还需%d时辰。"}}},
    {"tech.complete_research",
     {{"当前研究", "账页上已有研究在推进。"}, {"当前研究", "这项法子已经能落地。"}}},
    {"tech.accelerate_research",
     {{"当前研究", "账页上已有研究在推进。"}, {"当前研究", "这项法子已经能落地。"}}},
};

// `text` read against `pattern`, where "%d" stands for a whole number and
// "%s" for any text.
inline bool reads_as(std::string_view text, std::string_view pattern) {
  const size_t at = std::min(pattern.find("%d"), pattern.find("%s"));
  if (at == std::string_view::npos) return text == pattern;
  if (text.substr(0, at) != pattern.substr(0, at)) return false;
  const bool number = pattern[at + 1] == 'd';
  const std::string_view rest = pattern.substr(at + 2);
  // Every way of filling the placeholder, shortest first.
  for (size_t end = at + 1; end <= text.size(); ++end) {
    const char last = text[end - 1];
    if (number && (last < '0' || last > '9')) break;
    if (reads_as(text.substr(end), rest)) return true;
  }
  return false;
}

// True when the refused preview of `type` says words of its own its rules give it.
inline bool own_preview_words(const std::string& type, const Value& preview) {
  const auto it = OWN_PREVIEW_WORDS.find(type);
  if (it == OWN_PREVIEW_WORDS.end()) return false;
  for (const auto& [title, body] : it->second) {
    if (get_string(preview, "title") == title && reads_as(get_string(preview, "body"), body)) return true;
  }
  return false;
}

}  // namespace tv::preview_words
