/*
 * Instantiates KitWidget once for each base the header declares as extern template.
 */
#include "ui/components/kit/KitWidget.h"

namespace tv::ui {

template class KitWidget<gfx::Control>;
template class KitWidget<gfx::PanelContainer>;
template class KitWidget<gfx::Button>;
template class KitWidget<gfx::VBoxContainer>;

}  // namespace tv::ui
