// The drawn icons on a page: a packaged picture still takes the drawing's
// place in every widget that shows one, the drawing is painted once for each
// size it is shown at, and a frame that changes nothing paints and uploads
// nothing.
#include "ui/components/kit/StandInIcons.h"

#include <gtest/gtest.h>

#include "engine/gfx/App.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/PackagedPictures.h"
#include "ui/components/common/ItemIconBox.h"
#include "ui/components/kit/StandInPicture.h"
#include "ui/components/workshop/WorkshopIcon.h"
#include "ui/components/world_hub/HubIcon.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui::test {
namespace {

// Two tests mount widgets in a harness column. The first switches each widget between a registered
// path (or texture) and a missing one and asks it what it shows. The second counts paintings
// through StandInPicture::painted_count(), which earlier tests may already have raised, so it
// compares against a starting value. Painting happens on drawing, not on stepping frames, so a
// screenshot comes before each count is checked.
constexpr const char* SHIPPED = "assets/images/test/jar.png";
// Never registered with PackagedPictures, so it forces the fallback. The file name matters too:
// HubIcon is given no item key below and has only this path to choose its drawing by.
constexpr const char* MISSING = "assets/images/transparent/06_storage/cart.png";

TEST(StandInIconTest, APackagedPictureTakesTheDrawingsPlaceInEveryWidget) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  PackagedPictures pictures;
  pictures.add(SHIPPED, 32, 32);
  auto* column = h.mount(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_full_rect();

  auto* icon = column->add_child(std::make_unique<StandInIcon>("item/clean_water"));
  icon->set_custom_minimum_size({0, 96});
  icon->set_image_path(SHIPPED);
  EXPECT_TRUE(icon->shows_image());
  // The same widget is reused, so a picture left over from the previous path would fail the next
  // check.
  icon->set_image_path(MISSING);
  EXPECT_FALSE(icon->shows_image());
  EXPECT_TRUE(icon->shows_something()) << "the drawing without the picture";

  auto* box = column->add_child(std::make_unique<ItemIconBox>(gfx::Vec2{96, 96}, ItemIconLook{}));
  box->set_stand_in("item/clean_water");
  box->show_item(UIStyle::load_texture(SHIPPED), "水");
  EXPECT_TRUE(box->shows_picture());
  EXPECT_FALSE(box->shows_drawing());
  box->show_item(nullptr, "水");
  EXPECT_FALSE(box->shows_picture());
  EXPECT_TRUE(box->shows_drawing());

  auto* hub = column->add_child(std::make_unique<HubIcon>("Hub", "车"));
  hub->set_custom_minimum_size({96, 96});
  EXPECT_TRUE(hub->set_picture(SHIPPED, "车"));
  EXPECT_FALSE(hub->shows_drawing());
  // The return value tells whether the path gave a picture: true for SHIPPED, false here, where
  // the drawing steps in.
  EXPECT_FALSE(hub->set_picture(MISSING, "车"));
  EXPECT_TRUE(hub->shows_drawing()) << "the handcart the path names";

  auto* workshop = column->add_child(std::make_unique<WorkshopIcon>("Workshop"));
  workshop->set_custom_minimum_size({96, 96});
  workshop->set_icon(SHIPPED, "净水", "item/clean_water");
  EXPECT_TRUE(workshop->shows_picture());
  EXPECT_FALSE(workshop->shows_drawing());
  workshop->set_icon(MISSING, "净水", "item/clean_water");
  EXPECT_TRUE(workshop->shows_drawing());
  h.frames(2);
  h.screenshot("standin_icon_widgets");
}

TEST(StandInIconTest, AnIconIsPaintedOncePerSizeAndAQuietFrameUploadsNothing) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* column = h.mount(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_full_rect();
  // A fresh pair of keys, so nothing an earlier test painted is in the cache.
  const std::vector<std::string> keys = {"item/a_parcel_only_this_test_draws",
                                         "portrait/a_face_only_this_test_draws"};
  // Three copies of two keys make six icons at one size, so two paintings are expected, not six.
  for (int copy = 0; copy < 3; ++copy)
    for (const std::string& key : keys) {
      auto* icon = column->add_child(std::make_unique<StandInIcon>(key));
      icon->set_custom_minimum_size({128, 128});
      icon->set_h_size_flags(gfx::SIZE_SHRINK_BEGIN);
    }
  const int before = StandInPicture::painted_count();
  h.frames(2);
  h.screenshot("standin_icons_once_1");
  EXPECT_EQ(StandInPicture::painted_count(), before + 2) << "three icons alike share one painting";
  h.frames(10);
  h.screenshot("standin_icons_once_2");
  EXPECT_EQ(StandInPicture::painted_count(), before + 2) << "later frames paint nothing";
  EXPECT_EQ(h.app().renderer().texture_uploads_last_frame(), 0) << "and upload nothing";
  // Child 0 is the first copy of the item key. Only it grows; the other copies stay at 128, so the
  // total goes from before + 2 to before + 3.
  auto* bigger = dynamic_cast<gfx::Control*>(column->get_child(0));
  bigger->set_custom_minimum_size({200, 200});
  h.frames(2);
  h.screenshot("standin_icons_once_3");
  EXPECT_EQ(StandInPicture::painted_count(), before + 3) << "a new size is painted once more";
}

}  // namespace
}  // namespace tv::ui::test
