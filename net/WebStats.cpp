/*
 * Turns each statistics operation into a job that owns copies of what it needs and runs it on a
 * worker thread, so the main thread does not wait for the network. RunJob posts the job's body and
 * passes an answer to a handler, which stores it in a table the main thread polls; a promotion
 * answer may instead start a second worker that downloads the picture. One mutex guards the
 * tables, the open sockets and the worker list. Shutdown sets the stop flag, wakes the sockets and
 * joins the workers; after it no worker starts.
 */
#include "net/WebStats.h"

#include "app/AtomicFile.h"
#include "app/FileManager.h"
#include "app/Log.h"
#include "app/SteamStats.h"
#include "app/UserFolders.h"
#include "net/FormPost.h"
#include "net/StatsReport.h"

#include <chrono>
#include <cstdio>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr long kMaxRedirects = 10;

// The line break keeps apart pairs that would otherwise join to the same text, such as "ab" with
// "c" and "a" with "bc". The password is part of the key, so a changed password is checked afresh.
std::string AccountKey(const std::string& userName, const std::string& password)
{
    return userName + "\n" + password;
}

} // namespace

// A request: made by the operation on the main thread, owned by its worker.
struct WebStats::Job {
    enum class Kind { Post, Query, Validate, Promo, Download };
    Kind kind = Kind::Post;
    std::string url;
    std::string body;       // the serialised message (may hold NUL bytes)
    std::string key;        // level title, account key or local host path
    std::string pictureUrl; // promotion: where a new picture is fetched from ("" none)
    Completion completion;  // download: run at the end with the outcome
};

WebStats::WebStats(WebStatsUrls urls) : urls_(std::move(urls)) {}

WebStats::~WebStats()
{
    Shutdown();
}

// Jobs already started keep the address they were built with; workers do not read urls_, so it
// needs no lock.
void WebStats::SetBaseUrls(WebStatsUrls urls)
{
    urls_ = std::move(urls);
}

void WebStats::LogConfiguration() const
{
    if (urls_.stats.empty() && urls_.promo.empty())
        WriteLog("Web statistics: no service or picture address configured; nothing is reported\n");
    else if (urls_.stats.empty())
        WriteLog("Web statistics: no service address configured; nothing is reported\n");
    else if (urls_.promo.empty())
        WriteLog("Web statistics: no picture address configured; no promotional picture is fetched\n");
}

std::string WebStats::ServiceUrl(const char* operation) const
{
    std::string url = urls_.stats;
    // A base of "x" and one of "x/" both give "x/gamestart".
    if (!url.empty() && url.back() != '/')
        url += '/';
    return url + operation;
}

// ---- Operations (main thread) ---------------------------------------------------------

void WebStats::SendGameStart(const std::string& levelPath)
{
    // Comes before the snapshot: a source that takes its GUID from DefaultMatchGuid would
    // otherwise report this match under the previous one's.
    RenewDefaultMatchGuid();
    SendGameStart(levelPath, TakeStatsSnapshot(levelPath));
}

void WebStats::SendGameStart(const std::string& levelPath, const StatsSnapshot& match)
{
    const pb::ServerUpdate report = BuildGameStartReport(match, levelPath);
    if (!urls_.stats.empty()) {
        // False while a required field of the message is unset; such a report is logged and
        // dropped.
        if (report.IsInitialized())
            PostAsync(ServiceUrl("gamestart"), report.SerializeAsString());
        else
            WriteLog("Statistics report not sent: the match has no id\n");
    }
    // Counted whether or not a service address is set.
    if (!match.multiplayer)
        SteamStats::AddToStat("puzzle_sessions");
}

void WebStats::SendGameOver(const std::string& levelPath)
{
    SendGameOver(levelPath, TakeStatsSnapshot(levelPath));
}

void WebStats::SendGameOver(const std::string& levelPath, const StatsSnapshot& match)
{
    // Built even without a service address, because it also decides the leaderboard post below.
    const GameOverReport report = BuildGameOverReport(match, levelPath);
    if (!urls_.stats.empty()) {
        if (report.body.IsInitialized())
            PostAsync(ServiceUrl("gameover"), report.body.SerializeAsString());
        else
            WriteLog("Statistics report not sent: the match has no id\n");
    }
    if (report.leaderboard)
        SteamStats::PostLeaderboardScore(report.leaderboard->board, report.leaderboard->score);
}

