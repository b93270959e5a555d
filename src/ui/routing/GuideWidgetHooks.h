#pragma once
// GuideWidgetHooks: points the kit widgets (action lists, the farm tool bar
// and plots) at the guide's process-wide target registry, so that they enter
// their targets from then on, and tells the guide how a plot is tapped. The app shell installs them: it knows
// both the widgets and the guide, which know nothing of each other.

namespace tv::ui {

void install_guide_widget_hooks();

}  // namespace tv::ui
