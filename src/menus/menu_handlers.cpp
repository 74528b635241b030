/*
 * Builds the lookup tables that let a handler be found by type name and method name as text. Each
 * block opens the table of one behaviour class and chains one entry per handler, pairing a string
 * with a member function pointer. No handler runs here; the code only fills the registry.
 */
#include "menus/menu_handlers.h"

#include "menus/main_script_vxus.h"
#include "menus/mode_selection_vx.h"
#include "menus/privacy_check.h"
#include "menus/privacy_settings.h"
#include "state/handler_registry.h"

namespace menus {

void RegisterMenuHandlers() {
  using M = MainScript_VXus;
  // The string and the member pointer are independent: the compiler checks the pointer but not the
  // text, so renaming a handler means changing both halves, and scripts that use the old text.
  shared::Handlers<M>("MainScript_VXus")
      .Add("ClickPlay", &M::ClickPlay)
      .Add("ClickBackM", &M::ClickBackM)
      .Add("ClickBackV", &M::ClickBackV)
      .Add("OnSelect", &M::OnSelect)
      .Add("onCLICKSSetting", &M::onCLICKSSetting)
      .Add("onCLICKSBack", &M::onCLICKSBack)
      .Add("SetMobileController_VX", &M::SetMobileController_VX)
      .Add("SetSound_VX", &M::SetSound_VX)
      .Add("SetGraphics_VX", &M::SetGraphics_VX)
      .Add("OnExitBtn", &M::OnExitBtn)
      .Add("OnQuitYesOrNoClick_VX", &M::OnQuitYesOrNoClick_VX)
      .Add("OnPrivacyPolicy", &M::OnPrivacyPolicy)
      .Add("OnRateUS", &M::OnRateUS)
      .Add("OnVXButtonClick", &M::OnVXButtonClick)
      .Add("OnVX_BuyVehicleButtonClicked", &M::OnVX_BuyVehicleButtonClicked)
      .Add("OnVX_WatchVIDEO", &M::OnVX_WatchVIDEO)
      .Add("OnVX_SkipVIDEO", &M::OnVX_SkipVIDEO)
      .Add("ShowRewardedAdPU", &M::ShowRewardedAdPU)
      .Add("onRewardBtn", &M::onRewardBtn)
      .Add("onRewardSkip", &M::onRewardSkip)
      .Add("ShowRewardedAdForCash", &M::ShowRewardedAdForCash);

  using S = ModeSelection_VX;
  // The first two handlers take an int32_t and the back handlers take nothing, so both shapes go
  // through the same Add.
  shared::Handlers<S>("ModeSelection_VX")
      .Add("OnModeSelectionQZ", &S::OnModeSelectionQZ)
      .Add("OnLevelButtonClick", &S::OnLevelButtonClick)
      .Add("onCLICKLvlBack", &S::onCLICKLvlBack)
      .Add("onCLICKParkBack", &S::onCLICKParkBack)
      .Add("onCLICKImPLvlBack", &S::onCLICKImPLvlBack);

  using P = PrivacyCheck;
  shared::Handlers<P>("PrivacyCheck")
      .Add("AcceptPrivacyAndProceed", &P::AcceptPrivacyAndProceed)
      .Add("ShowPrivacyPolicy", &P::ShowPrivacyPolicy);

  using V = PrivacySettings;
  // OnPrivacyPolicy is also listed under MainScript_VXus; the type name keeps the two entries
  // apart.
  shared::Handlers<V>("PrivacySettings")
      .Add("OnPrivacy", &V::OnPrivacy)
      .Add("OnPrivacyBack", &V::OnPrivacyBack)
      .Add("OnWithdrawConsent", &V::OnWithdrawConsent)
      .Add("OnWithdrawAnswer", &V::OnWithdrawAnswer)
      .Add("OnWhatWeSend", &V::OnWhatWeSend)
      .Add("OnWhatWeSendBack", &V::OnWhatWeSendBack)
      .Add("OnOlderEvents", &V::OnOlderEvents)
      .Add("OnNewerEvents", &V::OnNewerEvents)
      .Add("OnClearEvents", &V::OnClearEvents)
      .Add("OnPrivacyPolicy", &V::OnPrivacyPolicy);
}

}  // namespace menus
