// Fuzzes the whole road of a save file: the bytes are the slot's main file,
// read with recovery, judged and, when loadable, loaded into a hub and played
// one command. Anything but a clean answer (a crash, a sanitizer report, an
// escaped exception) is a finding.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "services/save/SaveRepository.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"

namespace {

constexpr const char* kSlotPath = "user://saves/unbound/slot_01/chapter1_save.json";

struct Setup {
  std::filesystem::path dir;
  std::unique_ptr<tv::GameDataCenter> hub;
  Setup() {
    dir = std::filesystem::temp_directory_path() / ("tolvash_fuzz_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "saves/unbound/slot_01");
    tv::files::set_user_root(dir.string());
    tv::files::set_res_root(TOLVASH_FUZZ_RES_DIR);
    tv::project_settings::set_headless(true);
    tv::log::set_sink([](tv::log::Level, const std::string&) {});
    hub = tv::GameDataCenter::new_chapter1();
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup& s = setup();
  std::filesystem::remove_all(s.dir / "saves/unbound/slot_01");
  std::filesystem::create_directories(s.dir / "saves/unbound/slot_01");
  {
    std::ofstream out(tv::files::globalize(kSlotPath), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const tv::Value read = tv::SaveRepository::read_save_file(kSlotPath);
  // The same bytes as a record straight from the parser, checksum or not.
  const auto parsed = tv::parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const tv::Value* record : {&read["save"], parsed && parsed->is_object() ? &*parsed : nullptr}) {
    if (record == nullptr || !record->is_object()) continue;
    const tv::Value loaded = tv::GameSaveCodec::load_save(*s.hub, *record);
    if (tv::get_bool(loaded, "success")) {
      s.hub->dispatch(tv::Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
      (void)tv::GameSaveCodec::to_save(*s.hub);
    }
  }
  return 0;
}
