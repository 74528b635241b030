// Cost of reading a fetched catalogue: pugixml's bare parse of the bytes
// against our parse plus filter of the same bytes, at 200 and 2,000 entries
// per section. The filter is meant to stay within 2x the bare parse, and
// 2,000 entries within 12x the cost of 200 (linear, no per-removal rescans).

#include <benchmark/benchmark.h>

#include <string>

#include "crosspromo/catalogue_filter.h"

namespace {

constexpr const char* kOwn = "org.farestage.busdriving";

// n entries in each section; every tenth lacks its storelink and every
// twentieth is this app's own, so the filter has removals to do.
std::string MakeCatalogue(int n) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<catalogue>\n";
  for (const char* section : {"bannericonads", "bannerrectads", "interstitialads"}) {
    xml += std::string("<") + section + ">\n";
    for (int i = 0; i < n; ++i) {
      const std::string id = (i % 20 == 7) ? kOwn : "com.maker.game" + std::to_string(i);
      xml += "  <ad>\n    <imagelink>https://promo.example.org/images/" + std::to_string(i) + ".png</imagelink>\n";
      if (i % 10 != 3) xml += "    <storelink>https://store.example.org/details?id=" + id + "</storelink>\n";
      xml += "    <identifier>" + id + "</identifier>\n  </ad>\n";
    }
    xml += std::string("</") + section + ">\n";
  }
  return xml + "</catalogue>\n";
}

void BM_BareParse(benchmark::State& state) {
  const std::string xml = MakeCatalogue(int(state.range(0)));
  for (auto _ : state) {
    pugi::xml_document doc;
    benchmark::DoNotOptimize(doc.load_buffer(xml.data(), xml.size()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}

void BM_ParseAndFilter(benchmark::State& state) {
  const std::string xml = MakeCatalogue(int(state.range(0)));
  for (auto _ : state) {
    pugi::xml_document doc;
    benchmark::DoNotOptimize(crosspromo::LoadCatalogue(xml, kOwn, doc));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}

BENCHMARK(BM_BareParse)->Arg(200)->Arg(2000);
BENCHMARK(BM_ParseAndFilter)->Arg(200)->Arg(2000);

}  // namespace
namespace {
void BM_ParseOnly(benchmark::State& state) {
  const std::string xml = MakeCatalogue(int(state.range(0)));
  for (auto _ : state) {
    pugi::xml_document doc;
    benchmark::DoNotOptimize(crosspromo::ParseCatalogue(xml, doc));
  }
}
BENCHMARK(BM_ParseOnly)->Arg(200);
}
