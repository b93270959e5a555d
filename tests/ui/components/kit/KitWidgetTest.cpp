// The widget base: a view given before the widget is ready waits for it and
// is applied once, after the widget has built itself; a later early view
// replaces an earlier one; once ready every view shows at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/Label.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

class NameCard : public KitWidget<gfx::PanelContainer> {
 public:
  NameCard() : KitWidget("NameCard") {}
  std::vector<std::string> shown;
  gfx::Label* name_label = nullptr;

 protected:
  void _on_ready() override { name_label = make_child<gfx::Label>("", "NameLabel"); }
  void apply_view(const Value& view) override {
    // Applying before the label exists would crash: the base must build first.
    name_label->set_text(get_string(view, "name", "无名"));
    shown.push_back(name_label->text());
  }
};

TEST(KitWidgetTest, AnEarlyViewWaitsForReadyAndTheLatestOneIsAppliedOnce) {
  test::ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto card = std::make_unique<NameCard>();
  NameCard* c = card.get();
  c->setup(Value{{"name", "刘叔"}});
  c->setup(Value{{"name", "沃兹"}});
  EXPECT_TRUE(c->has_early_view());
  EXPECT_TRUE(c->shown.empty());
  h.mount(std::move(card));
  h.frames(1);
  EXPECT_FALSE(c->has_early_view());
  EXPECT_EQ(c->shown, (std::vector<std::string>{"沃兹"}));

  c->setup(Value::array());  // not a dictionary: the defaults show
  c->setup(Value{{"name", "阿祖"}});
  h.frames(1);
  EXPECT_EQ(c->shown, (std::vector<std::string>{"沃兹", "无名", "阿祖"}));
}

// A card that shows its defaults when nobody set it up before it was ready.
class DefaultedCard : public NameCard {
 protected:
  bool shows_defaults_at_ready() const override { return true; }
};

TEST(KitWidgetTest, AWidgetReadyWithoutAnyViewShowsItsDefaultsOnlyWhenItSaysSo) {
  test::ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  NameCard* plain = h.mount(std::make_unique<NameCard>());
  DefaultedCard* defaulted = h.mount(std::make_unique<DefaultedCard>());
  auto early = std::make_unique<DefaultedCard>();
  DefaultedCard* set_up = early.get();
  set_up->setup(Value{{"name", "刘叔"}});
  h.mount(std::move(early));
  h.frames(1);
  ASSERT_NE(plain->name_label, nullptr);
  EXPECT_TRUE(plain->shown.empty());
  EXPECT_EQ(defaulted->shown, (std::vector<std::string>{"无名"}));
  EXPECT_EQ(set_up->shown, (std::vector<std::string>{"刘叔"}));  // the early view, not the defaults first
}

}  // namespace
}  // namespace tv::ui
