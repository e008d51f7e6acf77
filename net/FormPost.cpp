/*
 * Runs blocking libcurl transfers, each on a handle of its own. PostForm and FetchUrl prepare the
 * handle and pass it to RunTransfer, which sets the options, performs the request, frees the
 * handle and judges the outcome. The libcurl callbacks share one FormTransfer on RunTransfer's
 * stack: they apply the abort flag, the size limit and the caller's hooks, and leave flags behind
 * saying why they stopped. Those flags are needed because libcurl reports a refused write as one
 * general error.
 */
#include "net/FormPost.h"

#include "app/Log.h"
#include "platform/desktop/UrlForLog.h"

#include <curl/curl.h>

#include <sys/socket.h>
#include <unistd.h>

namespace {

struct FormTransfer {
    // Borrowed from the caller, which is sound because RunTransfer blocks until libcurl has
    // finished with the callbacks.
    const HttpTransferOptions* options = nullptr;
    std::string* reply = nullptr;
    size_t received = 0;
    bool oversized = false;
    bool sinkRefused = false;

    bool Aborted() const { return options->abort && *options->abort; }
};

// Returning a count other than the one offered makes libcurl fail the transfer, so 0 is the way to
// stop it.
size_t AppendFormAnswer(char* bytes, size_t size, size_t count, void* target)
{
    auto* transfer = static_cast<FormTransfer*>(target);
    const size_t length = size * count;
    if (transfer->Aborted())
        return 0;
    // Tested before the piece is handed on, so neither sink nor reply gets more than the limit.
    // With a limit of 100 and 90 received, a piece of 10 passes and one of 11 is refused.
    if (transfer->received + length > transfer->options->limit) {
        transfer->oversized = true;
        return 0;
    }
    // A sink takes precedence over the reply, so a PostForm with a sink succeeds with an empty
    // reply.
    if (transfer->options->sink) {
        if (!transfer->options->sink(bytes, length)) {
            transfer->sinkRefused = true;
            return 0;
        }
    } else if (transfer->reply) {
        transfer->reply->append(bytes, length);
    }
    transfer->received += length;
    return length;
}

// libcurl calls this about once a second even when no data moves, which lets an abort end a
// stalled transfer. A nonzero result stops it.
int FormProgress(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
{
    const auto* transfer = static_cast<const FormTransfer*>(target);
    if (transfer->options->uploadProgress)
        transfer->options->uploadProgress(static_cast<long long>(sent));
    return transfer->Aborted() ? 1 : 0;
}

curl_socket_t OpenFormSocket(void* target, curlsocktype, curl_sockaddr* address)
{
    const auto* transfer = static_cast<const FormTransfer*>(target);
    if (transfer->Aborted())
        return CURL_SOCKET_BAD;
    // Close-on-exec keeps a child program from inheriting the connection.
    const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd < 0)
        return CURL_SOCKET_BAD;
    // libcurl never receives a refused socket and so will not close it; it is closed here, without
    // a socketClosed call.
    if (transfer->options->socketOpened && !transfer->options->socketOpened(fd)) {
        ::close(fd);
        return CURL_SOCKET_BAD;
    }
    return fd;
}

int CloseFormSocket(void* target, curl_socket_t fd)
{
    const auto* transfer = static_cast<const FormTransfer*>(target);
    // The owner is told before the close. Afterwards the system may give the same number to
    // another file, and an owner still holding it could shut down the wrong one.
    if (transfer->options->socketClosed)
        transfer->options->socketClosed(fd);
    return ::close(fd);
}

// One transfer: a form post when `form` is given, else a GET.
bool RunTransfer(CURL* handle, curl_mime* form, std::string* reply, const std::string& url,
                 const HttpTransferOptions& options)
{
    // The empty header stops libcurl from sending "Expect: 100-continue" and waiting for an
    // interim answer before the form's body.
    curl_slist* headers = form ? curl_slist_append(nullptr, "Expect:") : nullptr;
    // Empty at the start, so the log lines below can fall back to libcurl's general text. It must
    // stay valid until the handle is cleaned up.
    char errorBuffer[CURL_ERROR_SIZE] = "";
    FormTransfer transfer;
    transfer.options = &options;
    transfer.reply = reply;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, options.totalTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, options.maxRedirects);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, options.failOnHttpError ? 1L : 0L);
    // Keeps libcurl from using signals for time-outs, which does not suit a process with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
    // Refuses an answer by its declared length; the count in AppendFormAnswer catches one that
    // declares none.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.limit));
    // Progress calls are off by default, and without them FormProgress would not run.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &FormProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &OpenFormSocket);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, &CloseFormSocket);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppendFormAnswer);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    if (form) {
        curl_easy_setopt(handle, CURLOPT_MIMEPOST, form);
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    }

    const CURLcode code = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // The handle goes first: it closes its sockets through the callbacks above.
    curl_easy_cleanup(handle);
    curl_slist_free_all(headers);

    bool ok = code == CURLE_OK && status >= 200 && status <= 299 && !transfer.sinkRefused;
    // The order matters: an abort and a refused piece also show up as libcurl errors, so the flags
    // are looked at before the code. An abort comes first and logs nothing.
    if (transfer.Aborted()) {
        ok = false;
    } else if (transfer.oversized || code == CURLE_FILESIZE_EXCEEDED) {
        if (transfer.oversized)
            WriteLog("%s: more than %zu bytes from %s\n", options.refusal, options.limit,
                     platform::UrlForLog(url, true).c_str());
        if (code != CURLE_OK && !transfer.oversized)
            WriteLog("Curl Error: %s\n", errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
        ok = false;
    } else if (transfer.sinkRefused) {
        ok = false;
    } else if (code != CURLE_OK) {
        WriteLog("Curl Error: %s\n", errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    } else if (!ok) {
        // Reached when the transfer itself worked but the status is outside 200 to 299, such as a
        // 404. With failOnHttpError set, the same 404 is a libcurl error and takes the branch
        // above.
        WriteLog("%s: HTTP status %ld from %s\n", options.refusal, status,
                 platform::UrlForLog(url, true).c_str());
    }
    return ok;
}

} // namespace

