#pragma once
// The game's sounds, synthesized in code: a button click, the bus horn,
// level success and failure jingles, the checkpoint ding, two seamless
// music loops and the calls of the roadside animals. Generation is deterministic and takes a few milliseconds, so
// callers make each clip once at start and share the pointer.

#include <span>
#include <string_view>

#include "platform/audio/audio_clip.h"

namespace fs {

inline constexpr int kClipSampleRate = 48000;

// "click", "horn", "success", "failure", "checkpoint", "sensor" (the parking
// sensor's pip), "music_menu", "music_level", and the roadside animals' calls
// "animal_bear", "animal_deer", "animal_elephant", "animal_giraffe".
[[nodiscard]] std::span<const std::string_view> ClipNames();

// A fresh clip of that name at kClipSampleRate, or nullptr for an unknown name.
[[nodiscard]] SharedAudioClip MakeClip(std::string_view name);

}  // namespace fs
