#pragma once
// ContractCard: one grain contract as a card: its kind, a description, the
// profit line, and a close button that hands the contract back to its holder.
// It keeps a copy of the data it was given, reads no game state and sends
// no command; the holder listens to `contract_closed`.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class Button;
class Label;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class ContractCard : public gfx::PanelContainer {
 public:
  static constexpr const char* BACKGROUND = "assets/images/transparent/05_market/036_base_panel_large.png";
  static constexpr const char* SEAL = "assets/images/transparent/04_prestige/059_seal_right_large.png";
  static constexpr const char* DEFAULT_DESCRIPTION = "契额：一张小麦底单 | 开仓价压在旧账里";

  ContractCard();
  ~ContractCard() override;

  void setup(const Value& data);
  const Value& data() const { return data_; }

  /// "官仓小麦 · 多头契" and the like.
  static std::string title_for(const Value& data);
  /// The profit text, else the gain or loss line by the sign of `profit`.
  static std::string profit_line(const Value& data);

  /// Emitted with the kept copy at every press of the close button.
  Signal<const Value&> contract_closed;

 private:
  Value data_ = Value::object();
  gfx::Label* title_ = nullptr;
  gfx::Label* description_ = nullptr;
  gfx::Label* profit_ = nullptr;
  gfx::TextureRect* seal_ = nullptr;
  gfx::Button* close_ = nullptr;
};

}  // namespace tv::ui
