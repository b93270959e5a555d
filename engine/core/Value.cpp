// Value helpers: number rules, typed getters, text forms and parsing.
//
// Sections: number rules; getters; printer (canonical, pretty, number text);
// parsing.

#include "engine/core/Value.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace tv {

namespace {

// 2^63 as a double; every double in [-2^63, 2^63) converts to int64 exactly.
constexpr double kTwo63 = 9223372036854775808.0;

bool real_fits_int64(double x) { return std::isfinite(x) && x >= -kTwo63 && x < kTwo63; }

bool real_is_whole(double x) { return std::isfinite(x) && std::trunc(x) == x; }

// The integer of a whole value that fits int64; false for anything else.
bool whole_as_int64(const Value& v, int64_t& out) {
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    out = v.get<int64_t>();
    return true;
  }
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    out = static_cast<int64_t>(u);
    return true;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (!real_is_whole(d) || !real_fits_int64(d)) return false;
    out = static_cast<int64_t>(d);
    return true;
  }
  return false;
}

}  // namespace

// --- Number rules ------------------------------------------------------------

bool is_whole(const Value& v) {
  if (v.is_number_integer()) return true;  // also unsigned
  if (v.is_number_float()) return real_is_whole(v.get<double>());
  return false;
}

bool is_number(const Value& v) { return v.is_number(); }

double round_half_away(double x) { return std::round(x); }

