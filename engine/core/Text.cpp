// Code-point text helpers and printf-style formatting.
//
// Sections: UTF-8 stepping; code-point helpers; plain string helpers; format().

#include "engine/core/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tv {

// --- UTF-8 stepping ----------------------------------------------------------

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at `pos`; returns its byte length (1 for an invalid
// byte, which decodes as U+FFFD). Overlong forms, surrogates and values above
// U+10FFFF are invalid.
size_t step(std::string_view s, size_t pos, char32_t& cp) {
  // Needs pos < s.size(). The result is at least 1 and never reaches past the end, so loops that
  // add it to their position always finish.
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  size_t len = 0;
  char32_t value = 0;
  // The smallest value that really needs this length. It exposes overlong forms: C0 80 decodes to
  // 0, which is below 0x80.
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, value = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, value = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, value = b0 & 0x07, min = 0x10000;
  } else {
    cp = kReplacement;
    return 1;
  }
  // A sequence cut off by the end of the text costs one byte at a time, so a trailing E2 82 yields
  // two U+FFFD.
  if (pos + len > s.size()) {
    cp = kReplacement;
    return 1;
  }
  for (size_t i = 1; i < len; ++i) {
    unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      cp = kReplacement;
      return 1;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (b & 0x3F);
  }
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    cp = kReplacement;
    return 1;
  }
  cp = value;
  return len;
}

// Byte offset of code point number `index` (s.size() when past the end).
size_t byte_offset(std::string_view s, size_t index) {
  size_t pos = 0;
  char32_t cp = 0;
  // Walks from the start, so the cost grows with index. The result never exceeds s.size(), which
  // lets callers hand it to substr without a range check.
  for (size_t n = 0; n < index && pos < s.size(); ++n) pos += step(s, pos, cp);
  return pos;
}

bool is_space(char32_t cp) {
  switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      // The range stops before U+200B, the zero-width space, so trim keeps that one.
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

}  // namespace

std::u32string utf8_decode(std::string_view s) {
  std::u32string out;
  // Enough for any input, since each code point uses up at least one byte.
  out.reserve(s.size());
  char32_t cp = 0;
  for (size_t pos = 0; pos < s.size();) {
    pos += step(s, pos, cp);
    out += cp;
  }
  return out;
}

std::string utf8_encode(char32_t cp) {
  // Values that UTF-8 cannot carry become U+FFFD, so the output is valid whatever comes in.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // U+00E9 splits into 0x03 and 0x29, giving the bytes C3 A9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::string utf8_encode(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t cp : s) out += utf8_encode(cp);
  return out;
}

bool utf8_valid(std::string_view s) {
  char32_t cp = 0;
  for (size_t pos = 0; pos < s.size();) {
    size_t len = step(s, pos, cp);
    // A real U+FFFD in the text is three bytes; one byte means an invalid one.
    if (cp == kReplacement && len == 1) return false;
    pos += len;
  }
  return true;
}

// --- Code-point helpers --------------------------------------------------------

size_t text_length(std::string_view s) {
  size_t n = 0;
  char32_t cp = 0;
  // Counts steps, so an invalid byte counts as one character, just as utf8_decode would give one
  // U+FFFD for it.
  for (size_t pos = 0; pos < s.size(); ++n) pos += step(s, pos, cp);
  return n;
}

std::string text_left(std::string_view s, size_t count) {
  return std::string(s.substr(0, byte_offset(s, count)));
}

std::string text_substr(std::string_view s, size_t start, size_t count) {
  // A start past the end gives s.size(), hence an empty result. The count is then measured from
  // here, not from the beginning of s.
  size_t from = byte_offset(s, start);
  std::string_view rest = s.substr(from);
  if (count == std::string::npos) return std::string(rest);
  return std::string(rest.substr(0, byte_offset(rest, count)));
}

std::string text_cut(std::string_view s, size_t max_chars, std::string_view ellipsis) {
  // The ellipsis comes on top of max_chars: "abcdef" cut at 3 with "..." is six characters long.
  // Text of exactly max_chars comes back unchanged.
  size_t cut = byte_offset(s, max_chars);
  if (cut >= s.size()) return std::string(s);
  std::string out(s.substr(0, cut));
  out += ellipsis;
  return out;
}

bool is_cjk(char32_t cp) {
  // Covers the ideograph blocks of the basic plane only; kana, hangul and ideographs above U+FFFF
  // answer false.
  return (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF);
}

bool contains_cjk(std::string_view s) {
  char32_t cp = 0;
  for (size_t pos = 0; pos < s.size();) {
    pos += step(s, pos, cp);
    if (is_cjk(cp)) return true;
  }
  return false;
}

