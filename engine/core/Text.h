#pragma once
// Code-point text helpers and printf-style formatting.
//
// Lengths and cuts count Unicode code points, never bytes, so a cut never splits
// a Chinese character. Invalid UTF-8 bytes count as one code point each
// (replaced by U+FFFD when decoded).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

/// Decodes UTF-8 into code points (invalid bytes become U+FFFD).
std::u32string utf8_decode(std::string_view s);
std::string utf8_encode(std::u32string_view s);
std::string utf8_encode(char32_t cp);
/// True when `s` is valid UTF-8.
bool utf8_valid(std::string_view s);
/// Number of code points.
size_t text_length(std::string_view s);
/// First `count` code points.
std::string text_left(std::string_view s, size_t count);
/// Code points [start, start+count).
std::string text_substr(std::string_view s, size_t start, size_t count = std::string::npos);
/// When longer than `max_chars` code points: the first `max_chars` followed by
/// `ellipsis` ("…"); otherwise `s` unchanged.
std::string text_cut(std::string_view s, size_t max_chars, std::string_view ellipsis = "…");
/// True when a code point lies in U+3400..U+4DBF, U+4E00..U+9FFF or U+F900..U+FAFF.
bool contains_cjk(std::string_view s);
bool is_cjk(char32_t cp);
/// Strips ASCII and Unicode white space (incl. U+3000) from both ends.
std::string trim(std::string_view s);
std::vector<std::string> split(std::string_view s, std::string_view sep, bool allow_empty = true);
std::string join(const std::vector<std::string>& parts, std::string_view sep);
bool starts_with(std::string_view s, std::string_view prefix);
bool ends_with(std::string_view s, std::string_view suffix);
/// Replaces every occurrence of `from` with `to`.
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);

/// printf-style formatting over Values: %d (a number rounded toward zero,
/// printed as an integer), %s (strings as they are, numbers as number_text),
/// %f/%.Nf (fixed decimals, half away from zero), %0Nd / %Nd (width, zero
/// pad), %% . Missing arguments print as empty; extra ones are ignored.
std::string format(std::string_view fmt, const std::vector<Value>& args);

template <typename... Args>
std::string fmt(std::string_view f, Args&&... args) {
  return format(f, std::vector<Value>{Value(std::forward<Args>(args))...});
}

}  // namespace tv