void WebStats::QueryLevelStats(const std::string& levelPath)
{
    QueryLevelStats(levelPath, TakeStatsSnapshot(levelPath));
}

void WebStats::QueryLevelStats(const std::string& levelPath, const StatsSnapshot& match)
{
    if (urls_.stats.empty())
        return;
    const std::string title = LevelStatsTitle(levelPath);
    {
        std::lock_guard lock(mutex_);
        // GetLevelStats then finds nothing until an answer is stored, and a failed query does not
        // leave the old figures standing.
        levelStats_.erase(title);
    }
    auto job = std::make_unique<Job>();
    job->kind = Job::Kind::Query;
    job->url = ServiceUrl("querystat");
    job->body = BuildStatsRequest(match, levelPath).SerializeAsString();
    job->key = title;
    StartWorker(std::move(job), "Thread query error %d\n");
}

bool WebStats::GetLevelStats(const std::string& levelPath, LevelStatsResult* out) const
{
    std::lock_guard lock(mutex_);
    // The key is made by the same function as in QueryLevelStats, so levels with one file name in
    // different folders share an entry.
    const auto found = levelStats_.find(LevelStatsTitle(levelPath));
    if (found == levelStats_.end())
        return false;
    if (out)
        *out = found->second;
    return true;
}

void WebStats::ValidateAccount(const std::string& userName, const std::string& password)
{
    if (urls_.stats.empty())
        return;
    const std::string key = AccountKey(userName, password);
    {
        std::lock_guard lock(mutex_);
        // An account is asked once: not again after an answer, nor while a check runs.
        if (accounts_.count(key) || !validating_.insert(key).second)
            return;
    }
    auto job = std::make_unique<Job>();
    job->kind = Job::Kind::Validate;
    job->url = ServiceUrl("validate");
    job->body = BuildValidateRequest(userName, password).SerializeAsString();
    job->key = key;
    // Without a worker nothing else would clear the mark set above, and the account could not be
    // asked about again.
    if (!StartWorker(std::move(job), "Thread query error %d\n")) {
        std::lock_guard lock(mutex_);
        validating_.erase(key);
    }
}

bool WebStats::IsAccountValid(const std::string& userName, const std::string& password) const
{
    std::lock_guard lock(mutex_);
    const auto found = accounts_.find(AccountKey(userName, password));
    return found != accounts_.end() && found->second;
}

bool WebStats::IsAccountRefused(const std::string& userName, const std::string& password) const
{
    std::lock_guard lock(mutex_);
    const auto found = accounts_.find(AccountKey(userName, password));
    // Not the opposite of IsAccountValid: while no answer is stored, both return false.
    return found != accounts_.end() && !found->second;
}

void WebStats::ValidateAllPlayers()
{
    ValidateAllPlayers(TakeStatsSnapshot(std::string()));
}

void WebStats::ValidateAllPlayers(const StatsSnapshot& match)
{
    for (const StatsPlayer& player : match.players)
        ValidateAccount(player.userName, player.password);
}

void WebStats::CheckPromo()
{
    if (urls_.stats.empty())
        return;
    uint32_t crc = 0;
    {
        // The inner block ends the handle's life before the worker starts, since that worker's
        // answer may lead to this same file being replaced.
        FileHandle picture = FileHandle::FromString(kPromoPicturePath);
        if (picture.IsOpen())
            crc = picture.Crc();
    }
    auto job = std::make_unique<Job>();
    job->kind = Job::Kind::Promo;
    job->url = ServiceUrl("checkpromo");
    job->body = BuildPromoRequest(crc).SerializeAsString();
    job->key = GetUserPath(kPromoPicturePath);
    if (!urls_.promo.empty())
        job->pictureUrl = urls_.promo + (urls_.promo.back() == '/' ? "" : "/") + kPromoPictureName;
    StartWorker(std::move(job), "Thread query error %d\n");
}

// ---- Answers ----------------------------------------------------------------------------