int64_t round_to_int(double x) {
  if (std::isnan(x)) return 0;
  double r = std::round(x);
  if (r >= kTwo63) return std::numeric_limits<int64_t>::max();
  if (r < -kTwo63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

Value number_value(double x) {
  if (real_is_whole(x) && real_fits_int64(x)) return Value(static_cast<int64_t>(x));
  return Value(x);
}

Value add_numbers(const Value& a, const Value& b) {
  // A non-number counts as integer 0, so adding to a missing member works.
  const Value zero = 0;
  const Value& x = a.is_number() ? a : zero;
  const Value& y = b.is_number() ? b : zero;
  int64_t ix = 0, iy = 0, sum = 0;
  if (whole_as_int64(x, ix) && whole_as_int64(y, iy)) {
    if (!__builtin_add_overflow(ix, iy, &sum)) return Value(sum);
    return Value(static_cast<double>(ix) + static_cast<double>(iy));
  }
  if (x.is_number_integer() && y.is_number_integer()) {
    // Unsigned values above int64: the sum stays an integer where it fits.
    bool both_non_negative = (x.is_number_unsigned() || x.get<int64_t>() >= 0) &&
                             (y.is_number_unsigned() || y.get<int64_t>() >= 0);
    uint64_t usum = 0;
    if (both_non_negative && !__builtin_add_overflow(x.get<uint64_t>(), y.get<uint64_t>(), &usum)) {
      return Value(usum);
    }
  }
  return Value(x.get<double>() + y.get<double>());
}

// --- Typed getters -----------------------------------------------------------

int64_t as_int(const Value& v, int64_t def) {
  // Unsigned values above int64 are 64-bit patterns (generator states): keep the bits.
  if (v.is_number_unsigned()) return static_cast<int64_t>(v.get<uint64_t>());
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (std::isnan(d)) return def;
    d = std::trunc(d);
    if (d >= kTwo63) return std::numeric_limits<int64_t>::max();
    if (d < -kTwo63) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
  }
  return def;
}

double as_float(const Value& v, double def) {
  if (v.is_number()) return v.get<double>();
  return def;
}

bool as_bool(const Value& v, bool def) { return v.is_boolean() ? v.get<bool>() : def; }

std::string as_string(const Value& v, const std::string& def) {
  return v.is_string() ? v.get_ref<const std::string&>() : def;
}

// The members sit in one vector in insertion order, so a lookup is a scan
// either way; comparing in place spares building a key string per lookup.
namespace {

// A wide record (the game state's sections, a module's overview) is asked for
// the same keys again and again, and records built by the same code keep
// their members in the same order. Each thread keeps, per key and record
// size, the place the last scan found it at; a place is taken only when the
// member there has the key, else the record is scanned as before. A record
// holds each key once (the parser and `add_member` keep it so), so the member
// found is the one the scan finds.
constexpr size_t kWideRecord = 16;
constexpr size_t kPlaceBits = 10;
struct Place {
  uint32_t count = 0;
  uint32_t index = 0;
};
thread_local Place t_places[size_t{1} << kPlaceBits];

size_t place_slot(size_t count, std::string_view key) {
  const auto byte = [&](size_t at) { return static_cast<uint64_t>(static_cast<unsigned char>(key[at])); };
  uint64_t h = (static_cast<uint64_t>(count) << 24) ^ (static_cast<uint64_t>(key.size()) << 16) ^
               (byte(0) << 8) ^ byte(key.size() - 1) ^ (byte(key.size() / 2) << 36);
  h *= 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(h >> (64 - kPlaceBits));
}

bool same_key(const std::string& name, const char* data, size_t size) {
  return name.size() == size &&
         (size == 0 || (name[0] == data[0] && std::memcmp(name.data(), data, size) == 0));
}

}  // namespace

const Value* find(const Value& dict, std::string_view key) {
  if (!dict.is_object()) return nullptr;
  const Value::object_t::Container& members = dict.get_ref<const Value::object_t&>();
  // The hottest loop of a day: most keys differ in length or first letter,
  // so those are tried before the bytes are compared.
  const size_t size = key.size();
  const char* data = key.data();
  const size_t count = members.size();
  if (count < kWideRecord || size == 0) {
    for (const auto& member : members) {
      if (same_key(member.first, data, size)) return &member.second;
    }
    return nullptr;
  }
  Place& place = t_places[place_slot(count, key)];
  if (place.count == count && same_key(members[place.index].first, data, size))
    return &members[place.index].second;
  for (size_t i = 0; i < count; ++i) {
    if (same_key(members[i].first, data, size)) {
      place = Place{static_cast<uint32_t>(count), static_cast<uint32_t>(i)};
      return &members[i].second;
    }
  }
  return nullptr;
}

Value* find(Value& dict, std::string_view key) {
  return const_cast<Value*>(find(static_cast<const Value&>(dict), key));
}

bool has(const Value& dict, std::string_view key) { return find(dict, key) != nullptr; }

int64_t get_int(const Value& dict, std::string_view key, int64_t def) {
  const Value* p = find(dict, key);
  return p ? as_int(*p, def) : def;
}

double get_float(const Value& dict, std::string_view key, double def) {
  const Value* p = find(dict, key);
  return p ? as_float(*p, def) : def;
}

bool get_bool(const Value& dict, std::string_view key, bool def) {
  const Value* p = find(dict, key);
  return p ? as_bool(*p, def) : def;
}

std::string get_string(const Value& dict, std::string_view key, const std::string& def) {
  const Value* p = find(dict, key);
  return p ? as_string(*p, def) : def;
}

Value get_dict(const Value& dict, std::string_view key) {
  const Value* p = find(dict, key);
  return p && p->is_object() ? *p : Value::object();
}

Value get_array(const Value& dict, std::string_view key) {
  const Value* p = find(dict, key);
  return p && p->is_array() ? *p : Value::array();
}

Value get_value(const Value& dict, std::string_view key, const Value& def) {
  const Value* p = find(dict, key);
  return p ? *p : def;
}

const Value& dict_ref(const Value& dict, std::string_view key) {
  static const Value empty = Value::object();
  const Value* p = find(dict, key);
  return p && p->is_object() ? *p : empty;
}

const Value& array_ref(const Value& dict, std::string_view key) {
  static const Value empty = Value::array();
  const Value* p = find(dict, key);
  return p && p->is_array() ? *p : empty;
}

void reserve_members(Value& dict, size_t count) {
  if (!dict.is_object()) return;
  auto& members = dict.get_ref<Value::object_t&>();
  if (members.capacity() >= count) return;
  Value::object_t grown;
  grown.reserve(count);
  // The keys are copied (they are const), the values moved: no deep copy.
  for (auto& member : members) grown.emplace_back(member.first, std::move(member.second));
  members.swap(grown);
}

const Value& value_ref(const Value& dict, std::string_view key) {
  static const Value none;
  const Value* p = find(dict, key);
  return p ? *p : none;
}

namespace {

// The member slot of `dict`, or a scratch value when `dict` is neither an
// object nor null: writes to it are dropped, but the caller's data is kept.
Value& member_slot(Value& dict, std::string_view key) {
  if (dict.is_null()) dict = Value::object();
  if (!dict.is_object()) {
    thread_local Value scratch;
    scratch = nullptr;
    return scratch;
  }
  return dict[std::string(key)];
}

}  // namespace

Value& ensure_dict(Value& dict, std::string_view key) {
  Value& slot = member_slot(dict, key);
  if (!slot.is_object()) slot = Value::object();
  return slot;
}

Value& ensure_array(Value& dict, std::string_view key) {
  Value& slot = member_slot(dict, key);
  if (!slot.is_array()) slot = Value::array();
  return slot;
}

const Value* find_path(const Value& root, std::string_view slash_path) {
  const Value* cur = &root;
  size_t pos = 0;
  while (cur) {
    size_t next = slash_path.find('/', pos);
    std::string_view step =
        slash_path.substr(pos, next == std::string_view::npos ? std::string_view::npos : next - pos);
    cur = find(*cur, step);
    if (next == std::string_view::npos) break;
    pos = next + 1;
  }
  return cur;
}

const Value* find_path(const Value& root, std::initializer_list<std::string_view> keys) {
  const Value* cur = &root;
  for (std::string_view k : keys) {
    cur = find(*cur, k);
    if (!cur) return nullptr;
  }
  return cur;
}

// --- Printer -----------------------------------------------------------------

namespace {

void append_shortest(std::string& out, double x, std::chars_format format) {
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, x, format);
  out.append(buf, res.ptr);
}

void append_int(std::string& out, int64_t i) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, i);
  out.append(buf, res.ptr);
}

