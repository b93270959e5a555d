#pragma once
// The catalog's legacy aliases that move a goods key to another id, asked of
// every goods key on every count by the store and the effect appliers.

#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

/// The legacy aliases that move a goods key to another id. Every key of the
/// goods is asked on every count, and most are ids already: a key no alias
/// has is told by its length and its two ends, without a search.
class MovingAliases {
 public:
  MovingAliases() = default;
  /// Of a catalog's `legacy_aliases`; the first member of a key rules, as a lookup finds it.
  explicit MovingAliases(const Value& aliases);
  /// The id the key moves to, or null: no alias, or one empty, not text or the key itself.
  const std::string* moved(std::string_view key) const;

 private:
  static size_t mark_of(std::string_view key);
  std::bitset<1024> _marks;
  std::vector<std::pair<std::string, std::string>> _moves;
};

inline size_t MovingAliases::mark_of(std::string_view key) {
  if (key.empty()) return 0;
  const auto front = static_cast<unsigned char>(key.front());
  const auto back = static_cast<unsigned char>(key.back());
  return (key.size() * 131 + front * 31 + back) % 1024;
}

inline MovingAliases::MovingAliases(const Value& aliases) {
  if (!aliases.is_object()) return;
  std::unordered_map<std::string_view, bool> seen;
  for (const auto& [key, alias] : aliases.items()) {
    if (!seen.emplace(key, true).second) continue;  // a later duplicate is never found
    if (!alias.is_string()) continue;
    const auto& id = alias.get_ref<const std::string&>();
    if (id.empty() || id == key) continue;
    _moves.emplace_back(key, id);
    _marks.set(mark_of(key));
  }
}

inline const std::string* MovingAliases::moved(std::string_view key) const {
  if (!_marks.test(mark_of(key))) return nullptr;
  for (const auto& [from, to] : _moves) {
    if (from == key) return &to;
  }
  return nullptr;
}

}  // namespace tv