bool PostForm(std::string& reply, const std::string& url, const FormFields& fields, const std::atomic<bool>* abort)
{
    HttpTransferOptions options;
    options.abort = abort;
    return PostForm(reply, url, fields, options);
}

bool PostForm(std::string& reply, const std::string& url, const FormFields& fields,
              const HttpTransferOptions& options)
{
    reply.clear();
    CURL* handle = curl_easy_init();
    if (!handle) {
        WriteLog("Failed to init curl\n");
        return false;
    }
    curl_mime* form = curl_mime_init(handle);
    for (const auto& [name, contents] : fields) {
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, name.c_str());
        // The explicit size lets a value contain zero bytes; libcurl copies the data.
        curl_mime_data(part, contents.data(), contents.size());
    }
    if (!options.fileField.empty()) {
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, options.fileField.c_str());
        // This return comes before RunTransfer, which otherwise frees the handle, so both form and
        // handle are released here.
        if (curl_mime_filedata(part, options.fileHostPath.c_str()) != CURLE_OK) {
            WriteLog("Form post: the file of \"%s\" cannot be read\n", options.fileField.c_str());
            curl_mime_free(form);
            curl_easy_cleanup(handle);
            return false;
        }
    }
    const bool ok = RunTransfer(handle, form, &reply, url, options);
    curl_mime_free(form);
    // Drops what arrived before a failure, such as the body of an error page or a partial answer.
    if (!ok)
        reply.clear();
    return ok;
}

bool FetchUrl(const std::string& url, const HttpTransferOptions& options)
{
    CURL* handle = curl_easy_init();
    if (!handle) {
        WriteLog("Failed to init curl\n");
        return false;
    }
    // RunTransfer frees the handle. With a null reply and no sink, the bytes are counted against
    // the limit and discarded.
    return RunTransfer(handle, nullptr, nullptr, url, options);
}
