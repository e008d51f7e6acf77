#pragma once
// The threads that render level previews in the background: counted while they run, asked
// to stop and waited for (for a bounded time) when the game shuts down. A job looks at its
// stop flag between its steps. One still running when the wait ends is abandoned with a log
// line; the game must then leave the services it may use standing (see GameWnd::Shutdown).
#include <atomic>
#include <chrono>
#include <functional>

using PreviewJob = std::function<void(const std::atomic<bool>& stop)>;

// Runs the job on a thread of its own. False (and nothing runs) when no thread could be
// made, with a log line, or once the workers have been stopped.
bool StartPreviewWorker(PreviewJob job);
// How many have not ended yet.
int RunningPreviewWorkers();
// Asks every worker to stop and refuses new ones; waits up to `limit` for the running ones
// to end. Answers how many still run (each abandoned, logged).
int StopPreviewWorkers(std::chrono::milliseconds limit);
// Lets workers start again after a stop (tests and a restarted front end).
void AllowPreviewWorkers();