void WebStats::HandleQueryAnswer(const std::string& title, const std::string& body)
{
    // Parsed before the lock is taken, so a long answer does not hold up the main thread's
    // polling. The handlers lock mutex_ themselves and must be called without it.
    std::optional<LevelStatsResult> result = ReadStatsReply(body);
    if (!result) {
        WriteLog("Statistics answer refused: no level statistics for %s\n", title.c_str());
        return;
    }
    std::lock_guard lock(mutex_);
    levelStats_[title] = std::move(*result);
}

void WebStats::HandleValidateAnswer(const std::string& accountKey, const std::string& body)
{
    const std::optional<bool> valid = ReadValidateReply(body);
    if (!valid) {
        WriteLog("Statistics answer refused: no account answer\n");
        return;
    }
    std::lock_guard lock(mutex_);
    accounts_[accountKey] = *valid;
}

bool WebStats::HandlePromoAnswer(const std::string& body)
{
    const std::optional<bool> fetch = ReadPromoReply(body);
    if (!fetch) {
        WriteLog("Statistics answer refused: no promotion answer\n");
        return false;
    }
    return *fetch;
}

// ---- Workers ----------------------------------------------------------------------------

void WebStats::PostAsync(const std::string& url, std::string body)
{
    auto job = std::make_unique<Job>();
    job->kind = Job::Kind::Post;
    job->url = url;
    job->body = std::move(body);
    StartWorker(std::move(job), "Thread post error %d\n");
}

void WebStats::DownloadAsync(const std::string& localPath, const std::string& url, Completion completion)
{
    auto job = std::make_unique<Job>();
    job->kind = Job::Kind::Download;
    job->url = url;
    job->key = localPath;
    job->completion = std::move(completion);
    StartWorker(std::move(job), "Thread query error %d\n");
}

// Collects finished workers, then starts one for the job. It may run on the main thread or,
// through DownloadAsync, on a worker; that worker is not yet marked done, so it cannot end up
// joining itself.
bool WebStats::StartWorker(std::unique_ptr<Job> job, const char* failureFormat)
{
    std::list<Worker> finished;
    bool started = false;
    {
        std::lock_guard lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            // Taken before the splice, which moves the node into the other list and would lead the
            // loop there.
            const auto next = std::next(it);
            if (it->done)
                finished.splice(finished.end(), workers_, it);
            it = next;
        }
        if (!stopping_) {
            // A list node keeps its address when others are added or removed and when it is
            // spliced, so the thread can hold this reference until it ends.
            Worker& worker = workers_.emplace_back();
            try {
                // The lock is still held while the thread object is assigned. The new thread needs
                // it to set `done`, so a worker marked done has a thread to join.
                worker.thread = std::thread([this, &worker, owned = std::move(job)]() mutable {
                    RunJob(*owned);
                    // The job and its completion are destroyed before the worker counts as done,
                    // so WaitIdle does not return while they still exist.
                    owned.reset();
                    {
                        std::lock_guard done(mutex_);
                        worker.done = true;
                    }
                    idle_.notify_all();
                });
                started = true;
            } catch (const std::system_error& error) {
                WriteLog(failureFormat, error.code().value());
                // An entry without a thread would never become done, and WaitIdle could then only
                // time out.
                workers_.pop_back();
            }
        }
    }
    // Joined outside the lock; these threads have at most their notification left to run, so the
    // wait is short.
    for (Worker& worker : finished)
        worker.thread.join();
    return started;
}

void WebStats::RunJob(Job& job)
{
    if (job.kind == Job::Kind::Download) {
        RunDownload(job);
        return;
    }
    std::string reply;
    const bool answered = HttpPost(job.body, job.url, reply);
    switch (job.kind) {
    case Job::Kind::Query:
        if (answered)
            HandleQueryAnswer(job.key, reply);
        break;
    case Job::Kind::Validate:
        if (answered)
            HandleValidateAnswer(job.key, reply);
        {
            std::lock_guard lock(mutex_);
            // Cleared after the handler has stored its answer, so ValidateAccount finds the key in
            // one set or the other throughout. After a failed exchange neither holds it and a
            // later call asks again.
            validating_.erase(job.key);
        }
        break;
    case Job::Kind::Promo:
        // The download's worker is listed before this one is marked done, so WaitIdle sees no idle
        // moment between the two.
        if (answered && HandlePromoAnswer(reply) && !job.pictureUrl.empty())
            DownloadAsync(job.key, job.pictureUrl, nullptr);
        break;
    default: break;
    }
}

