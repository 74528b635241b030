/*
 * Turns the parsed settings JSON into one GameSettings value, checking it as it is read.
 * ReadSettings takes the fields in a fixed order and hands links, banner names and buses to small
 * readers, which either return a usable value or report the problem through the Node it came from.
 * Fail must not come back to its caller: NameIndex has nothing to return after it, and ReadLink
 * indexes the string on the strength of its earlier checks. Done is called on an object once its
 * fields have been read, so a new field must be read before that call.
 */
#include "scenes/game_settings.h"

#include <array>
#include <string_view>

#include "scenes/data_reader.h"

namespace scenes::detail {
namespace {

// Position in this array is the BannerPosition value, as NameIndex's result is cast straight to
// the enum: "TopLeft" is found at 2, which is BannerPosition::TopLeft. Reordering one without the
// other would silently misplace banners. kSizeNames is tied to BannerSize in the same way.
constexpr std::array<std::string_view, 7> kPositionNames = {
    "TopCentre", "TopRight", "TopLeft", "BottomCentre", "BottomRight", "BottomLeft", "ScreenCentre"};
constexpr std::array<std::string_view, 4> kSizeNames = {
    "Standard_320x50", "Large_320x100", "MediumRectangle_300x250", "Adaptive_AutoWidthHeight"};

// The match is exact, case included; a name that fits none is reported with the whole list of
// accepted ones.
template <size_t N>
int NameIndex(const Node& node, const std::array<std::string_view, N>& names) {
  const std::string value = node.String();
  for (size_t i = 0; i < N; ++i)
    if (names[i] == value) return static_cast<int>(i);
  // Built by appending: GCC 12 warns falsely on chained concatenation here.
  std::string problem = "'";
  problem += value;
  problem += "' is not one of";
  for (std::string_view n : names) problem.append(" ").append(n);
  node.Fail(problem);
}

// Web addresses the game opens or fetches: https only, with a host, short,
// printable and without spaces or quotes. Refused here, with the reason,
// rather than left for the page opener to refuse without a word later.
std::string ReadLink(const Node& node) {
  std::string link = node.NonEmptyString();
  if (link.size() > 2048) node.Fail("must be at most 2048 characters, found " + std::to_string(link.size()));
  // The scheme with its slashes is 8 characters long, so requiring more than 8 also guarantees
  // that link[8], read below, is the first character after it.
  if (link.rfind("https://", 0) != 0 || link.size() <= 8) node.Fail("must be an https:// address");
  for (char c : link) {
    // Where char is signed, a UTF-8 byte would be negative; as unsigned it is 0x80 or more and is
    // refused along with the control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) node.Fail("must hold only printable characters");
  }
  if (link.find_first_of(" \t\r\n\"<>") != std::string::npos) node.Fail("must not contain spaces or quotes");
  if (link[8] == '/') node.Fail("must name a host after https://");
  return link;
}

// Whether link is plain http to this machine's loopback interface: the
// authority is exactly 127.0.0.1, localhost or [::1], with an optional port,
// and no user part that could move the host elsewhere.
bool IsLoopbackHttp(const std::string& link) {
  constexpr std::string_view kScheme = "http://";
  if (link.rfind(kScheme, 0) != 0) return false;
  const size_t start = kScheme.size();
  // The authority stops at the first path, query or fragment mark. For localhost with port 8080
  // and a path, it is "localhost:8080", and rest below becomes ":8080".
  const size_t end = link.find_first_of("/?#", start);
  const std::string authority = link.substr(start, end == std::string::npos ? std::string::npos : end - start);
  for (std::string_view host : {"127.0.0.1", "localhost", "[::1]"}) {
    if (authority.rfind(host, 0) != 0) continue;
    const std::string rest = authority.substr(host.size());
    if (rest.empty()) return true;
    // A colon and one to five digits. A longer host that merely begins with localhost leaves a
    // rest starting with another character, and a user part brings in an '@'; both fail here.
    if (rest.size() >= 2 && rest.size() <= 6 && rest[0] == ':' &&
        rest.find_first_not_of("0123456789", 1) == std::string::npos)
      return true;
  }
  return false;
}

// A catalogue address: https, or plain http to the loopback interface, which
// never leaves the machine (a catalogue served locally for development and
// for the end-to-end tests).
std::string ReadCatalogueLink(const Node& node) {
  const std::string link = node.NonEmptyString();
  // Plain http to any other host lands in ReadLink too and fails there for lacking the https
  // scheme.
  if (!IsLoopbackHttp(link)) return ReadLink(node);
  if (link.find_first_of(" \t\r\n\"<>") != std::string::npos) node.Fail("must not contain spaces or quotes");
  return link;
}

BusSettings ReadBus(const Node& node) {
  auto bar = [&](std::string_view key) {
    const Node n = node.Field(key);
    const float v = n.Number();
    if (v < 0 || v > 1) n.Fail("must lie between 0 and 1");
    return v;
  };
  BusSettings bus;
  bus.name = node.Field("name").NonEmptyString();
  const Node price = node.Field("VehiclesPrices_VX");
  bus.price = price.Integer();
  if (bus.price < 0) price.Fail("must not be negative");
  bus.speedBar = bar("SpeedFillBarValues_VX");
  bus.torqueBar = bar("TorqueFillBarValues_VX");
  bus.brakesBar = bar("BrakesFillBarValues_VX");
  // Optional: Has is asked first, so a missing field gives false without Field being called.
  bus.sixWheels = node.Has("sixWheels") && node.Field("sixWheels").Bool();
  if (node.Has("color")) bus.color = node.Field("color").Colour();
  node.Done();
  return bus;
}

}  // namespace

GameSettings ReadSettings(const JsonValue& doc, const std::string& file) {
  const Origin top{file, {}};
  const Node root(doc, top);
  GameSettings s;
  {
    const Node id = root.Field("applicationIdentifier");
    s.applicationIdentifier = id.NonEmptyString();
    for (char c : s.applicationIdentifier) {
      // StorePageUrl appends the identifier to the store link without escaping it, so nothing that
      // would need escaping is let in.
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
      if (!ok) id.Fail("may hold only letters, digits, '.' and '_'");
    }
  }
  s.privacyPolicyLink = ReadLink(root.Field("PrivacyPolicyLink"));
  {
    const Node prefix = root.Field("storePagePrefix");
    s.storePagePrefix = ReadLink(prefix);
    const std::string& p = s.storePagePrefix;
    // The character before "id=" must open a query key: "?id=" and "&id=" pass, "?bid=" does not.
    // The size test comes first so that both look-backs stay inside the string.
    const bool endsWithId = p.size() > 4 && p.compare(p.size() - 3, 3, "id=") == 0 &&
                            (p[p.size() - 4] == '?' || p[p.size() - 4] == '&');
    if (!endsWithId) prefix.Fail("must end with the query key 'id=' (as in '...?id=')");
  }
  {
    const Node links = root.Field("CpAdsXmlFileLink");
    s.catalogueTestLink = ReadCatalogueLink(links.Field("test"));
    s.catalogueProductionLink = ReadCatalogueLink(links.Field("production"));
    links.Done();
  }
  s.interstitialAdId = root.Field("InterstitialAdId").NonEmptyString();
  s.rewardedAdId = root.Field("RewardedAdId").NonEmptyString();
  s.rewardedInterstitialAdId = root.Field("RewardedInterstitialAdId").NonEmptyString();
  {
    const Node slots = root.Field("bannerAd");
    for (const Node& slot : slots.Items()) {
      BannerSlot b;
      b.unitId = slot.Field("BannerAdId").NonEmptyString();
      b.position = static_cast<BannerPosition>(NameIndex(slot.Field("Banner_Position"), kPositionNames));
      b.size = static_cast<BannerSize>(NameIndex(slot.Field("BannerSize"), kSizeNames));
      slot.Done();
      s.bannerSlots.push_back(std::move(b));
    }
    if (s.bannerSlots.size() < kMinBannerSlots)
      slots.Fail("must hold at least 3 banner slots, found " + std::to_string(s.bannerSlots.size()));
  }
  s.instructionTextSpeedSeconds = root.Field("T_InstructionTextSpeed").Positive();
  s.movingSpeed = root.Field("MovingSpeed").Positive();
  s.endSkyColour = root.Field("skycolr").Colour();
  {
    const Node buses = root.Field("buses");
    const Node::ItemList items = buses.Items();
    if (items.size() != kBusCount)
      buses.Fail("must hold exactly 6 buses, found " + std::to_string(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
      const std::string expected = "Bus" + std::to_string(i + 1);
      // Each entry gets its own Origin, labelled "bus 3" for the third one, so a message can name
      // the bus at fault. Counting starts at 1 to match the names.
      const Origin entry{file, "bus " + std::to_string(i + 1)};
      // A list, as read above.
      const Node bus((*doc.Find("buses"))[i], entry);
      BusSettings read = ReadBus(bus);
      if (read.name != expected)
        Fail(entry, "name", "must be '" + expected + "' (buses are named Bus1..Bus6 in garage order)");
      if (i == 0 && read.price != 0) Fail(entry, "VehiclesPrices_VX", "must be 0: Bus1 is owned from the start");
      s.buses.push_back(std::move(read));
    }
  }
  root.Done();
  return s;
}

}  // namespace scenes::detail
