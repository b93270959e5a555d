// MilestoneDetector: loading the definitions; the path walk and the comparison;
// the achieved set.

#include "ui/gameplay/milestone/MilestoneDetector.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"

namespace tv {

using kit::text_of;

namespace {

constexpr const char* MISSING_DEFINITIONS = "MilestoneDetector: missing definitions at ";

/// The leading number of a text ("12 户" -> 12); 0 without one.
double leading_number(const std::string& text) {
  // strtod stops at the first character that can't continue the number, so "12 户" gives 12 and
  // leaves `end` just past the digits; `end == begin` means no number was read.
  const std::string t = trim(text);
  const char* begin = t.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  if (end == begin) return 0.0;
  // strtod also reads "inf", "nan" and hex; a milestone number is plain decimal.
  const char first = t.empty() ? '\0' : t[0];
  const bool plain = (first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.';
  // Only the part strtod consumed is searched for letters: "0x10" is refused because its x lies
  // inside the number, while "12 n" still gives 12.
  if (!plain || t.find_first_of("xXnN") < static_cast<size_t>(end - begin)) return 0.0;
  return v;
}

// Puts both sides of an ordering comparison on one scale. Null, arrays, objects and text without a
// leading number count as 0, true as 1.
double numeric(const Value& v) {
  if (v.is_null()) return 0.0;
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  if (is_number(v)) return as_float(v);
  if (v.is_string()) return leading_number(v.get<std::string>());
  return 0.0;
}

}  // namespace

// On each early return the definitions stay empty, so check_milestones finds nothing and
// load_achieved drops every id.
MilestoneDetector::MilestoneDetector() {
  if (!files::exists(DEFINITIONS_FILE)) {
    log::warning(std::string(MISSING_DEFINITIONS) + DEFINITIONS_FILE);
    return;
  }
  const auto text = files::read_text(DEFINITIONS_FILE);
  if (!text) {
    log::error(std::string("MilestoneDetector: cannot read ") + DEFINITIONS_FILE);
    return;
  }
  const auto parsed = parse_json(*text);
  if (!parsed || !parsed->is_object()) {
    // The game plays on without milestones, but a broken file must not pass silently.
    log::error(std::string("MilestoneDetector: invalid JSON ") + DEFINITIONS_FILE);
    return;
  }
  _read(*parsed);
}

MilestoneDetector::MilestoneDetector(const Value& definitions) { _read(definitions); }

void MilestoneDetector::_read(const Value& definitions) {
  for (const Value& d : array_ref(definitions, "milestones")) {
    if (!d.is_object()) continue;
    _definitions.push_back(d);
    const std::string id = kit::member_text(d, "id");
    // An entry without an id stays in `_definitions`, but check_milestones skips it.
    if (!id.empty()) _defined.insert(id);
  }
}

// Follows a dotted path through nested objects only; arrays are not indexed. A missing step reads
// as 0, so an absent key meets "gte" with threshold 0.
Value MilestoneDetector::value_at(const Value& state, const std::string& path) {
  const Value* current = &state;
  for (const std::string& key : split(path, ".")) {
    const Value* next = current->is_object() ? find(*current, key) : nullptr;
    if (next == nullptr) return 0;
    current = next;
  }
  return *current;
}

bool MilestoneDetector::compare(const Value& value, const std::string& op_in, const Value& threshold) {
  const std::string op = op_in.empty() ? "gte" : op_in;
  // Equality works on text, so it also suits values that are not numbers; the ordering operators
  // below go through numeric().
  if (op == "eq") return text_of(value) == text_of(threshold);
  if (op == "neq") return text_of(value) != text_of(threshold);
  const double a = numeric(value);
  const double b = numeric(threshold);
  if (op == "gte") return a >= b;
  if (op == "gt") return a > b;
  if (op == "lte") return a <= b;
  if (op == "lt") return a < b;
  // An unknown operator is never met, so its milestone stays unreached.
  return false;
}

bool MilestoneDetector::is_achieved(const std::string& id) const { return _achieved_set.count(id) > 0; }

Value MilestoneDetector::check_milestones(const Value& state) {
  Value reached = Value::array();
  for (const Value& definition : _definitions) {
    const std::string id = kit::member_text(definition, "id");
    const std::string path = kit::member_text(definition, "watch_key");
    // Checked per definition, so when two share an id, the second is skipped even within the same
    // pass once the first is reached.
    if (id.empty() || path.empty() || is_achieved(id)) continue;
    const Value* op = find(definition, "operator");
    const std::string op_text = op != nullptr ? text_of(*op) : "gte";
    if (!compare(value_at(state, path), op_text, get_value(definition, "threshold", 0))) continue;
    // Recorded before the signal goes out, so a listener asking is_achieved already gets true.
    _achieved.push_back(id);
    _achieved_set.insert(id);
    reached.push_back(definition);
    milestone_triggered.emit(definition);
  }
  return reached;
}

void MilestoneDetector::load_achieved(const Value& ids) {
  // The old set is dropped before the input is checked: anything but an array leaves no milestone
  // achieved. Loading emits no signal.
  _achieved.clear();
  _achieved_set.clear();
  if (!ids.is_array()) return;
  for (const Value& id : ids) {
    const std::string text = text_of(id);
    // A milestone no definition names can never be reached again: dropped.
    if (!_defined.count(text) || !_achieved_set.insert(text).second) continue;
    _achieved.push_back(text);
  }
}

Value MilestoneDetector::get_achieved_ids() const {
  Value out = Value::array();
  // Read from the list, which keeps the order; the set serves only lookups.
  for (const auto& id : _achieved) out.push_back(id);
  return out;
}

}  // namespace tv
