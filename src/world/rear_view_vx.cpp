/*
 * Each frame turns the drive's signed speed into a decision: reversing shows the view and restarts
 * the hold, anything else lets the hold run out.
 */
#include "world/rear_view_vx.h"

#include "platform/engine/engine.h"
#include "platform/vehicle/vehicle_drive.h"

void RearView_VX::Update() {
  const auto* drive = Object().GetComponent<fs::VehicleDrive>();
  const bool reversing = drive && drive->SpeedMps() < -kReversingMps;
  if (reversing) {
    m_sinceReversingSeconds = 0;
    Show(true);
    return;
  }
  if (!m_shown) return;
  m_sinceReversingSeconds += float(GetEngine().GetTime().DeltaTime());
  if (m_sinceReversingSeconds >= kHoldSeconds) Show(false);
}

// Update no longer runs once disabled, so the hold could not end.
void RearView_VX::OnDisable() { Show(false); }

void RearView_VX::Show(bool shown) {
  if (shown == m_shown) return;
  m_shown = shown;
  Camera.SetActive(shown);
  Guides.SetActive(shown);
}
