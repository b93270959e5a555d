#include "ui/gameplay/farm/FarmCatalog.h"

#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/ModuleKit.h"

namespace tv {

using kit::member_text;

namespace {

const Value EMPTY_OBJECT = Value::object();
const std::string NO_PROFESSION;

}  // namespace

FarmCatalog::FarmCatalog(const Value& tech_effect_configs, Value crop_data, const Value& balance_data,
                         const Value& squad_config, const Value& roster_config, const Value& item_catalog)
    : _tech_effect_configs(tech_effect_configs.is_object() ? tech_effect_configs : Value::object()),
      _balance(balance_data.is_object() ? balance_data : Value::object()) {
  if (Value* crops = find(crop_data, "crops"); crops != nullptr && crops->is_array()) {
    for (Value& entry : *crops) {
      const std::string id = entry.is_object() ? member_text(entry, "id") : "";
      if (id.empty()) continue;
      if (_crops.find(id) == _crops.end()) _crop_order.push_back(id);
      _crops[id] = std::move(entry);
    }
  }
  for (const Value& member : array_ref(squad_config, "members")) {
    const std::string id = member.is_object() ? member_text(member, "id") : "";
    if (!id.empty()) _squad_professions[id] = get_string(member, "profession");
  }
  for (const Value& member : array_ref(roster_config, "members")) {
    const std::string id = member.is_object() ? member_text(member, "id") : "";
    if (!id.empty()) _roster_members[id] = member;
  }
  _items = FoodEconomyResolver::build_item_table(item_catalog.is_object() ? item_catalog : Value::object());
  if (!_items.is_object()) _items = Value::object();
  _field_kit = get_dict(dict_ref(_balance, "workshop_output_effects"), "field_kit");
}

const Value* FarmCatalog::crop(const std::string& crop_id) const {
  auto it = _crops.find(crop_id);
  return it == _crops.end() ? nullptr : &it->second;
}

const Value& FarmCatalog::crop_or_empty(const std::string& crop_id) const {
  const Value* c = crop(crop_id);
  return c != nullptr ? *c : EMPTY_OBJECT;
}

const Value* FarmCatalog::member(const std::string& member_id) const {
  auto it = _roster_members.find(member_id);
  return it == _roster_members.end() ? nullptr : &it->second;
}

std::string FarmCatalog::member_name(const std::string& member_id) const {
  if (member_id.empty()) return "";
  const Value* m = member(member_id);
  return m == nullptr ? member_id : kit::member_text_or(*m, "name", member_id);
}

Value FarmCatalog::member_farm_effects(const std::string& member_id) const {
  const Value* m = member(member_id);
  if (m == nullptr) return Value::object();
  return get_dict(dict_ref(*m, "job_effects"), "farm");
}

const std::string& FarmCatalog::profession(const std::string& member_id) const {
  auto it = _squad_professions.find(member_id);
  return it == _squad_professions.end() ? NO_PROFESSION : it->second;
}

}  // namespace tv
