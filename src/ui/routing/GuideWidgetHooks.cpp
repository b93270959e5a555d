/*
 * Fills in the static hooks of the action list, the farm tool bar and the guide director with
 * lambdas, so that none of them has to include the others.
 */
#include "ui/routing/GuideWidgetHooks.h"

#include <string>

#include "ui/components/buttons/ActionChoiceList.h"
#include "ui/components/farm/FarmPlotButton.h"
#include "ui/components/farm/FarmPlotVisual.h"
#include "ui/components/farm/FarmToolBar.h"
#include "ui/guide/GuideDirector.h"
#include "ui/guide_targets/GuideTargetRegistry.h"

namespace tv::ui {

void install_guide_widget_hooks() {
  GuideTargetRegistry& registry = GuideTargetRegistry::widgets();
  // The lambdas hold the registry by reference and stay installed after this function returns, so
  // the registry must outlive them.
  auto add = [&registry](const std::string& id, Node* node) { registry.register_target(id, node); };
  auto remove = [&registry](const std::string& id) { registry.unregister_target(id); };
  ActionChoiceList::set_guide_target_hooks({add, remove});
  FarmToolBar::set_guide_hooks({add, remove, [&registry](const std::string& id, const Node* node) {
                                  registry.unregister_target(id, node);
                                }});
  // A plot widget has no pressed signal; its tap is plot_clicked.
  GuideDirector::set_tap_hook([](Node* target, const Trackable* owner, std::function<void()> on_tap) {
    // Returns true once on_tap is connected and false for a target that is no plot. The connection
    // belongs to owner, and the plot's int argument is dropped.
    if (auto* plot = dynamic_cast<FarmPlotButton*>(target)) {
      plot->plot_clicked.connect(owner, [on_tap](int) { on_tap(); });
      return true;
    }
    if (auto* visual = dynamic_cast<FarmPlotVisual*>(target)) {
      visual->plot_clicked.connect(owner, [on_tap](int) { on_tap(); });
      return true;
    }
    return false;
  });
}

}  // namespace tv::ui
