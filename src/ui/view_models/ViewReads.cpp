/*
 * Reads single members out of a snapshot dictionary in the kind a view needs, giving a fallback
 * instead of failing when the member is absent or of another kind. The scalar readers look the key
 * up once, test the stored kind and only then convert. The weather words are built on top of those
 * readers, and no state is kept between calls.
 */
#include "ui/view_models/ViewReads.h"

#include "engine/core/Text.h"
#include "ui/gameplay/weather/IWeatherSystem.h"

namespace tv {

const Value& ViewReads::section(const Value& dict, std::string_view key) { return dict_ref(dict, key); }

const Value& ViewReads::list(const Value& dict, std::string_view key) { return array_ref(dict, key); }

std::string ViewReads::text(const Value& dict, std::string_view key, std::string_view fallback) {
  const Value* v = find(dict, key);
  if (v == nullptr) return std::string(fallback);
  if (v->is_string()) return v->get<std::string>();
  if (is_number(*v)) return number_text(*v);
  return std::string(fallback);
}

int64_t ViewReads::whole(const Value& dict, std::string_view key, int64_t fallback) {
  const Value* v = find(dict, key);
  return v != nullptr && is_number(*v) ? as_int(*v) : fallback;
}

double ViewReads::real(const Value& dict, std::string_view key, double fallback) {
  const Value* v = find(dict, key);
  return v != nullptr && is_number(*v) ? as_float(*v) : fallback;
}

bool ViewReads::flag(const Value& dict, std::string_view key, bool fallback) {
  const Value* v = find(dict, key);
  return v != nullptr && v->is_boolean() ? v->get<bool>() : fallback;
}

bool ViewReads::blank(const Value& dict, std::string_view key) {
  const Value* v = find(dict, key);
  if (v == nullptr || v->is_null()) return true;
  if (v->is_string()) return v->get_ref<const std::string&>().empty();
  // Numbers and booleans fall through to false, so a stored 0 or false counts as content.
  if (v->is_structured()) return v->empty();
  return false;
}

Value ViewReads::copy_dict(const Value& dict, std::string_view key) { return dict_ref(dict, key); }

std::string ViewReads::shorten(std::string_view text, size_t limit) {
  // The pair "\r\n" has to go first: replacing "\n" alone would leave a stray "\r" before each
  // blank.
  const std::string flat = replace_all(replace_all(text, "\r\n", " "), "\n", " ");
  // A limit of 0 means no limit, which also keeps `limit - 1` from wrapping round. With limit 18,
  // a text of 20 code points keeps 17 and gains the "…".
  if (limit == 0 || text_length(flat) <= limit) return flat;
  return text_left(flat, limit - 1) + "…";
}

bool ViewReads::closed_state(std::string_view state) {
  return state == "locked" || state == "attempted" || state == "disabled";
}

std::string ViewReads::weather_text(const Value& snapshot) {
  return weather_text(snapshot, text(snapshot, "weather", "drought_heat"));
}

std::string ViewReads::weather_text(const Value& snapshot, const std::string& weather_key) {
  std::string words = text(section(snapshot, "weather_overview"), "current_text");
  // Unlike the plain readers, a present but empty `current_text` also gives way to the weather
  // module's words.
  return words.empty() ? IWeatherSystem::weather_text_for_weather(weather_key) : words;
}

}  // namespace tv
