#pragma once
// TableModule: the module protocol's command half answered from the module's
// CommandTable, so no module writes handled(), can_handle, preview or settle
// by hand. M (the module class) offers
//   static const CommandTable<M>& command_table();
// and derives from TableModule<M> (or TableModule<M, IMSystem> when it also
// offers an interface of its own). preview_each stays open to a module that
// answers a batch faster, as long as it answers exactly as preview.

#include <string>
#include <vector>

#include "ui/gameplay/core/CommandTable.h"
#include "ui/gameplay/core/GameModule.h"

namespace tv {

template <class M, class Base = GameModule>
class TableModule : public Base {
 public:
  const std::vector<std::string>& handled() const final { return M::command_table().handled(); }
  bool can_handle(const std::string& type) const final { return M::command_table().row(type) != nullptr; }
  Value preview(const Value& state, const Value& command) const final {
    return M::command_table().preview(self(), state, command);
  }
  Value settle(const Value& state, const Value& command, Value& rolls) const final {
    return M::command_table().settle(self(), state, command, rolls);
  }

 private:
  const M& self() const { return static_cast<const M&>(*this); }
};

}  // namespace tv
