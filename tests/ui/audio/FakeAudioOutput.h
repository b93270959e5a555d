#pragma once
// A recording audio output: every start is logged with its level, pitch,
// loop and bus; a test ends a sound by hand. Any path loads unless listed
// as undecodable.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ui/audio/AudioOutput.h"

namespace tv::ui::test {

class FakeAudioOutput : public AudioOutput {
 public:
  struct Start {
    int channel;
    std::string path;
    float volume_db, pitch;
    bool loop;
    std::string bus;
  };
  struct Channel {
    bool playing = false;
    std::string path;
    float volume_db = 0;
  };

  std::set<std::string> buses = {"SFX", "Ambient", "Music", "Voice"};
  std::set<std::string> undecodable;
  std::vector<Start> starts;
  std::map<int, Channel> channels;

  bool has_bus(std::string_view bus) const override { return buses.count(std::string(bus)) > 0; }
  AudioStreamRef load(const std::string& path) override {
    if (undecodable.count(path)) return nullptr;
    auto s = std::make_shared<AudioStream>();
    s->path = path;
    return s;
  }
  int open_channel() override { return next_++; }
  void start(int channel, const AudioStreamRef& stream, float volume_db, float pitch, bool loop,
             const std::string& bus) override {
    starts.push_back({channel, stream->path, volume_db, pitch, loop, bus});
    channels[channel] = {true, stream->path, volume_db};
  }
  void set_volume_db(int channel, float volume_db, const std::string&) override {
    channels[channel].volume_db = volume_db;
  }
  void stop(int channel) override { channels[channel].playing = false; }
  bool is_playing(int channel) const override {
    auto it = channels.find(channel);
    return it != channels.end() && it->second.playing;
  }
  /// Paths started so far, without the packaged prefix.
  std::vector<std::string> started_files() const {
    std::vector<std::string> out;
    for (const Start& s : starts) out.push_back(s.path.substr(s.path.rfind("/audio/") + 7));
    return out;
  }

 private:
  int next_ = 0;
};

}  // namespace tv::ui::test
