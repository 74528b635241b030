#pragma once
// PrivacySettings: the menu's Privacy screens, reached from the settings
// panel. The first shows what the player answered to the privacy terms and
// lets them withdraw that consent; the second ("What we send") lists the
// analytics events recorded on this device, newest first, a page at a time,
// with a button that clears them, and the addresses the game contacts.
//
// Owned by the menu scene, on an object that is never hidden. Withdrawing
// writes "IsPrivacyAccepted" "No" and nothing else, stops analytics
// collection at once and makes every later ad request non-personalised; the
// consent gate asks again at the next start because the stored answer is no
// longer "Yes". The screens send no analytics events of their own.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/ui_components.h"

// The addresses the cross-promotion part of the game reaches, as known at the
// moment of asking: the catalogue, and the image and store-page addresses
// of the catalogue's entries once it has arrived.
struct PromotionAddresses {
  std::string catalogue;
  bool catalogueArrived = false;
  std::vector<std::string> images;
  std::vector<std::string> storePages;
};

class PrivacySettings : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "PrivacySettings"; }

  static constexpr size_t kEventsPerPage = 10;
  // At most this many of the newest events are listed.
  static constexpr size_t kMaxListedEvents = 500;

  // ---- scene settings
  // The settings panel the Privacy screen is opened from and returns to.
  fs::SceneObject SettingP;
  fs::SceneObject PrivacyP;
  fs::Ref<fs::Text> ConsentText;
  fs::SceneObject WithdrawBtn;
  // The confirmation asked before withdrawing.
  fs::SceneObject WithdrawConfirmP;
  fs::SceneObject WhatWeSendP;
  fs::Ref<fs::Text> EventsText;
  fs::Ref<fs::Text> EventsPageText;
  fs::Ref<fs::Button> OlderEventsBtn;
  fs::Ref<fs::Button> NewerEventsBtn;
  fs::Ref<fs::Button> ClearEventsBtn;
  fs::Ref<fs::Text> AddressesText;
  std::string PrivacyPolicyLink;
  // The game's own store page, as rate-us opens it.
  std::string StorePageLink;
  // Filled by the cross-promotion side of the scene; empty: none known.
  std::function<PromotionAddresses()> Promotion;

  void Start() override;

  // ---- button handlers
  void OnPrivacy();
  void OnPrivacyBack();
  void OnWithdrawConsent();
  // 1 withdraws, 0 keeps the consent; anything else does nothing.
  void OnWithdrawAnswer(int32_t yes);
  void OnWhatWeSend();
  void OnWhatWeSendBack();
  void OnOlderEvents();
  void OnNewerEvents();
  void OnClearEvents();
  void OnPrivacyPolicy();

  // Whether the stored answer is the accepted one.
  [[nodiscard]] bool ConsentGiven();
  // The page of the event list shown, from 0 (the newest events).
  [[nodiscard]] size_t EventsPage() const { return m_page; }

 private:
  void Withdraw();
  void ShowConsent();
  void ShowEvents();
  void ShowAddresses();

  std::vector<std::string> m_events;
  size_t m_page = 0;
  bool m_clearFailed = false;
};

// The text of the addresses list: each address the game may contact, under
// what it is for, the same address given once.
[[nodiscard]] std::string ContactedAddressesText(const PromotionAddresses& promotion,
                                                 std::string_view storePageLink,
                                                 std::string_view privacyPolicyLink);
