// farestage: the program. Reads the command line and hands over to the front
// end it asks for.

#include <cstdio>
#include <string_view>
#include <vector>

#include "app/app_options.h"
#include "app/game_catalog.h"
#include "app/headless_runner.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  fs::app::OptionsResult parsed = fs::app::ParseAppOptions(args);
  if (!parsed.Ok()) {
    std::fprintf(stderr, "farestage: %s\n%s", parsed.error.c_str(), fs::app::UsageText().c_str());
    return 2;
  }
  const fs::app::AppOptions& options = *parsed.options;
  switch (options.mode) {
    case fs::app::AppMode::Version:
      std::printf("farestage %s\n", FS_VERSION);
      return 0;
    case fs::app::AppMode::Help:
      std::printf("%s", fs::app::UsageText().c_str());
      return 0;
    case fs::app::AppMode::Headless: {
      fs::app::HeadlessRunner runner(options.headless, fs::app::DefaultGameCatalog());
      return runner.Run();
    }
    case fs::app::AppMode::Window:
      std::fprintf(stderr,
                   "farestage: this build has no window front end yet; run it with --headless "
                   "(or --demo)\n");
      return 2;
  }
  return 2;
}
