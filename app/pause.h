#pragma once
// Waits that keep the window alive: the event loop runs while time passes.

namespace app {

// Waits milliseconds x the time scale; on the interface thread it processes
// pending events meanwhile, on a worker it sleeps.
void Pause(int milliseconds);
// 1 for the product; tests set 0 so that a run does not sleep.
void SetPauseTimeScale(double scale);

}  // namespace app