void append_uint(std::string& out, uint64_t u) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, u);
  out.append(buf, res.ptr);
}

// A real in JSON: whole values that fit int64 as integers; other finite values
// in the shortest form that reads back equal (and still reads as a real).
void append_json_real(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  if (real_is_whole(d) && real_fits_int64(d)) {
    append_int(out, static_cast<int64_t>(d));
    return;
  }
  size_t start = out.size();
  append_shortest(out, d, std::chars_format::general);
  // Huge whole values can print as plain digits; mark them as reals.
  if (out.find_first_of(".eE", start) == std::string::npos) out += ".0";
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF):
// exactly the texts the JSON library prints without replacing bytes.
bool is_valid_utf8(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (i + len > n) return false;
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (size_t k = 2; k < len; ++k)
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
    i += len;
  }
  return true;
}

// The library's own string printing (ensure_ascii off), written out because
// building a value and a serializer per string dominated the canonical text.
// Invalid UTF-8 still goes through the library, which replaces the bad bytes.
void append_json_string(std::string& out, const std::string& s) {
  if (!is_valid_utf8(s)) {
    out += Value(s).dump(-1, ' ', false, Value::error_handler_t::replace);
    return;
  }
  static constexpr char HEX[] = "0123456789abcdef";
  out += '"';
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += HEX[c >> 4];
          out += HEX[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void append_newline(std::string& out, int indent, int depth) {
  out += '\n';
  out.append(static_cast<size_t>(indent) * static_cast<size_t>(depth), ' ');
}

// indent < 0: compact.
void write_json(std::string& out, const Value& v, int indent, int depth) {
  switch (v.type()) {
    case Value::value_t::object: {
      if (v.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ',';
        first = false;
        if (indent >= 0) append_newline(out, indent, depth + 1);
        append_json_string(out, it.key());
        out += indent >= 0 ? ": " : ":";
        write_json(out, it.value(), indent, depth + 1);
      }
      if (indent >= 0) append_newline(out, indent, depth);
      out += '}';
      return;
    }
    case Value::value_t::array: {
      if (v.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      bool first = true;
      for (const Value& e : v) {
        if (!first) out += ',';
        first = false;
        if (indent >= 0) append_newline(out, indent, depth + 1);
        write_json(out, e, indent, depth + 1);
      }
      if (indent >= 0) append_newline(out, indent, depth);
      out += ']';
      return;
    }
    case Value::value_t::string:
      append_json_string(out, v.get_ref<const std::string&>());
      return;
    case Value::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      return;
    case Value::value_t::number_integer:
      append_int(out, v.get<int64_t>());
      return;
    case Value::value_t::number_unsigned:
      append_uint(out, v.get<uint64_t>());
      return;
    case Value::value_t::number_float:
      append_json_real(out, v.get<double>());
      return;
    case Value::value_t::binary:
    case Value::value_t::discarded:
    case Value::value_t::null:
    default:
      out += "null";
      return;
  }
}

// --- The library's compact text ------------------------------------------------
//
// Byte for byte what `dump(-1, ' ', false, error_handler_t::replace)` gives:
// strings as append_json_string prints them, reals through the library's own
// routine (5.0 stays 5.0), so old and new files are the same bytes. It writes
// into a buffer it sizes itself: the save file's text was dominated by the
// checks of one std::string append per byte or piece.

class TextOut {
 public:
  explicit TextOut(std::string& s) : s_(s), n_(s.size()) {}
  ~TextOut() { s_.resize(n_); }
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  void put(char c) {
    room(1);
    s_[n_++] = c;
  }
  void put(const char* p, size_t k) {
    room(k);
    std::memcpy(&s_[n_], p, k);
    n_ += k;
  }
  void put(std::string_view t) { put(t.data(), t.size()); }
  /// `"` + the bytes + `"`, for a text that needs no escape.
  void put_quoted(const char* p, size_t k) {
    room(k + 2);
    s_[n_++] = '"';
    std::memcpy(&s_[n_], p, k);
    n_ += k;
    s_[n_++] = '"';
  }
  size_t size() const { return n_; }
  std::string_view since(size_t at) const { return std::string_view(s_.data() + at, n_ - at); }
  void truncate(size_t n) { n_ = n; }

 private:
  void room(size_t k) {
    if (n_ + k > s_.size()) grow(k);
  }
  [[gnu::noinline]] void grow(size_t k) { s_.resize(std::max(s_.size() * 2, n_ + k + 4096)); }
  std::string& s_;
  size_t n_;
};

// Filled while printing: where the canonical text differs (the reals, and
// binary values, which it prints as null) and whether every key is valid
// UTF-8 (canonical_json_round_trips).
struct CanonicalTwin {
  struct Span {
    size_t at;
    size_t length;
    std::string canonical;
  };
  std::vector<Span> spans;
  bool keys_valid = true;
};

// True when none of the 8 bytes needs a look of its own: no control byte,
// quote or backslash, and no byte above 0x7F unless the text is known valid.
// Each test is exact (a byte-wise "any byte equal / below"), so a plain word
// is never taken for one that needs escaping.
bool plain_word(uint64_t x, bool high_ok) {
  constexpr uint64_t ONES = 0x0101010101010101ULL;
  constexpr uint64_t HIGHS = 0x8080808080808080ULL;
  auto has_zero = [](uint64_t v) { return (v - ONES) & ~v & HIGHS; };
  uint64_t flagged =
      has_zero(x ^ (ONES * '"')) | has_zero(x ^ (ONES * '\\')) | ((x - ONES * 0x20) & ~x & HIGHS);
  if (!high_ok) flagged |= x & HIGHS;
  return flagged == 0;
}

// False (and the library's replaced text) for invalid UTF-8. The text is only
// validated once a byte above 0x7F turns up; plain runs go in whole.
bool put_json_string(TextOut& out, const std::string& s) {
  static constexpr char HEX[] = "0123456789abcdef";
  const size_t start = out.size();
  const char* p = s.data();
  const size_t n = s.size();
  // Most texts need no escape: find the first byte that does, noting bytes
  // above 0x7F on the way; a text without one goes in whole.
  {
    size_t i = 0;
    bool high = false;
    for (; i + 8 <= n; i += 8) {
      uint64_t word;
      std::memcpy(&word, p + i, sizeof word);
      if (!plain_word(word, true)) break;
      high |= (word & 0x8080808080808080ULL) != 0;
    }
    for (; i < n; ++i) {
      const auto c = static_cast<unsigned char>(p[i]);
      if (c < 0x20 || c == '"' || c == '\\') break;
      high |= c >= 0x80;
    }
    if (i == n) {
      if (high && !is_valid_utf8(s)) {
        out.put(Value(s).dump(-1, ' ', false, Value::error_handler_t::replace));
        return false;
      }
      out.put_quoted(p, n);
      return true;
    }
  }
  bool checked = false;
  out.put('"');
  size_t run = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, p + i, sizeof word);
      if (plain_word(word, checked)) {
        i += 7;
        continue;
      }
    }
    const auto c = static_cast<unsigned char>(p[i]);
    if (c >= 0x20 && c != '"' && c != '\\') {
      if (c >= 0x80 && !checked) {
        if (!is_valid_utf8(s)) {
          out.truncate(start);
          out.put(Value(s).dump(-1, ' ', false, Value::error_handler_t::replace));
          return false;
        }
        checked = true;
      }
      continue;
    }
    out.put(p + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out.put("\\\"", 2);
        break;
      case '\\':
        out.put("\\\\", 2);
        break;
      case '\b':
        out.put("\\b", 2);
        break;
      case '\f':
        out.put("\\f", 2);
        break;
      case '\n':
        out.put("\\n", 2);
        break;
      case '\r':
        out.put("\\r", 2);
        break;
      case '\t':
        out.put("\\t", 2);
        break;
      default: {
        const char esc[] = {'\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 0xF]};
        out.put(esc, sizeof esc);
      }
    }
  }
  out.put(p + run, n - run);
  out.put('"');
  return true;
}

void put_library_real(TextOut& out, double d, CanonicalTwin* twin) {
  const size_t at = out.size();
  if (!std::isfinite(d)) {
    out.put("null", 4);  // the same in both texts
    return;
  }
  char buf[64];  // the size of the library's own number buffer
  char* end = ::nlohmann::detail::to_chars(buf, buf + sizeof buf, d);
  out.put(buf, static_cast<size_t>(end - buf));
  if (!twin) return;
  std::string canonical;
  append_json_real(canonical, d);
  if (out.since(at) != canonical) twin->spans.push_back({at, out.size() - at, std::move(canonical)});
}

void write_library_json(TextOut& out, const Value& v, CanonicalTwin* twin) {
  char buf[24];
  switch (v.type()) {
    case Value::value_t::object: {
      if (v.empty()) {
        out.put("{}", 2);
        return;
      }
      // The member vector itself: the library's iterators cost more than the printing.
      out.put('{');
      bool first = true;
      for (const auto& [key, member] : v.get_ref<const Value::object_t&>()) {
        if (!first) out.put(',');
        first = false;
        if (!put_json_string(out, key) && twin) twin->keys_valid = false;
        out.put(':');
        write_library_json(out, member, twin);
      }
      out.put('}');
      return;
    }
    case Value::value_t::array: {
      if (v.empty()) {
        out.put("[]", 2);
        return;
      }
      out.put('[');
      bool first = true;
      for (const Value& e : v.get_ref<const Value::array_t&>()) {
        if (!first) out.put(',');
        first = false;
        write_library_json(out, e, twin);
      }
      out.put(']');
      return;
    }
    case Value::value_t::string:
      put_json_string(out, v.get_ref<const std::string&>());
      return;
    case Value::value_t::boolean:
      if (v.get<bool>()) {
        out.put("true", 4);
      } else {
        out.put("false", 5);
      }
      return;
    case Value::value_t::number_integer: {
      auto res = std::to_chars(buf, buf + sizeof buf, v.get<int64_t>());
      out.put(buf, static_cast<size_t>(res.ptr - buf));
      return;
    }
    case Value::value_t::number_unsigned: {
      auto res = std::to_chars(buf, buf + sizeof buf, v.get<uint64_t>());
      out.put(buf, static_cast<size_t>(res.ptr - buf));
      return;
    }
    case Value::value_t::number_float:
      put_library_real(out, v.get<double>(), twin);
      return;
    case Value::value_t::binary:
    case Value::value_t::discarded: {
      // Never in game data: the library's own text, null in the canonical one.
      const size_t at = out.size();
      out.put(v.dump(-1, ' ', false, Value::error_handler_t::replace));
      if (twin) twin->spans.push_back({at, out.size() - at, "null"});
      return;
    }
    case Value::value_t::null:
    default:
      out.put("null", 4);
      return;
  }
}

}  // namespace

