/*
 * Starts one coroutine that waits, then hands over to the menu scene.
 */
#include "menus/splash_manager.h"

void SplashManager::Start() { StartSequence(LoadMenu()); }

fs::Sequence SplashManager::LoadMenu() {
  co_await fs::WaitGame(5.0f);
  GetEngine().LoadScene("MainScene");
}
