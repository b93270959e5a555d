#pragma once
// route_reward_outcome: how a page hands a rewarded ad's outcome of its
// family to its three handlers: completed and failed get the reward command's
// result, closed gets nothing. An outcome of another family is not the page's
// and is dropped.

#include "engine/core/Value.h"
#include "ui/routing/RoutedScreen.h"

namespace tv::ui {

template <class Page>
void route_reward_outcome(Page* page, RewardFamily mine, RewardFamily family, RewardOutcome outcome,
                          const Value& result, void (Page::*completed)(const Value&),
                          void (Page::*failed)(const Value&), void (Page::*closed)()) {
  if (family != mine) return;
  switch (outcome) {
    case RewardOutcome::Completed:
      (page->*completed)(result);
      return;
    case RewardOutcome::Failed:
      (page->*failed)(result);
      return;
    case RewardOutcome::Closed:
      (page->*closed)();
      return;
  }
}

}  // namespace tv::ui
