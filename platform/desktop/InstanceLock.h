#pragma once
// One running game per player folder: an advisory lock on a file in the folder, held for the
// process's life. The system drops it when the process ends, however it ends, so a lock
// left by a killed game never blocks the next start.
#include <string>
#include <sys/types.h>

namespace platform {

class InstanceLock {
public:
    enum class Result {
        Acquired,      // this process holds the folder
        HeldElsewhere, // another process holds it
        Unavailable,   // the lock file cannot be opened (a folder that takes no files)
    };

    InstanceLock() = default;
    // Release().
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Never blocks. On success the file holds this process's id.
    Result Acquire(const std::string& path);
    void Release();
    bool Held() const { return fd_ >= 0; }
    // The process id the holder wrote into the file; 0 when unknown.
    static pid_t Holder(const std::string& path);

private:
    int fd_ = -1;
};

} // namespace platform