HttpTransferOptions WebStats::TransferOptions(size_t limit)
{
    HttpTransferOptions options;
    options.abort = &stopping_;
    // Sockets are registered so that Shutdown can wake a transfer that waits on one.
    options.socketOpened = [this](int fd) {
        std::lock_guard lock(mutex_);
        // Checked under the lock that Shutdown holds while it walks sockets_: a socket is either
        // registered in time to be woken or turned away here.
        if (stopping_)
            return false;
        sockets_.insert(fd);
        return true;
    };
    options.socketClosed = [this](int fd) {
        std::lock_guard lock(mutex_);
        // The system reuses descriptor numbers, so a stale entry could make Shutdown cut off an
        // unrelated socket.
        sockets_.erase(fd);
    };
    options.limit = limit;
    options.maxRedirects = kMaxRedirects;
    options.failOnHttpError = true;
    options.refusal = "Statistics answer refused";
    return options;
}

bool WebStats::HttpPost(const std::string& body, const std::string& url, std::string& reply)
{
    return PostForm(reply, url, {{"data", body}}, TransferOptions(kMaxAnswerBytes));
}

void WebStats::RunDownload(Job& job)
{
    // The picture goes to a temporary beside it and replaces it only when complete.
    AtomicFileSave save(job.key);
    std::FILE* file = save.IsOpen() ? std::fopen(save.TemporaryPath().c_str(), "wb") : nullptr;
    if (!file) {
        WriteLog("Failed to open download local file %s\n", job.key.c_str());
        if (job.completion)
            job.completion(false);
        return;
    }
    // Allows 8 x 1,048,576 = 8,388,608 bytes, where an answer to a POST may have 1,048,576.
    HttpTransferOptions options = TransferOptions(kMaxPictureBytes);
    bool writeFailed = false;
    // A short write, as on a full disk, returns false to the transfer and is remembered, so that
    // it can be logged apart from a network failure.
    options.sink = [file, &writeFailed](const char* bytes, size_t length) {
        writeFailed = std::fwrite(bytes, 1, length, file) != length;
        return !writeFailed;
    };
    bool ok = FetchUrl(job.url, options);
    if (writeFailed)
        WriteLog("Failed to write download local file %s\n", job.key.c_str());
    // The close comes first in the test so that it also runs after a failed transfer. It flushes
    // buffered bytes and can itself fail, so its result counts before the temporary may replace
    // the picture.
    ok = std::fclose(file) == 0 && ok;
    if (ok)
        ok = save.Commit();
    else
        save.Abort();
    // Runs on the worker's thread, not on the one that asked for the download.
    if (job.completion)
        job.completion(ok);
}

// ---- Shutdown ---------------------------------------------------------------------------

void WebStats::Shutdown()
{
    // The workers are moved here and joined without the lock, which they need to unregister
    // sockets and to mark themselves done. A second call finds the list empty.
    std::list<Worker> running;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Wakes every transfer waiting on a socket; the callbacks then abort it.
        for (const int fd : sockets_)
            ::shutdown(fd, SHUT_RDWR);
        running.splice(running.end(), workers_);
    }
    for (Worker& worker : running)
        if (worker.thread.joinable())
            worker.thread.join();
}

bool WebStats::WaitIdle(int limitMs) const
{
    std::unique_lock lock(mutex_);
    // Finished workers stay listed until the next StartWorker or Shutdown, so the test looks at
    // `done` and not at an empty list. It is made before any waiting, so an idle client returns
    // true at once.
    return idle_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] {
        for (const Worker& worker : workers_)
            if (!worker.done)
                return false;
        return true;
    });
}

WebStats& GlobalWebStats()
{
    // Built on the first call; its destructor at program exit runs Shutdown.
    static WebStats stats(BuiltWebStatsUrls());
    return stats;
}
