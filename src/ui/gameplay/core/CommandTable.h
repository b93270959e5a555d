#pragma once
// CommandTable: a module's commands, one row each. A row names the command
// type, its check (the refusal rows, in order), its effect builder and,
// optionally, what its preview shows beside "available". Everything the hub
// asks of a module about commands comes from the rows:
//  - handled(): the row types, in row order (the HANDLED table);
//  - preview(): "available" is exactly "the check passes";
//  - settle(): the check, then (only when it passes) the build.
// So a button the preview offers is never refused by the settle, unless the
// build itself turns on a roll (a craft that fails, a hunt that misses).
//
// A row's functions are const members of the module:
//   kit::Verdict check_x(const Value& state, const Value& command) const;
//   Value build_x(const Value& state, const Value& command, Value& rolls) const;
//   Value preview_x(const Value& state, const Value& command, const kit::Verdict& verdict) const;
// A null check always passes. The preview is "available" first, then the
// preview function's keys (its own "available" is ignored); refused, the
// refusal's "blocked", "title", "body" and "emphasis" stand over whatever the
// function gave (kit::row_preview), so a preview function says only what a
// screen shows beside the verdict (costs, the offer's own title when it
// passes), never a refusal of its own.
// A refused settle is kit::refused(refusal): no effects, a blocked result.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/core/ModuleKit.h"

namespace tv {

template <class M>
struct CommandRow {
  using Check = kit::Verdict (M::*)(const Value& state, const Value& command) const;
  using Build = Value (M::*)(const Value& state, const Value& command, Value& rolls) const;
  using Preview = Value (M::*)(const Value& state, const Value& command, const kit::Verdict& verdict) const;

  const char* type;
  Check check;      // null: always passes
  Build build;      // {"effects", "result"} of an accepted command
  Preview preview;  // null: the default preview above
};

template <class M>
class CommandTable {
 public:
  CommandTable(std::initializer_list<CommandRow<M>> rows) : _rows(rows) {
    _handled.reserve(_rows.size());
    for (const CommandRow<M>& row : _rows) _handled.emplace_back(row.type);
  }

  const std::vector<std::string>& handled() const { return _handled; }
  const std::vector<CommandRow<M>>& rows() const { return _rows; }

  const CommandRow<M>* row(std::string_view type) const {
    for (const CommandRow<M>& r : _rows) {
      if (type == r.type) return &r;
    }
    return nullptr;
  }

  /// The check of that type's row alone (nullopt for a type the table lacks).
  kit::Verdict check(const M& module, const Value& state, const Value& command) const {
    const CommandRow<M>* r = row(text_ref(command, "type"));
    if (r == nullptr || r->check == nullptr) return std::nullopt;
    return (module.*(r->check))(state, command);
  }

  Value preview(const M& module, const Value& state, const Value& command) const {
    const CommandRow<M>* r = row(text_ref(command, "type"));
    if (r == nullptr) return Value{{"available", false}, {"blocked", true}};
    const kit::Verdict verdict = r->check != nullptr ? (module.*(r->check))(state, command) : std::nullopt;
    Value shown = r->preview != nullptr ? (module.*(r->preview))(state, command, verdict) : Value::object();
    return kit::row_preview(verdict, std::move(shown));
  }

  Value settle(const M& module, const Value& state, const Value& command, Value& rolls) const {
    const CommandRow<M>* r = row(text_ref(command, "type"));
    if (r == nullptr) {
      return Value{{"effects", Value::object()}, {"result", Value{{"success", false}, {"blocked", true}}}};
    }
    if (r->check != nullptr) {
      if (const kit::Verdict verdict = (module.*(r->check))(state, command)) return kit::refused(*verdict);
    }
    return (module.*(r->build))(state, command, rolls);
  }

 private:
  std::vector<CommandRow<M>> _rows;
  std::vector<std::string> _handled;
};

}  // namespace tv
