/*
 * Forwards one player's play, stop and level to its output channel, with started_ as its own
 * record of a sound begun and not yet stopped or seen to end, which poll() checks against the
 * channel.
 */
#include "ui/audio/AudioPlayer.h"

namespace tv::ui {

AudioPlayer::AudioPlayer(std::string name, const std::string& bus, std::shared_ptr<AudioOutput> output)
    : Node(std::move(name)), output_(std::move(output)) {
  bus_ = output_ && output_->has_bus(bus) ? bus : "Master";
  if (output_) channel_ = output_->open_channel();
}

void AudioPlayer::set_volume_db(float db) {
  volume_db_ = db;
  if (started_ && output_) output_->set_volume_db(channel_, db, bus_);
}

void AudioPlayer::play() {
  if (!stream_ || !output_) return;
  output_->start(channel_, stream_, volume_db_, pitch_, loop_, bus_);
  started_ = true;
}

void AudioPlayer::stop() {
  if (output_ && started_) output_->stop(channel_);
  started_ = false;
}

bool AudioPlayer::is_playing() const { return started_ && output_ && output_->is_playing(channel_); }

void AudioPlayer::poll() {
  if (!started_ || !output_ || output_->is_playing(channel_)) return;
  // Cleared before the emit, so a handler that calls play() keeps its new started_.
  started_ = false;
  finished.emit();
}

}  // namespace tv::ui
