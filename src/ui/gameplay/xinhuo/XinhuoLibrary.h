#pragma once
// XinhuoLibrary: the fireseed library's content — paid items and free seed
// sources by id, the starter items, the exchange counter and the pool of rare
// materials — with the readers every library rule shares, the day's rare
// stock and the library's views of the read model.
//
// Invariants:
//  - Holds content only, never game state; every reader takes the normalised
//    `xinhuo` record (and the day) it answers for.
//  - The day's rare stock is a pure function of the absolute day: our own
//    seeded generator, seeded by the stable hash of the day's text, draws
//    without replacement. A reload, or any number of calls, gives the same stock.
//  - Entries that are not dictionaries or have no id are skipped; a later
//    entry with the same id replaces the earlier one.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Value.h"

namespace tv {

class XinhuoLibrary {
 public:
  static constexpr int64_t DEFAULT_DAILY_SLOTS = 3;
  static constexpr const char* KNOWLEDGE_ICON =
      "assets/images/transparent/23_assetV2/icon_village_affairs_scroll.png";

  /// `data`: xinhuo_library_chapter1.json (with its profile overlay).
  explicit XinhuoLibrary(const Value& data);

  /// The paid item or free source of a library id (nullptr when unknown).
  const Value* paid_item(const std::string& id) const;
  const Value* free_source(const std::string& id) const;
  const Value& starter_items() const { return _starters; }

  /// The exchange records with their defaults filled in.
  const Value& silver_exchange() const { return _silver; }
  const Value& knowledge_exchange() const { return _knowledge; }

  /// Today's rare stock: copies of pool entries in draw order (empty without slots or pool).
  Value rare_stock(int64_t day) const;
  /// The first stocked entry of that item id, or nullptr.
  static const Value* stocked(const Value& stock, const std::string& item_id);

  // --- Entry readers (defaults of the content) ------------------------------------
  static std::string item_id_of(const Value& entry);
  static int64_t quantity_of(const Value& entry);
  static int64_t cost_of(const Value& entry);
  static int64_t points_cost_of(const Value& entry);
  static int64_t batch_of(const Value& entry);
  static bool permanent(const Value& entry);
  static int64_t max_purchases(const Value& entry);

  // --- Readers of the record ----------------------------------------------------------
  /// A permanent item already redeemed, or a limited consumable bought out.
  static bool permanent_owned(const Value& entry, const Value& record);
  static bool consumable_spent(const Value& entry, const Value& record);
  /// Bought on `day` (a purchase list of another day counts as empty).
  static bool bought_today(const Value& record, const std::string& item_id, int64_t day);
  /// An open paid item, not owned or spent, that costs more than the points held.
  bool has_stuck_item(const Value& record) const;

  /// "%d 两银子" for whole taels, else "%d 文".
  static std::string silver_text(int64_t wen);

  /// The views: {"starter_items", "free_sources", "paid_items", "rare_materials"}.
  Value views(const Value& record, int64_t day) const;
  /// Makes the kept part of the views now (the hub does so when it is built,
  /// so the first record after a load does not); views() makes it otherwise.
  void make_content_tables() const { kept(); }

 private:
  /// `kept`: the entry's view as the library alone decides it.
  static Value paid_view(const Value& entry, const Value& record, const Value& kept);
  static Value free_view(const Value& entry, const Value& record, const Value& kept);
  Value starter_view(const Value& entry, const Value& record) const;
  Value rare_view(const Value& record, int64_t day) const;
  /// The paid and free views as far as the library alone decides them, made
  /// on first use and kept for the library's life (no game state goes in).
  struct Kept;
  const Kept& kept() const;

  Value _paid = Value::object();     // library id -> entry, in file order
  Value _free = Value::object();     // source id -> entry, in file order
  Value _starters = Value::array();  // entries
  Value _pool = Value::array();      // rare material entries
  int64_t _daily_slots = DEFAULT_DAILY_SLOTS;
  Value _silver = Value::object();
  Value _knowledge = Value::object();
  std::shared_ptr<Kept> _kept;
};

}  // namespace tv