std::string number_text(double x) {
  std::string out;
  if (real_is_whole(x)) {
    if (real_fits_int64(x)) {
      append_int(out, static_cast<int64_t>(x));
    } else {
      append_shortest(out, x, std::chars_format::fixed);
    }
    return out;
  }
  append_shortest(out, x, std::chars_format::general);
  return out;
}

std::string number_text(const Value& v) {
  switch (v.type()) {
    case Value::value_t::number_integer:
      return std::to_string(v.get<int64_t>());
    case Value::value_t::number_unsigned:
      return std::to_string(v.get<uint64_t>());
    case Value::value_t::number_float:
      return number_text(v.get<double>());
    case Value::value_t::string:
      return v.get_ref<const std::string&>();
    case Value::value_t::boolean:
      return v.get<bool>() ? "true" : "false";
    case Value::value_t::null:
    case Value::value_t::discarded:
      return {};
    default:
      return canonical_json(v);
  }
}

bool canonical_json_round_trips(const Value& v) {
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it)
      if (!is_valid_utf8(it.key()) || !canonical_json_round_trips(it.value())) return false;
    return true;
  }
  if (v.is_array()) {
    for (const Value& e : v)
      if (!canonical_json_round_trips(e)) return false;
  }
  return true;
}

std::string canonical_json(const Value& v) {
  std::string out;
  write_json(out, v, -1, 0);
  return out;
}

