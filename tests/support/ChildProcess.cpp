/*
 * Starts the running test binary a second time and follows it until it ends. Poll reaps the child
 * and records its exit code; Wait repeats Poll, and Kill and the destructor ask it first, so a pid
 * that was already reaped is not signalled.
 */
#include "ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

ChildProcess::ChildProcess(const std::string& gtestFilter, const std::map<std::string, std::string>& env)
{
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // The child runs exactly the filtered test: no home of the parent's, no sharding.
        if (!env.count(name) && name != "FLIMBS_HOME" && name != "GTEST_TOTAL_SHARDS" &&
            name != "GTEST_SHARD_INDEX")
            variables.push_back(entry);
    }
    for (const auto& [name, value] : env)
        variables.push_back(name + "=" + value);
    // These pointers refer into the strings of variables, which must not change before the spawn.
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + gtestFilter;
    char* argv[] = {self.data(), filter.data(), nullptr};
    if (posix_spawn(&pid_, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0)
        pid_ = -1;
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0 && !Poll()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void ChildProcess::Kill()
{
    if (pid_ > 0 && !Poll()) {
        kill(pid_, SIGKILL);
        Wait(10000);
    }
}

bool ChildProcess::Poll()
{
    // A child that never started counts as ended, so Wait returns true at once and ExitCode stays
    // -1.
    if (pid_ <= 0 || ended_)
        return ended_ || pid_ <= 0;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_)
        return false;
    ended_ = true;
    // Death by a signal is reported as 128 plus its number, so SIGKILL (9) gives 137.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return true;
}

bool ChildProcess::Wait(int limitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!Poll()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
