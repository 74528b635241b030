/*
 * Runs the privacy screens as a small set of panels: settings, consent, the withdrawal question
 * and the list of what is sent. Handlers switch panels and call the Show helpers, which rebuild
 * texts and button states from the stored answer or from m_events, a copy of event names taken
 * when the list opens. Paging only moves m_page over that copy. The address text is built by a
 * free function from its arguments alone, so it needs no scene.
 */
#include "menus/privacy_settings.h"

#include <algorithm>

#include "ads/ads_manager.h"
#include "analytics/analytics_manager.h"
#include "audio_ui/sound_vx.h"
#include "platform/prefs/prefs_store.h"
#include "state/prefs_keys.h"

namespace {

void ClickSound() { SOUND_VX::Instance()->PlayButtonClickSound_VX(); }

// A text reference that resolves to nothing is skipped, so a scene may leave out a label.
void SetText(const fs::Ref<fs::Text>& text, std::string value) {
  if (fs::Text* t = text.Get()) t->text = std::move(value);
}

void SetInteractable(const fs::Ref<fs::Button>& button, bool interactable) {
  if (fs::Button* b = button.Get()) b->interactable = interactable;
}

// "https://host" of an address, or the address itself when it has no
// scheme and host to cut at.
std::string Origin(std::string_view address) {
  const size_t scheme = address.find("://");
  if (scheme == std::string_view::npos) return std::string(address);
  // The search starts after "://", since its own slashes would otherwise end the cut at once. With
  // no path, query or fragment, end is npos and substr keeps the whole address.
  const size_t end = address.find_first_of("/?#", scheme + 3);
  return std::string(address.substr(0, end));
}

// The distinct origins of the addresses, in the order first met.
std::vector<std::string> Origins(const std::vector<std::string>& addresses) {
  std::vector<std::string> out;
  for (const std::string& a : addresses) {
    if (a.empty()) continue;
    std::string origin = Origin(a);
    // A linear search instead of a set, because the order first met must be kept.
    if (std::find(out.begin(), out.end(), origin) == out.end()) out.push_back(std::move(origin));
  }
  return out;
}

// A section without lines drops its title too, and the blank line goes only between sections,
// never at the top.
void AppendSection(std::string& out, std::string_view title, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  if (!out.empty()) out += "\n\n";
  out += title;
  for (const std::string& line : lines) {
    out += "\n    ";
    out += line;
  }
}

}  // namespace

std::string ContactedAddressesText(const PromotionAddresses& promotion, std::string_view storePageLink,
                                   std::string_view privacyPolicyLink) {
  std::string out;
  if (!promotion.catalogue.empty()) {
    AppendSection(out, "Catalogue of our other games", {promotion.catalogue});
    std::vector<std::string> images = Origins(promotion.images);
    // Replaces the picture list until the catalogue arrives. Once it has arrived without pictures,
    // the list is empty and AppendSection leaves the section out.
    if (!promotion.catalogueArrived) images = {"(listed by the catalogue, which has not arrived yet)"};
    AppendSection(out, "Pictures of those games", images);
  }
  std::vector<std::string> storePages = promotion.storePages;
  // The game's own page goes first, so its origin heads the list and catalogue entries on the same
  // origin merge into it. An empty link is dropped by Origins.
  storePages.insert(storePages.begin(), std::string(storePageLink));
  AppendSection(out, "Store pages, opened in your browser", Origins(storePages));
  if (!privacyPolicyLink.empty())
    AppendSection(out, "Privacy policy, opened in your browser", {std::string(privacyPolicyLink)});
  if (!out.empty()) out += "\n\n";
  out += "Advertisements come from a network simulated inside the game: they contact no address.";
  return out;
}

void PrivacySettings::Start() {
  PrivacyP.SetActive(false);
  WithdrawConfirmP.SetActive(false);
  WhatWeSendP.SetActive(false);
}

bool PrivacySettings::ConsentGiven() {
  return GetEngine().Prefs().GetString(prefs::kIsPrivacyAccepted) == prefs::kYes;
}

// ---- the Privacy screen

void PrivacySettings::OnPrivacy() {
  ClickSound();
  SettingP.SetActive(false);
  ShowConsent();
  PrivacyP.SetActive(true);
}

void PrivacySettings::OnPrivacyBack() {
  ClickSound();
  // Closes an unanswered question too; otherwise it would still be active when the Privacy screen
  // is opened again.
  WithdrawConfirmP.SetActive(false);
  PrivacyP.SetActive(false);
  SettingP.SetActive(true);
}

void PrivacySettings::OnPrivacyPolicy() {
  ClickSound();
  if (!PrivacyPolicyLink.empty()) GetEngine().GetApplication().OpenURL(PrivacyPolicyLink);
}

void PrivacySettings::OnWithdrawConsent() {
  ClickSound();
  if (ConsentGiven()) WithdrawConfirmP.SetActive(true);
}