std::string compact_json(const Value& v) {
  std::string out;
  {
    TextOut o(out);
    write_library_json(o, v, nullptr);
  }
  return out;
}

void compact_and_canonical_json(const Value& v, std::string& compact, std::string& canonical,
                                bool& round_trips) {
  CanonicalTwin twin;
  compact.clear();
  {
    TextOut o(compact);
    write_library_json(o, v, &twin);
  }
  canonical.clear();
  canonical.reserve(compact.size());
  size_t from = 0;
  for (const CanonicalTwin::Span& span : twin.spans) {
    canonical.append(compact, from, span.at - from);
    canonical += span.canonical;
    from = span.at + span.length;
  }
  canonical.append(compact, from, std::string::npos);
  round_trips = twin.keys_valid;
}

std::string compact_json_with_member(const Value& object, std::string_view key,
                                     std::string_view member_text) {
  if (find(object, key) == nullptr) return compact_json(object);
  std::string out;
  {
    TextOut o(out);
    o.put('{');
    bool first = true;
    for (const auto& [name, member] : object.get_ref<const Value::object_t&>()) {
      if (!first) o.put(',');
      first = false;
      put_json_string(o, name);
      o.put(':');
      if (name == key) {
        o.put(member_text);
      } else {
        write_library_json(o, member, nullptr);
      }
    }
    o.put('}');
  }
  return out;
}