std::string trim(std::string_view s) {
  size_t begin = 0;
  char32_t cp = 0;
  while (begin < s.size()) {
    size_t len = step(s, begin, cp);
    if (!is_space(cp)) break;
    begin += len;
  }
  // Walk forward, remembering where the last non-space code point ends.
  size_t end = begin;
  for (size_t pos = begin; pos < s.size();) {
    size_t len = step(s, pos, cp);
    pos += len;
    if (!is_space(cp)) end = pos;
  }
  // For text made only of spaces, begin and end both stand at s.size(), so the result is empty.
  return std::string(s.substr(begin, end - begin));
}

// --- Plain string helpers ------------------------------------------------------

std::vector<std::string> split(std::string_view s, std::string_view sep, bool allow_empty) {
  std::vector<std::string> parts;
  auto push = [&](std::string_view part) {
    if (allow_empty || !part.empty()) parts.emplace_back(part);
  };
  // An empty separator would be found at pos again and again without moving on, so the text stays
  // in one piece.
  if (sep.empty()) {
    push(s);
    return parts;
  }
  size_t pos = 0;
  while (true) {
    size_t next = s.find(sep, pos);
    if (next == std::string_view::npos) {
      // What follows the last separator is a part too: "a,,b" gives "a", "" and "b", and "a," ends
      // with an empty part. With allow_empty false the empty ones are dropped.
      push(s.substr(pos));
      break;
    }
    push(s.substr(pos, next - pos));
    pos = next + sep.size();
  }
  return parts;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }

bool ends_with(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
  // An empty match would never move pos forward, so there is nothing to replace.
  if (from.empty()) return std::string(s);
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t next = s.find(from, pos);
    if (next == std::string_view::npos) break;
    out += s.substr(pos, next - pos);
    out += to;
    // The search goes on in the source after the match and never looks at inserted text: replacing
    // "aa" by "a" in "aaa" gives "aa".
    pos = next + from.size();
  }
  out += s.substr(pos);
  return out;
}

// --- format() ------------------------------------------------------------------

namespace {

// One parsed conversion. A precision of -1 means none was written, which differs from 0: "%f"
// prints six decimals, "%.f" none.
struct Spec {
  bool left = false;
  bool zero = false;
  bool plus = false;
  size_t width = 0;
  int precision = -1;
};

// Pads `body` to the spec's width; zero padding goes after the sign.
void append_padded(std::string& out, std::string body, const Spec& spec, bool numeric) {
  // Width counts code points, not bytes, so text with multi-byte characters still lines up by
  // character count.
  size_t len = text_length(body);
  if (len >= spec.width) {
    out += body;
    return;
  }
  size_t fill = spec.width - len;
  // Left alignment wins over zero padding: "%-05d" with 42 gives "42" and three spaces, since
  // trailing zeros would change the number.
  if (spec.left) {
    out += body;
    out.append(fill, ' ');
  } else if (spec.zero && numeric) {
    // "-5" at width 4 becomes "-005", not "00-5".
    size_t sign = (!body.empty() && (body[0] == '-' || body[0] == '+')) ? 1 : 0;
    out.append(body, 0, sign);
    out.append(fill, '0');
    out.append(body, sign, std::string::npos);
  } else {
    out.append(fill, ' ');
    out += body;
  }
}

std::string integer_text(const Value& v, bool plus) {
  std::string body;
  // Unsigned values are printed from uint64_t, because those above the int64_t maximum would not
  // fit the other branch.
  if (v.is_number_unsigned()) {
    body = std::to_string(v.get<uint64_t>());
  } else {
    int64_t i = as_int(v, 0);
    body = std::to_string(i);
  }
  if (plus && body[0] != '-') body.insert(body.begin(), '+');
  return body;
}

// Fixed decimals, rounding the shortest decimal form of `x` half away from
// zero. Rounding the decimal text rather than the binary value gives what a
// reader expects where printf would not: 0.25 -> "0.3", 2.5 -> "3", 1.005 -> "1.01".
std::string fixed_text(double x, int precision, bool plus) {
  if (!std::isfinite(x)) return std::isnan(x) ? "nan" : (x < 0 ? "-inf" : "inf");
  bool negative = std::signbit(x);
  char buf[64];
  // Without a precision, to_chars writes the shortest digits that read back as the same double, at
  // most 17 of them, so the buffer has ample room.
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
  size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  std::string_view exp_text = sci.substr(e + 1);
  if (!exp_text.empty() && exp_text[0] == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  // Value = 0.<digits> x 10^point.
  long point = exponent + 1;
  // The number of digits that survive. For 1.005 at two places the digits are 1005, point is 1 and
  // keep is 3; the next digit, 5, rounds 100 up to 101, laid out as 1.01.
  long keep = point + precision;
  // The first digit lies beyond even the one that decides rounding, so the result is zero: 0.004
  // at one place has point -2 and keep -1.
  if (keep < 0) {
    digits.clear();
  } else if (static_cast<size_t>(keep) >= digits.size()) {
    digits.append(static_cast<size_t>(keep) - digits.size(), '0');
  } else {
    bool round_up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (round_up) {
      long i = keep - 1;
      for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i) digits[static_cast<size_t>(i)] = '0';
      if (i >= 0) {
        ++digits[static_cast<size_t>(i)];
      } else {
        // Either all kept digits were 9 or none was kept, so the carry becomes a new leading
        // digit. 9.99 at one place turns into 100 with point 2, printed as 10.0; 0.05 turns into 1
        // with point 0, printed as 0.1.
        digits.insert(digits.begin(), '1');
        ++point;
      }
    }
  }
  // Lay out the kept digits around the decimal point.
  std::string whole = point > 0 ? digits.substr(0, static_cast<size_t>(point)) : std::string();
  std::string fraction;
  if (point < 0) {
    // Zeros between the decimal point and the first digit: 0.05 at two places has point -1, so one
    // zero precedes the 5. The cap matters when precision ends before any digit.
    fraction.assign(static_cast<size_t>(std::min<long>(-point, precision)), '0');
    fraction += digits;
  } else if (static_cast<size_t>(point) < digits.size()) {
    fraction = digits.substr(static_cast<size_t>(point));
  }
  fraction.resize(static_cast<size_t>(precision), '0');
  if (whole.empty()) whole = "0";
  std::string body = whole;
  if (precision > 0) body += "." + fraction;
  // Tested after rounding, so -0.001 at two places prints as 0.00 without a minus, or as +0.00
  // when a plus was asked for.
  bool zero = body.find_first_not_of("0.") == std::string::npos;
  if (negative && !zero) {
    body.insert(body.begin(), '-');
  } else if (plus) {
    body.insert(body.begin(), '+');
  }
  return body;
}

}  // namespace

