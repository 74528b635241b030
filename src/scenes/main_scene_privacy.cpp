// The menu's Privacy screens: the Privacy entry of the settings panel, the
// screen that shows and withdraws the player's consent with its
// confirmation, and "What we send" with the recorded events and the
// addresses the game contacts.

#include <string>

#include "audio_ui/ui_slide_in_vx.h"
#include "crosspromo/catalogue_filter.h"
#include "crosspromo/cp_manager.h"
#include "menus/privacy_settings.h"
#include "scenes/main_scene_parts.h"
#include "scenes/scene_binding.h"

namespace scenes::menu_scene {
namespace {

using P = PrivacySettings;

// What the catalogue in use lists, read when the screen opens: the catalogue
// arrives a few seconds into the run, or never when offline.
// Found, never made: opening the screen must not start a fetch of its own.
PromotionAddresses CatalogueAddresses(fs::Engine& engine) {
  PromotionAddresses out;
  CPManager* cp = engine.FindObjectOfType<CPManager>(/*includeHidden=*/true);
  if (!cp) return out;
  out.catalogue = cp->CpAdsXmlFileLink;
  if (!cp->CpAdsXml) return out;
  pugi::xml_node root = cp->CpAdsXml->document_element();
  out.catalogueArrived = bool(root);
  for (const char* name : {crosspromo::kIconSection, crosspromo::kRectSection, crosspromo::kInterstitialSection}) {
    pugi::xml_node section = root.child(name);
    for (int i = 0; i < crosspromo::EntryCount(section); ++i) {
      pugi::xml_node entry = crosspromo::EntryAt(section, i);
      out.images.push_back(crosspromo::EntryField(entry, "imagelink"));
      out.storePages.push_back(crosspromo::EntryField(entry, "storelink"));
    }
  }
  return out;
}

fs::Ref<fs::Text> LeftText(fs::Engine& e, fs::SceneObject parent, const std::string& name, const UiRect& rect,
                           float fontSize) {
  return MakeText(e, parent, name, rect, "", fontSize, colors::kText, fs::TextAlign::UpperLeft)
      .GetComponent<fs::Text>();
}

void BuildPrivacyPanel(MenuBuild& b, P* p) {
  fs::Engine& e = b.engine;
  fs::SceneObject panel = MakePanel(e, b.canvas, "PrivacyP", UiRect::Full(), colors::kDim);
  // Where the settings box is: clear of the banner slots and the coin bar.
  fs::SceneObject box = MakePanel(e, panel, "PrivacyBox", UiRect::Centre({0, -20}, {kClearBoxWidth, 570}), colors::kPopup);
  box.AddComponent<UI_SlideIn_VX>()->slideType = SlideType::FromTop;
  MakeText(e, box, "PrivacyTitle", UiRect::At({0.5f, 1}, {0, -45}, {500, 60}), "Privacy", 44);
  p->ConsentText = LeftText(e, box, "ConsentText", UiRect::At({0.5f, 1}, {0, -235}, {620, 280}), 26);

  // Withdrawing belongs to the answer above it; the way to the policy and to
  // what is sent stays on the bottom row whatever the answer.
  p->WithdrawBtn = MakeButton(e, box, "WithdrawBtn", UiRect::At({0.5f, 0}, {0, 200}, {340, 76}),
                              "Withdraw consent", Handler(p, &P::OnWithdrawConsent), colors::kBad, 25);
  MakeButton(e, box, "PrivacyPolicyLinkBtn", UiRect::At({0.5f, 0}, {-165, 65}, {290, 80}), "Privacy policy",
             Handler(p, &P::OnPrivacyPolicy), colors::kButtonAlt, 25);
  MakeButton(e, box, "WhatWeSendBtn", UiRect::At({0.5f, 0}, {165, 65}, {290, 80}), "What we send",
             Handler(p, &P::OnWhatWeSend), colors::kButtonAlt, 25);
  GoesBack(MakeButton(e, box, "PrivacyBackBtn", UiRect::At({1, 1}, {-70, -45}, {110, 64}), "Back",
                      Handler(p, &P::OnPrivacyBack), colors::kBad, 22));

  // Above the Privacy screen, inside its panel, so it goes with it; it takes
  // the whole card, so nothing behind it is left half covered.
  fs::SceneObject confirm = MakePanel(e, panel, "WithdrawConfirmP", UiRect::Full(), colors::kDim);
  fs::SceneObject confirmBox =
      MakePanel(e, confirm, "WithdrawConfirmBox", UiRect::Centre({0, -20}, {kClearBoxWidth, 570}), {0.16f, 0.12f, 0.16f, 1});
  MakeText(e, confirmBox, "WithdrawConfirmTitle", UiRect::At({0.5f, 1}, {0, -120}, {620, 60}),
           "Withdraw your consent?", 40);
  MakeText(e, confirmBox, "WithdrawConfirmText", UiRect::At({0.5f, 1}, {0, -225}, {600, 130}),
           "The game stops recording at once and asks for the privacy terms at the next start. "
           "Your progress is kept.",
           27);
  MakeButton(e, confirmBox, "WithdrawYesBtn", UiRect::At({0.5f, 0}, {-150, 110}, {260, 84}), "Withdraw",
             Handler(p, &P::OnWithdrawAnswer, int32_t(1)), colors::kBad);
  KeyRole(GoesBack(MakeButton(e, confirmBox, "WithdrawNoBtn", UiRect::At({0.5f, 0}, {150, 110}, {260, 84}), "Keep",
                              Handler(p, &P::OnWithdrawAnswer, int32_t(0)), colors::kGood)),
          fs::KeyNavigation::First);
  confirm.SetActive(false);
  p->WithdrawConfirmP = confirm;

  panel.SetActive(false);
  p->PrivacyP = panel;
}

void BuildWhatWeSendPanel(MenuBuild& b, P* p) {
  fs::Engine& e = b.engine;
  fs::SceneObject panel = MakePanel(e, b.canvas, "WhatWeSendP", UiRect::Full(), colors::kDim);
  // Under the coin bar, above the bottom banner. The box is wider than the
  // room beside the top-left banner slot: its left column starts low.
  fs::SceneObject box = MakePanel(e, panel, "WhatWeSendBox", UiRect::Centre({0, -20}, {920, 570}), colors::kPopup);
  MakeText(e, box, "WhatWeSendTitle", UiRect::At({0.5f, 1}, {0, -45}, {500, 60}), "What we send", 42);

  // Left: the record on this device, a page at a time (ten lines).
  MakeText(e, box, "EventsTitle", UiRect::At({0, 1}, {205, -172}, {350, 40}), "Recorded on this device", 25,
           colors::kText, fs::TextAlign::MiddleLeft);
  p->EventsText = LeftText(e, box, "EventsText", UiRect::At({0, 1}, {205, -307.5f}, {350, 225}), 21);
  p->EventsPageText = MakeText(e, box, "EventsPageText", UiRect::At({0, 0}, {205, 122}, {350, 36}), "", 19,
                               {0.75f, 0.8f, 0.9f, 1}, fs::TextAlign::MiddleLeft)
                          .GetComponent<fs::Text>();
  p->NewerEventsBtn = MakeButton(e, box, "NewerEventsBtn", UiRect::At({0, 0}, {80, 62}, {100, 64}), "Newer",
                                 Handler(p, &P::OnNewerEvents), colors::kButtonAlt, 22)
                          .GetComponent<fs::Button>();
  p->OlderEventsBtn = MakeButton(e, box, "OlderEventsBtn", UiRect::At({0, 0}, {190, 62}, {100, 64}), "Older",
                                 Handler(p, &P::OnOlderEvents), colors::kButtonAlt, 22)
                          .GetComponent<fs::Button>();
  p->ClearEventsBtn = MakeButton(e, box, "ClearEventsBtn", UiRect::At({0, 0}, {315, 62}, {130, 64}), "Clear all",
                                 Handler(p, &P::OnClearEvents), colors::kBad, 22)
                          .GetComponent<fs::Button>();

  // Right: where the game connects to.
  MakeImage(e, box, "WhatWeSendDivider", UiRect::At({0, 0.5f}, {395, -25}, {2, 450}), {1, 1, 1, 0.15f});
  MakeText(e, box, "AddressesTitle", UiRect::At({1, 1}, {-265, -105}, {480, 40}), "Addresses the game contacts", 25,
           colors::kText, fs::TextAlign::MiddleLeft);
  p->AddressesText = LeftText(e, box, "AddressesText", UiRect::At({1, 1}, {-265, -325}, {480, 390}), 18);

  GoesBack(MakeButton(e, box, "WhatWeSendBackBtn", UiRect::At({1, 1}, {-70, -45}, {110, 64}), "Back",
                      Handler(p, &P::OnWhatWeSendBack), colors::kBad, 22));
  panel.SetActive(false);
  p->WhatWeSendP = panel;
}

}  // namespace

void BuildPrivacyScreens(MenuBuild& b) {
  fs::Engine& e = b.engine;
  // On an object that is never hidden, like the menu's controllers.
  auto* p = e.CreateObject("PrivacySettings").AddComponent<PrivacySettings>();
  p->SettingP = b.menu->SettingP;
  p->PrivacyPolicyLink = b.data.settings.privacyPolicyLink;
  p->StorePageLink = b.data.settings.StorePageUrl();
  p->Promotion = [&e] { return CatalogueAddresses(e); };

  // The settings panel's way in, across from its Back button.
  fs::SceneObject settingsBox = b.menu->SettingP.Find("SettingBox");
  MakeButton(e, settingsBox, "PrivacySettingsBtn", UiRect::At({0, 1}, {85, -45}, {130, 64}), "Privacy",
             Handler(p, &P::OnPrivacy), colors::kButtonAlt, 22);

  BuildPrivacyPanel(b, p);
  BuildWhatWeSendPanel(b, p);
}

}  // namespace scenes::menu_scene
