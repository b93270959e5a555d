#include "ui/gameplay/core/ModuleKit.h"

#include <algorithm>

namespace tv::kit {

std::string text_of(const Value& v) { return number_text(v); }

std::string text_of(const Value* v) { return v == nullptr ? std::string() : number_text(*v); }

std::string member_text(const Value& dict, std::string_view key) { return text_of(find(dict, key)); }

std::string member_text_or(const Value& dict, std::string_view key, const std::string& def) {
  std::string text = member_text(dict, key);
  return text.empty() ? def : text;
}

Value section_but(const Value& state, std::string_view section, std::string_view member) {
  const Value& whole = dict_ref(state, section);
  Value out = Value::object();
  if (!whole.is_object()) return out;
  reserve_members(out, whole.size());
  for (const auto& [key, value] : whole.items())
    if (key != member) add_member(out, key, value);
  return out;
}

bool section_but_holds(const Value& seen, const Value& state, std::string_view section,
                       std::string_view member) {
  const Value& whole = dict_ref(state, section);
  if (!whole.is_object() || !seen.is_object()) return !whole.is_object() && seen.empty();
  const auto& was = seen.get_ref<const Value::object_t&>();
  auto at = was.begin();
  for (const auto& [key, value] : whole.get_ref<const Value::object_t&>()) {
    if (key == member) continue;
    if (at == was.end() || at->first != key || !identical_values(at->second, value)) return false;
    ++at;
  }
  return at == was.end();
}

std::string id_text(const Value& v) {
  if (v.is_string()) return v.get_ref<const std::string&>();
  return is_number(v) ? number_text(v) : std::string();
}

std::string member_id(const Value& dict, std::string_view key) {
  const Value* v = find(dict, key);
  return v == nullptr ? std::string() : id_text(*v);
}

std::vector<std::string> id_list(const Value& v, bool unique) {
  std::vector<std::string> out;
  auto add = [&out, unique](const Value& entry) {
    std::string id = text_of(entry);
    if (id.empty()) return;
    if (unique && std::find(out.begin(), out.end(), id) != out.end()) return;
    out.push_back(std::move(id));
  };
  if (v.is_array()) {
    for (const Value& entry : v) add(entry);
  } else {
    add(v);
  }
  return out;
}

bool bad_count(const Value& command, std::string_view key, int64_t least, int64_t most) {
  const Value* v = find(command, key);
  if (v == nullptr) return false;
  if (!is_whole(*v)) return true;
  const int64_t n = as_int(*v);
  return n < least || n > most;
}

bool list_has_text(const Value& list, std::string_view text) {
  if (!list.is_array()) return false;
  // Strings are compared in place: the lists read on every command are lists of ids.
  return std::any_of(list.begin(), list.end(), [text](const Value& entry) {
    return entry.is_string() ? entry.get_ref<const std::string&>() == text : text_of(entry) == text;
  });
}

Value words(std::initializer_list<std::string_view> list) {
  Value out = Value::array();
  for (std::string_view w : list) out.push_back(std::string(w));
  return out;
}

Value words(const std::vector<std::string>& list) {
  Value out = Value::array();
  for (const std::string& w : list) out.push_back(w);
  return out;
}

Refusal refusal(std::string title, std::string body) {
  return Refusal{std::move(title), std::move(body), Value::array()};
}

Refusal refusal(std::string title, std::string body, Value emphasis) {
  return Refusal{std::move(title), std::move(body),
                 emphasis.is_array() ? std::move(emphasis) : Value::array()};
}

Refusal quiet_refusal(std::string title, std::string body) {
  Refusal r{std::move(title), std::move(body), Value::array()};
  r.quiet = true;
  return r;
}

Refusal with_extra(Refusal r, Value extra) {
  if (extra.is_object()) r.extra = std::move(extra);
  return r;
}

Refusal with_leading(Refusal r, Value leading) {
  if (leading.is_object()) r.leading = std::move(leading);
  return r;
}

Refusal with_preview_words(Refusal r, std::string title, std::string body, Value emphasis) {
  r.preview = PreviewWords{std::move(title), std::move(body), std::move(emphasis)};
  return r;
}

namespace {

Value emphasis_of(const Refusal& r) {
  if (r.emphasis.is_array() && (r.quiet || !r.emphasis.empty())) return r.emphasis;
  return r.quiet ? Value::array() : Value::array({r.title});
}

}  // namespace

Value blocked_result(const Refusal& r) {
  Value out = Value::object();
  auto add_all = [&out](const Value& members) {
    if (!members.is_object()) return;
    for (const auto& [key, value] : members.items()) {
      if (!has(out, key)) out[key] = value;
    }
  };
  reserve_members(
      out, 5 + (r.leading.is_object() ? r.leading.size() : 0) + (r.extra.is_object() ? r.extra.size() : 0));
  add_all(r.leading);
  // The words stand as the refusal says them, whatever a leading member claimed.
  out["success"] = false;
  out["blocked"] = true;
  if (!r.bare) {
    out["title"] = r.title;
    out["body"] = r.body;
    out["emphasis"] = emphasis_of(r);
  }
  add_all(r.extra);
  return out;
}

Refusal bare_refusal(Value extra) {
  Refusal r;
  r.quiet = true;
  r.bare = true;
  r.extra = std::move(extra);
  return r;
}

Value refused_preview(const Refusal& r) {
  Value out = Value::object();
  reserve_members(out, 4);
  out["blocked"] = true;
  if (r.preview) {
    out["title"] = r.preview->title;
    out["body"] = r.preview->body;
    if (r.preview->emphasis.is_array()) out["emphasis"] = r.preview->emphasis;
    return out;
  }
  out["title"] = r.title;
  out["body"] = r.body;
  out["emphasis"] = emphasis_of(r);
  return out;
}

Value row_preview(const Verdict& verdict, Value shown) {
  const bool has_shown = shown.is_object();
  Value out = Value::object();
  reserve_members(out, (has_shown ? shown.size() : 0) + 5);
  add_member(out, "available", !verdict.has_value());
  if (!verdict) {
    if (has_shown) {
      for (auto& [key, value] : shown.items()) {
        if (key != "available") add_member(out, key, std::move(value));
      }
    }
    return out;
  }
  // The refusal's words take the places the preview function gave them, so the
  // record keeps its order; the ones it did not give follow. A preview that
  // named no emphasis gets none, unless it shows nothing of its own.
  const Refusal& r = *verdict;
  const bool own = has_shown && !shown.empty();
  // The preview's own words where its rules give it some, else the settle's.
  const PreviewWords* said = r.preview ? &*r.preview : nullptr;
  const bool bare = r.bare && said == nullptr;
  const std::string& title_text = said != nullptr ? said->title : r.title;
  const std::string& body_text = said != nullptr ? said->body : r.body;
  auto emphasis_shown = [&]() { return said != nullptr ? said->emphasis : emphasis_of(r); };
  // Own words name an emphasis only where they carry one.
  const bool has_emphasis = said == nullptr || said->emphasis.is_array();
  bool blocked = false, title = false, body = false, emphasis = false;
  if (own) {
    for (auto& [key, value] : shown.items()) {
      if (key == "available") continue;
      if (key == "blocked") {
        add_member(out, key, true);
        blocked = true;
      } else if (key == "title" || key == "body" || key == "emphasis") {
        // A wordless refusal says none of them.
        if (bare) continue;
        if (key == "title") {
          add_member(out, key, title_text);
          title = true;
        } else if (key == "body") {
          add_member(out, key, body_text);
          body = true;
        } else if (has_emphasis) {
          add_member(out, key, emphasis_shown());
          emphasis = true;
        }
      } else {
        add_member(out, key, std::move(value));
      }
    }
  }
  if (!blocked) add_member(out, "blocked", true);
  if (bare) return out;
  if (!title) add_member(out, "title", title_text);
  if (!body) add_member(out, "body", body_text);
  if (!emphasis && has_emphasis && (!own || said != nullptr)) add_member(out, "emphasis", emphasis_shown());
  return out;
}

Value unavailable_result(const Refusal& r) {
  Value blocked = blocked_result(r);
  Value out = Value::object();
  reserve_members(out, 6);
  out["success"] = false;
  out["blocked"] = true;
  out["available"] = false;
  out["title"] = std::move(blocked["title"]);
  out["body"] = std::move(blocked["body"]);
  out["emphasis"] = std::move(blocked["emphasis"]);
  return out;
}

Value refused(const Refusal& r) { return accepted(Value::object(), blocked_result(r)); }

Value success_result(const std::string& title, const std::string& body, Value emphasis) {
  Value out = Value::object();
  reserve_members(out, 4);
  out["success"] = true;
  out["title"] = title;
  out["body"] = body;
  out["emphasis"] = emphasis.is_array() ? std::move(emphasis) : Value::array();
  return out;
}

Value accepted(Value effects, Value result) {
  Value out = Value::object();
  reserve_members(out, 2);
  out["effects"] = effects.is_object() ? std::move(effects) : Value::object();
  out["result"] = std::move(result);
  return out;
}

Value accepted_with_narration(Value effects, Value result) {
  if (!effects.is_object()) effects = Value::object();
  Value narration = Value::object();
  reserve_members(narration, 4);
  narration["success"] = get_value(result, "success", true);
  narration["title"] = get_value(result, "title", "");
  narration["body"] = get_value(result, "body", "");
  narration["emphasis"] = get_value(result, "emphasis", Value::array());
  effects["narration"] = std::move(narration);
  return accepted(std::move(effects), std::move(result));
}

void assign_over(Value& into, const Value& from) {
  if (into.type() == from.type()) {
    if (from.is_object()) {
      auto& to = into.get_ref<Value::object_t&>();
      const auto& source = from.get_ref<const Value::object_t&>();
      if (to.size() == source.size() &&
          std::equal(to.begin(), to.end(), source.begin(),
                     [](const auto& a, const auto& b) { return a.first == b.first; })) {
        auto member = source.begin();
        for (auto& [key, value] : to) assign_over(value, (member++)->second);
        return;
      }
    } else if (from.is_array()) {
      auto& to = into.get_ref<Value::array_t&>();
      const auto& source = from.get_ref<const Value::array_t&>();
      if (to.size() > source.size())
        to.erase(to.begin() + static_cast<std::ptrdiff_t>(source.size()), to.end());
      for (size_t i = 0; i < to.size(); ++i) assign_over(to[i], source[i]);
      for (size_t i = to.size(); i < source.size(); ++i) to.push_back(source[i]);
      return;
    } else if (from.is_string()) {
      into.get_ref<std::string&>() = from.get_ref<const std::string&>();
      return;
    }
    // A figure, a flag or a null is set where it lies: the assignment below
    // would copy it into a temporary, swap and destroy.
    switch (from.type()) {
      case Value::value_t::null:
        return;
      case Value::value_t::boolean:
        into.get_ref<Value::boolean_t&>() = from.get_ref<const Value::boolean_t&>();
        return;
      case Value::value_t::number_integer:
        into.get_ref<Value::number_integer_t&>() = from.get_ref<const Value::number_integer_t&>();
        return;
      case Value::value_t::number_unsigned:
        into.get_ref<Value::number_unsigned_t&>() = from.get_ref<const Value::number_unsigned_t&>();
        return;
      case Value::value_t::number_float:
        into.get_ref<Value::number_float_t&>() = from.get_ref<const Value::number_float_t&>();
        return;
      default:
        break;
    }
  }
  into = from;
}

}  // namespace tv::kit