void PrivacySettings::OnWithdrawAnswer(int32_t yes) {
  // Rejected before the click sound, so a stray value has no effect whatsoever.
  if (yes != 0 && yes != 1) return;
  ClickSound();
  if (yes == 1) Withdraw();
  WithdrawConfirmP.SetActive(false);
  // Reads the stored answer again, so after a withdrawal the text changes and the withdraw button
  // disappears.
  ShowConsent();
}

void PrivacySettings::Withdraw() {
  // The one key changes; coins, levels, buses and settings stay as they are.
  GetEngine().Prefs().SetString(prefs::kIsPrivacyAccepted, prefs::kNo);
  // Both managers are told directly, so the change holds for the running session and not just for
  // the key the gate reads at the next start.
  AnalyticsManager::Instance()->SetPrivacyConsent(false);
  AdsManager::Instance()->DisallowAdsPersonalization();
}

void PrivacySettings::ShowConsent() {
  const bool given = ConsentGiven();
  WithdrawBtn.SetActive(given);
  if (given) {
    SetText(ConsentText,
            "You accepted the privacy terms.\n\n"
            "While you do, the game records which levels you start, finish and fail, which screens you "
            "open and which buttons you press, and keeps that record on this device. Advertisements are "
            "not personalised.");
  } else {
    SetText(ConsentText,
            "You have not accepted the privacy terms, or you withdrew your consent.\n\n"
            "The game records nothing, and every advertisement is non-personalised. Your coins, levels "
            "and buses are kept. The privacy terms will be asked again the next time the game starts.");
  }
}

// ---- "What we send"

void PrivacySettings::OnWhatWeSend() {
  ClickSound();
  m_page = 0;
  m_clearFailed = false;
  m_events.clear();
  // Copies the names once, so events recorded while the player pages do not shift the numbering.
  for (const auto& e : AnalyticsManager::Instance()->RecordedEvents(kMaxListedEvents)) m_events.push_back(e.name);
  ShowEvents();
  ShowAddresses();
  PrivacyP.SetActive(false);
  WhatWeSendP.SetActive(true);
}

void PrivacySettings::OnWhatWeSendBack() {
  ClickSound();
  WhatWeSendP.SetActive(false);
  ShowConsent();
  PrivacyP.SetActive(true);
}

void PrivacySettings::OnOlderEvents() {
  ClickSound();
  // Steps only if the next page has at least one event: with 25 events page 2 is the last, since 3
  // * 10 is not below 25.
  if ((m_page + 1) * kEventsPerPage < m_events.size()) ++m_page;
  ShowEvents();
}

void PrivacySettings::OnNewerEvents() {
  ClickSound();
  // m_page is unsigned, so decrementing it at 0 would wrap to a huge page number.
  if (m_page > 0) --m_page;
  ShowEvents();
}

void PrivacySettings::OnClearEvents() {
  ClickSound();
  m_clearFailed = !AnalyticsManager::Instance()->ClearRecordedEvents();
  m_events.clear();
  if (m_clearFailed) {
    // After a failed clear the list is read afresh, so it shows what is still recorded beside the
    // failure message.
    for (const auto& e : AnalyticsManager::Instance()->RecordedEvents(kMaxListedEvents)) m_events.push_back(e.name);
  }
  m_page = 0;
  ShowEvents();
}

// For 25 events on page 2, first is 20 and last is cut to 25, giving entries numbered 21 to 25 and
// "21-25 of 25, newest first". With no events both are 0 and the range is left out.
void PrivacySettings::ShowEvents() {
  const size_t first = m_page * kEventsPerPage;
  const size_t last = std::min(m_events.size(), first + kEventsPerPage);
  std::string list;
  for (size_t i = first; i < last; ++i) {
    if (!list.empty()) list += '\n';
    list += std::to_string(i + 1) + ".  " + m_events[i];
  }
  if (m_events.empty()) list = "No analytics events are recorded on this device.";
  SetText(EventsText, std::move(list));

  std::string page;
  if (m_clearFailed) page = "The record could not be cleared. ";
  if (!m_events.empty()) {
    // A full list of kMaxListedEvents may have older events behind it, so the count then reads
    // "the newest 500" instead of claiming a total.
    page += std::to_string(first + 1) + "-" + std::to_string(last) + " of " +
            (m_events.size() >= kMaxListedEvents ? "the newest " : "") + std::to_string(m_events.size()) +
            ", newest first";
  }
  SetText(EventsPageText, std::move(page));
  SetInteractable(NewerEventsBtn, m_page > 0);
  SetInteractable(OlderEventsBtn, last < m_events.size());
  SetInteractable(ClearEventsBtn, !m_events.empty());
}

void PrivacySettings::ShowAddresses() {
  // Calling an empty std::function would throw, so an unset Promotion is replaced by empty
  // addresses, which leave out the catalogue sections.
  SetText(AddressesText, ContactedAddressesText(Promotion ? Promotion() : PromotionAddresses{}, StorePageLink,
                                                PrivacyPolicyLink));
}
