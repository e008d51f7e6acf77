#pragma once
// Blocking HTTP transfers for worker threads: a POST of a multipart form (named fields,
// each sent with its length, and optionally one file part) and a plain download.
// Connection time-out 10 s, whole transfer 20 s unless asked otherwise, redirects followed
// (http and https only). Only a 2xx answer within the
// size limit counts; the rest is logged.
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using FormFields = std::vector<std::pair<std::string, std::string>>;

constexpr size_t kMaxFormAnswerBytes = size_t(1) << 20;

// What a caller may add to a transfer.
struct HttpTransferOptions {
    // When it turns true the transfer ends within about a second and counts as failed,
    // silently.
    const std::atomic<bool>* abort = nullptr;
    // Told of every socket the transfer opens and closes, so that an owner can shut a
    // socket down to wake a transfer blocked on it; a false answer refuses the socket.
    std::function<bool(int socket)> socketOpened;
    std::function<void(int socket)> socketClosed;
    // Takes the answer piece by piece instead of collecting it (a file download); false
    // stops the transfer, which then fails.
    std::function<bool(const char* bytes, size_t length)> sink;
    size_t limit = kMaxFormAnswerBytes;
    long maxRedirects = 5;
    // A status of 400 or more ends the transfer as a transport error ("Curl Error").
    bool failOnHttpError = false;
    // The start of the log line of a refused answer.
    const char* refusal = "Answer refused";
    // The whole transfer's time limit.
    long totalTimeoutSeconds = 20;
    // A file sent as the form's last part under this field name (none when empty).
    std::string fileField;
    std::string fileHostPath;
    // Told of the bytes sent so far as the upload goes on.
    std::function<void(long long sent)> uploadProgress;
};

// True with the answer's body in `reply` when the server answered 2xx within the limit;
// false (reply empty) otherwise.
bool PostForm(std::string& reply, const std::string& url, const FormFields& fields,
              const std::atomic<bool>* abort = nullptr);
bool PostForm(std::string& reply, const std::string& url, const FormFields& fields,
              const HttpTransferOptions& options);
// A GET whose answer goes to options.sink (or nowhere without one); true on a complete 2xx
// answer within the limit.
bool FetchUrl(const std::string& url, const HttpTransferOptions& options);