std::string pretty_json(const Value& v) {
  std::string out;
  write_json(out, v, 2, 0);
  return out;
}

bool values_equal(const Value& a, const Value& b) { return canonical_json(a) == canonical_json(b); }

// --- Parsing -------------------------------------------------------------------

namespace {

// Cheap scan for bracket nesting outside strings; the parser never sees text
// that would build a value deep enough to exhaust the stack later.
bool nesting_within(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// Builds the value from the parser's events. Each record's members are
// collected with movable keys and moved into an object reserved to its final
// size: appending to the object itself would copy every member deeply at each
// growth of its vector (its keys are const). Same results as the library's own
// builder, including a repeated key: the later value replaces the earlier one
// in the earlier one's place.
class ValueBuilder {
 public:
  using string_t = Value::string_t;

  bool null() { return emit(Value(nullptr)); }
  bool boolean(bool b) { return emit(Value(b)); }
  bool number_integer(Value::number_integer_t i) { return emit(Value(i)); }
  bool number_unsigned(Value::number_unsigned_t u) { return emit(Value(u)); }
  bool number_float(Value::number_float_t d, const string_t&) { return emit(Value(d)); }
  bool string(string_t& s) { return emit(Value(std::move(s))); }
  bool binary(Value::binary_t&) { return false; }  // never produced from JSON text

  bool start_object(std::size_t) {
    _frames.emplace_back();
    _frames.back().is_object = true;
    return true;
  }
  bool key(string_t& k) {
    _frames.back().key = std::move(k);
    return true;
  }
  bool end_object() {
    Frame frame = std::move(_frames.back());
    _frames.pop_back();
    return emit(build_object(frame.members));
  }
  bool start_array(std::size_t) {
    _frames.emplace_back();
    return true;
  }
  bool end_array() {
    Frame frame = std::move(_frames.back());
    _frames.pop_back();
    Value arr(Value::value_t::array);
    arr.get_ref<Value::array_t&>() = std::move(frame.elements);
    return emit(std::move(arr));
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  Value& root() { return _root; }

 private:
  using Members = std::vector<std::pair<std::string, Value>>;
  struct Frame {
    bool is_object = false;
    Members members;
    std::vector<Value> elements;
    std::string key;
  };

  bool emit(Value&& v) {
    if (_frames.empty()) {
      _root = std::move(v);
      return true;
    }
    Frame& top = _frames.back();
    if (top.is_object) {
      top.members.emplace_back(std::move(top.key), std::move(v));
    } else {
      top.elements.push_back(std::move(v));
    }
    return true;
  }

  static bool has_repeated_key(const Members& members) {
    const size_t n = members.size();
    if (n < 2) return false;
    if (n <= 12) {
      for (size_t i = 1; i < n; ++i)
        for (size_t j = 0; j < i; ++j)
          if (members[i].first == members[j].first) return true;
      return false;
    }
    std::vector<std::string_view> keys;
    keys.reserve(n);
    for (const auto& m : members) keys.emplace_back(m.first);
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
  }

  static Value build_object(Members& members) {
    Value obj(Value::value_t::object);
    auto& out = obj.get_ref<Value::object_t&>();
    out.reserve(members.size());
    if (!has_repeated_key(members)) {
      for (auto& m : members) out.emplace_back(std::move(m.first), std::move(m.second));
      return obj;
    }
    for (auto& m : members) {
      auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == m.first; });
      if (it != out.end()) {
        it->second = std::move(m.second);
      } else {
        out.emplace_back(std::move(m.first), std::move(m.second));
      }
    }
    return obj;
  }

  std::vector<Frame> _frames;
  Value _root;
};

}  // namespace

