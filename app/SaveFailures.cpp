/*
 * Logs each failed save and passes the first of each kind to an installed handler; one mutex
 * guards the handler and the set of told kinds.
 */
#include "app/SaveFailures.h"

#include "app/Log.h"

#include <mutex>
#include <set>

namespace {

struct SaveFailureReports {
    std::mutex mutex;
    std::function<void(const std::string&)> handler;
    std::set<SaveKind> told;
};

SaveFailureReports& Reports()
{
    static SaveFailureReports reports;
    return reports;
}

} // namespace

void SetSaveFailureHandler(std::function<void(const std::string& text)> handler)
{
    std::lock_guard lock(Reports().mutex);
    Reports().handler = std::move(handler);
}

void ReportSaveFailure(SaveKind kind, const std::string& text)
{
    WriteLog("ERROR: %s\n", text.c_str());
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(Reports().mutex);
        // Without a handler the kind stays unmarked, so the first failure after one is installed
        // is still told.
        if (!Reports().handler || !Reports().told.insert(kind).second)
            return;
        // Copied so the call runs unlocked; a handler calling back into these functions would
        // otherwise lock the mutex twice.
        handler = Reports().handler;
    }
    handler(text);
}

void MarkSaveFailureTold(SaveKind kind)
{
    std::lock_guard lock(Reports().mutex);
    Reports().told.insert(kind);
}

void ResetSaveFailureReports()
{
    std::lock_guard lock(Reports().mutex);
    Reports().told.clear();
}