std::string format(std::string_view f, const std::vector<Value>& args) {
  std::string out;
  size_t next_arg = 0;
  size_t i = 0;
  while (i < f.size()) {
    char c = f[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    size_t start = i++;
    if (i < f.size() && f[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    Spec spec;
    for (; i < f.size(); ++i) {
      if (f[i] == '-') {
        spec.left = true;
      } else if (f[i] == '0') {
        spec.zero = true;
      } else if (f[i] == '+') {
        spec.plus = true;
      } else {
        break;
      }
    }
    while (i < f.size() && f[i] >= '0' && f[i] <= '9' && spec.width < 1000)
      spec.width = spec.width * 10 + (f[i++] - '0');
    if (i < f.size() && f[i] == '.') {
      ++i;
      spec.precision = 0;
      while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        // Digits beyond the cap are still consumed but no longer added, so a very long precision
        // cannot overflow the int.
        if (spec.precision < 1000) spec.precision = spec.precision * 10 + (f[i] - '0');
        ++i;
      }
    }
    if (i >= f.size()) {
      // A spec cut off by the end of the text prints as written.
      out += f.substr(start);
      break;
    }
    char conv = f[i++];
    if (conv != 'd' && conv != 'i' && conv != 's' && conv != 'f') {
      // An unknown conversion is copied as written and uses up no argument, so later specs keep
      // theirs.
      out += f.substr(start, i - start);
      continue;
    }
    // The whole spec disappears, its width included.
    if (next_arg >= args.size()) continue;  // missing arguments print as empty
    const Value& arg = args[next_arg++];
    if (conv == 's') {
      std::string body = number_text(arg);
      // For text, precision is a maximum length in code points, cut before padding: "%5.2s" with
      // "abc" gives three spaces and "ab".
      if (spec.precision >= 0) body = text_left(body, static_cast<size_t>(spec.precision));
      append_padded(out, std::move(body), spec, false);
    } else if (!arg.is_number()) {
      // A number was asked for; show what was given rather than a made-up value.
      append_padded(out, number_text(arg), spec, false);
    } else if (conv == 'f') {
      // Whole numbers are accepted here too: 3 with "%f" prints as 3.000000.
      append_padded(out, fixed_text(arg.get<double>(), spec.precision < 0 ? 6 : spec.precision, spec.plus),
                    spec, true);
    } else {
      append_padded(out, integer_text(arg, spec.plus), spec, true);
    }
  }
  return out;
}

}  // namespace tv