std::optional<Value> parse_json(std::string_view text, int max_depth) {
  if (!nesting_within(text, max_depth)) return std::nullopt;
  try {
    ValueBuilder builder;
    if (!Value::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
    return std::move(builder.root());
  } catch (...) {
    // Only allocation failure can reach here; bad input is a refused parse.
    return std::nullopt;
  }
}

// --- Identity ------------------------------------------------------------------

// Walked over the containers themselves: the library's iterators ask the
// kind of their value at every step and every dereference.
bool identical_values(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::value_t::null:
      return true;
    case Value::value_t::boolean:
      return *a.get_ptr<const Value::boolean_t*>() == *b.get_ptr<const Value::boolean_t*>();
    case Value::value_t::number_integer:
      return *a.get_ptr<const Value::number_integer_t*>() == *b.get_ptr<const Value::number_integer_t*>();
    case Value::value_t::number_unsigned:
      return *a.get_ptr<const Value::number_unsigned_t*>() == *b.get_ptr<const Value::number_unsigned_t*>();
    case Value::value_t::number_float: {
      const double x = *a.get_ptr<const Value::number_float_t*>(),
                   y = *b.get_ptr<const Value::number_float_t*>();
      return x == y && std::signbit(x) == std::signbit(y);  // NaN is left to the printed comparison
    }
    case Value::value_t::string:
      return *a.get_ptr<const Value::string_t*>() == *b.get_ptr<const Value::string_t*>();
    case Value::value_t::array: {
      const auto& x = *a.get_ptr<const Value::array_t*>();
      const auto& y = *b.get_ptr<const Value::array_t*>();
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i) {
        if (!identical_values(x[i], y[i])) return false;
      }
      return true;
    }
    case Value::value_t::object: {
      const auto& x = *a.get_ptr<const Value::object_t*>();
      const auto& y = *b.get_ptr<const Value::object_t*>();
      if (x.size() != y.size()) return false;
      for (auto ia = x.begin(), ib = y.begin(); ia != x.end(); ++ia, ++ib) {
        if (ia->first != ib->first || !identical_values(ia->second, ib->second)) return false;
      }
      return true;
    }
    default:  // binary, discarded: left to the printed comparison
      return false;
  }
}

