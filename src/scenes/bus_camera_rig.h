#pragma once
// BusCameraRig: the bus camera of the level scene (BUSCam). Follows the bus
// in play from one of three views the player cycles through with the view
// button (or C in the window), kept in the saves as "CameraView":
//   chase  behind and well above the bus, eased after it, looking ahead of
//          it and into the turn it is making, so kerbs and house fronts at a
//          junction are in view before the bus gets there;
//   high   far above and behind, for the whole street;
//   cab    from the driver's seat, through the windscreen.
// Runs in LateUpdate after the bus has moved; eases in real time, so the
// view settles the same whatever the frame rate. Holds still while no bus
// is shown. A held look-back turns any view round to face behind the bus.

#include <cstdint>
#include <string_view>

#include "level/player_handler_vx.h"
#include "platform/engine/engine.h"

enum class CameraView : int32_t { Chase = 0, High = 1, Cab = 2 };
inline constexpr int32_t kCameraViewCount = 3;

struct CameraPlacement {
  fs::Vec3 eye;
  fs::Vec3 target;
};

class BusCameraRig : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "BusCameraRig"; }

  fs::Ref<PlayerHandler_VX> handler;
  // How fast the chase and high views catch up with the bus, per second.
  float followRate = 5.0f;
  float headingRate = 3.0f;
  // Held by the player's look-back key or button: the view turns to what is
  // behind the bus until let go (set by the window's controls every frame).
  bool lookBack = false;

  // Where a view puts the camera for a bus at `position`, heading
  // `yawDegrees` (the chase camera's own, eased heading for the views that
  // trail) and turning `yawRateDegrees` per second.
  [[nodiscard]] static CameraPlacement Place(CameraView view, fs::Vec3 position, float busYawDegrees,
                                             float trailYawDegrees, float yawRateDegrees);

  // The view button: the next view, stored for the next level too.
  void OnCameraView();
  [[nodiscard]] CameraView View() const { return m_view; }
  // Puts the camera at once where the view wants it (a new bus, a new view).
  void Snap() { m_snap = true; }

  void Awake() override;
  void LateUpdate() override;

 private:
  CameraView m_view = CameraView::Chase;
  bool m_snap = true;
  float m_trailYaw = 0, m_lastYaw = 0, m_yawRate = 0;
  fs::Vec3 m_eye;
  fs::SceneObject m_lastBus;
  bool m_lookedBack = false;
};
