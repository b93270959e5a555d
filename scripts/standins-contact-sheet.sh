#!/usr/bin/env bash
# Makes docs/standins_contact_sheet.png: the pages whose pictures the game draws
# itself, as a build from before showed them and as this build shows them, side
# by side, then what only a test reaches (the yard, the family's busts, the
# gallery's page of icons).
# Usage: scripts/standins-contact-sheet.sh BEFORE_TOLVASH [BUILD_DIR] [OUT.png]
#   BEFORE_TOLVASH  the tolvash binary of the build to compare with
#   BUILD_DIR       this build (default build/release, built with its tests)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
before=${1:?usage: scripts/standins-contact-sheet.sh BEFORE_TOLVASH [BUILD_DIR] [OUT.png]}
build=${2:-$root/build/release}
out=${3:-$root/docs/standins_contact_sheet.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

routes=(world_hub inventory workshop tech_tree pawn_shop role_book squad_formation tea_house household_ledger farm_field
  venture_detail quest_journal
  defense_event)
cells=()
for route in "${routes[@]}"; do
  for which in before after; do
    bin=$before
    [[ $which == after ]] && bin=$build/bin/tolvash
    "$bin" --offscreen --res "$root/res" --user-data "$work/user_${which}_$route" --route "$route" \
      --frames 30 --screenshot "$work/${which}_$route.png" >/dev/null 2>&1
    name=${route/squad_formation/formation}
    name=${name/household_ledger/ledger}
    name=${name/defense_event/defence}
    cells+=("$name: $which=$work/${which}_$route.png")
  done
done

# The yard, the family popup and the gallery's icons are reached by their tests, which write them.
"$build/tests/game_ui_tests" --gtest_filter='Pages/StandInPageTest.ShowsWhatItsPictureStandsFor/world_hub_home_outer:WorldHubScreenTest.TheHomesThingsAndPeopleAreDrawnAsThemselves:Pages/KitGalleryPageTest.ShowsItsWidgetsInsideTheScreen/icons_1080' \
  >/dev/null 2>&1
shots=$build/screens
cells+=("the yard: after=$shots/standin_world_hub_home_outer.png")
cells+=("the family: after=$shots/hub_family_busts.png")
cells+=("gallery icons: after=$shots/gallery_icons_1080.png")

"$build/bin/tolvash-contact-sheet" "$out" 6 "${cells[@]}"