namespace {

bool is_container(const Value& v) { return v.is_object() || v.is_array(); }

// Two texts print the same: the same bytes do; valid UTF-8 prints as its own
// bytes with escapes a reader can undo, so two that differ print apart; bad
// bytes are replaced, so only then are the prints compared.
bool same_text(const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (is_valid_utf8(a) && is_valid_utf8(b)) return false;
  std::string ta, tb;
  append_json_string(ta, a);
  append_json_string(tb, b);
  return ta == tb;
}

// canonical_json(a) == canonical_json(b), walked instead of printed. The
// canonical text is JSON, which reads back one way only: a record's text is
// its members' key and value texts in order, a list's its items', and a
// container's never matches a scalar's. So two trees print the same exactly
// when their shapes match and each pair of keys and scalars prints the same;
// only scalars that differ are printed (5 and 5.0, a NaN and null).
bool same_canonical_text(const Value& a, const Value& b) {
  if (a.is_object() && b.is_object()) {
    const auto& ma = a.get_ref<const Value::object_t&>();
    const auto& mb = b.get_ref<const Value::object_t&>();
    if (ma.size() != mb.size()) return false;
    for (auto ia = ma.begin(), ib = mb.begin(); ia != ma.end(); ++ia, ++ib) {
      if (!same_text(ia->first, ib->first) || !same_canonical_text(ia->second, ib->second)) return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) {
    const auto& la = a.get_ref<const Value::array_t&>();
    const auto& lb = b.get_ref<const Value::array_t&>();
    if (la.size() != lb.size()) return false;
    for (size_t i = 0; i < la.size(); ++i) {
      if (!same_canonical_text(la[i], lb[i])) return false;
    }
    return true;
  }
  if (is_container(a) || is_container(b)) return false;
  if (a.is_string() && b.is_string())
    return same_text(a.get_ref<const std::string&>(), b.get_ref<const std::string&>());
  if (identical_values(a, b)) return true;
  std::string ta, tb;
  write_json(ta, a, -1, 0);
  write_json(tb, b, -1, 0);
  return ta == tb;
}

}  // namespace

bool canonical_equal(const Value& a, const Value& b) { return same_canonical_text(a, b); }

Value copy_without(const Value& dict, std::initializer_list<std::string_view> skipped) {
  if (!dict.is_object()) return dict;
  Value out = Value::object();
  // The keys are distinct already: appended, never searched for.
  auto& members = out.get_ref<Value::object_t&>();
  members.reserve(dict.size());
  for (auto it = dict.begin(); it != dict.end(); ++it) {
    if (std::find(skipped.begin(), skipped.end(), std::string_view(it.key())) != skipped.end()) continue;
    members.emplace_back(it.key(), it.value());
  }
  return out;
}

std::string_view text_ref(const Value& dict, std::string_view key, std::string_view def) {
  const Value* p = find(dict, key);
  return p != nullptr && p->is_string() ? std::string_view(p->get_ref<const std::string&>()) : def;
}

void add_member(Value& dict, std::string_view key, Value value) {
  if (!dict.is_object()) dict = Value::object();
  assert(find(dict, key) == nullptr &&
         "add_member: the key is already there");  // a second one would shadow it
  dict.get_ref<Value::object_t&>().emplace_back(std::string(key), std::move(value));
}

}  // namespace tv
