#pragma once
// Threads that run on after their starter has gone (a web request its window abandoned).
// They are kept here rather than detached, so the program can wait for them before it
// shuts the network library down, and none of them outlives the process half-way.
#include <functional>

// Starts `work` on a thread of its own; throws std::system_error when none can be started.
// Threads that have finished are joined on the way.
void StartBackgroundWorker(std::function<void()> work);

// Waits for every background worker to finish. The workers' own abort flags must already
// be set by whoever abandoned them.
void JoinBackgroundWorkers();
