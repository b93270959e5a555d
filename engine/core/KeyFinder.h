#pragma once
// KeyFinder and KeyIndex: many lookups by key in one record.
//
// A record's own lookup (`find`) walks its members, so looking up every key
// of a wide record in another wide record takes the product of their sizes.
// A finder answers lookups the same way until its searches have visited about
// eight times the record's members; then it indexes every member once, so a
// walk stays linear however wide the record is, and a few lookups in a small
// record never pay for an index. A
// key just after the last one found is taken without a search: a record sent
// back whole keeps the order of the one it replaces.
//
// The record must outlive the finder and must not lose, reorder or move its
// members while the finder is used: a caller that adds members makes room
// first (`reserve_members`). Members added at the end are found by the
// lookups made before the index is built only.
//
// A KeyIndex is made once for a record that does not change (a module's
// catalogue): every lookup is one hash. It holds places, not pointers, so a
// copy of its owner stays right, and it checks the key at a place before it
// answers.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Value.h"

namespace tv {

class KeyFinder {
 public:
  /// A finder over an object; anything else finds nothing.
  explicit KeyFinder(const Value& record)
      : _members(record.is_object() ? &record.get_ref<const Value::object_t&>() : nullptr) {}

  /// The member of that key, or null (the first member of that key, as `find`).
  const Value* find(std::string_view key) {
    if (_members == nullptr) return nullptr;
    const auto& members = *_members;
    if (_next < members.size() && members[_next].first == key) return &members[_next++].second;
    if (!_indexed && _searched <= 8 * members.size() + 64) {
      for (size_t i = 0; i < members.size(); ++i) {
        if (members[i].first == key) {
          _searched += i + 1;
          _next = i + 1;
          return &members[i].second;
        }
      }
      _searched += members.size();
      return nullptr;
    }
    if (!_indexed) {
      _places.reserve(members.size());
      for (size_t i = 0; i < members.size(); ++i) _places.emplace(members[i].first, i);
      _indexed = true;
    }
    const auto found = _places.find(key);
    if (found == _places.end()) return nullptr;
    _next = found->second + 1;
    return &members[found->second].second;
  }

  /// The same member, writable, for a finder made over a record the caller may write.
  Value* find_writable(std::string_view key) { return const_cast<Value*>(find(key)); }

 private:
  const Value::object_t::Container* _members;
  size_t _next = 0;
  size_t _searched = 0;  // members visited by the searches so far
  bool _indexed = false;
  std::unordered_map<std::string_view, size_t> _places;
};

class KeyIndex {
 public:
  KeyIndex() = default;
  explicit KeyIndex(const Value& record) {
    if (!record.is_object()) return;
    const Value::object_t::Container& members = record.get_ref<const Value::object_t&>();
    _places.reserve(members.size());
    for (size_t i = 0; i < members.size(); ++i) _places.emplace(members[i].first, i);
    _size = members.size();
  }

  /// The member of that key in the record the index was made of, or null.
  /// A record of another size than it had is searched instead.
  const Value* find(const Value& record, std::string_view key) const {
    if (!record.is_object()) return nullptr;
    const Value::object_t::Container& members = record.get_ref<const Value::object_t&>();
    if (members.size() != _size) return tv::find(record, key);
    const auto found = _places.find(key);
    if (found == _places.end()) return nullptr;
    if (members[found->second].first != key) return tv::find(record, key);
    return &members[found->second].second;
  }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, size_t, Hash, std::equal_to<>> _places;
  size_t _size = 0;
};

}  // namespace tv
