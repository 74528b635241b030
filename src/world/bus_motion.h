#pragma once
// The bus's motion that is drawn only: its doors open while the passengers
// board, its body leans a little into turns and dips under braking, and it
// throws up dust at speed. All three move or recolour parts of the bus's
// model (its first child) or puffs of their own, never the bus itself, its
// collider or anything a trace records (no object is shown or hidden); they
// run on game time, so a paused game stands still, and only while frames are
// drawn: headless they cost nothing.

#include <array>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/render_components.h"

namespace world {

// Slides the glass leaves of the bus's doors apart while the bus is held at
// the passenger stop (Player_VX's isPassengerPickup), and shut again after.
class BusDoors : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "BusDoors"; }

  struct Leaf {
    fs::SceneObject leaf;
    fs::Vec3 shut;   // local position when closed
    fs::Vec3 open;   // local position when open
  };
  std::vector<Leaf> leaves;
  static constexpr float kSecondsToOpen = 0.8f;

  void Update() override;
  // 0 shut .. 1 open.
  [[nodiscard]] float Openness() const { return m_open; }

 private:
  float m_open = 0;
};

// Leans the model into turns and pitches it as the bus speeds up or brakes,
// from the bus's own motion: a few degrees at most, eased so a bump in the
// physics never shows as a jolt.
class BodySway : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "BodySway"; }

  fs::SceneObject model;  // the bus's model root
  static constexpr float kRollDegreesPerMps2 = 0.45f;
  static constexpr float kPitchDegreesPerMps2 = 0.35f;
  static constexpr float kMaxRollDegrees = 3.0f;
  static constexpr float kMaxPitchDegrees = 2.0f;

  void Start() override;
  void Update() override;
  [[nodiscard]] float RollDegrees() const { return m_roll; }
  [[nodiscard]] float PitchDegrees() const { return m_pitch; }

 private:
  fs::Vec3 m_lastPosition;
  fs::Vec3 m_velocity;  // world, smoothed
  bool m_started = false;
  float m_roll = 0, m_pitch = 0;
};

// Puffs of dust behind the rear wheels while the bus is driven fast: a small
// pool of see-through spheres under the bus's parent that grow and fade.
class DustTrail : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "DustTrail"; }

  fs::Color colour{0.78f, 0.72f, 0.6f, 0.45f};
  float rearAxleZ = -3.4f;
  static constexpr float kFromSpeedMps = 7.0f;
  static constexpr float kEverySeconds = 0.07f;
  static constexpr float kLifeSeconds = 0.9f;

  void Start() override;
  void Update() override;
  // Puffs drawn now, for tests.
  [[nodiscard]] int Visible() const;

 private:
  struct Puff {
    fs::SceneObject object;
    fs::MaterialPtr material;
    float age = kLifeSeconds;
  };
  std::array<Puff, 12> m_puffs;
  fs::Vec3 m_lastPosition;
  float m_sinceLast = 0;
  std::size_t m_next = 0;
  bool m_left = false;
};

}  // namespace world
