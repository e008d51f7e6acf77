#include "net/FormPost.h"

#include "app/Log.h"

#include <curl/curl.h>

namespace {

struct FormTransfer {
    std::string* reply = nullptr;
    const std::atomic<bool>* abort = nullptr;
    bool oversized = false;
};

size_t AppendFormAnswer(char* bytes, size_t size, size_t count, void* target)
{
    auto* transfer = static_cast<FormTransfer*>(target);
    const size_t length = size * count;
    if (transfer->abort && *transfer->abort)
        return 0;
    if (transfer->reply->size() + length > kMaxFormAnswerBytes) {
        transfer->oversized = true;
        return 0;
    }
    transfer->reply->append(bytes, length);
    return length;
}

int FormProgress(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* transfer = static_cast<const FormTransfer*>(target);
    return transfer->abort && *transfer->abort ? 1 : 0;
}

} // namespace

bool PostForm(std::string& reply, const std::string& url, const FormFields& fields, const std::atomic<bool>* abort)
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
        curl_mime_data(part, contents.data(), contents.size());
    }
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    char errorBuffer[CURL_ERROR_SIZE] = "";
    FormTransfer transfer;
    transfer.reply = &reply;
    transfer.abort = abort;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxFormAnswerBytes));
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &FormProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppendFormAnswer);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);

    const CURLcode code = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(handle);
    curl_mime_free(form);
    curl_slist_free_all(headers);

    const bool aborted = abort && *abort;
    bool ok = code == CURLE_OK && status >= 200 && status <= 299;
    if (aborted) {
        ok = false;
    } else if (transfer.oversized || code == CURLE_FILESIZE_EXCEEDED) {
        WriteLog("Answer refused: more than %zu bytes from %s\n", kMaxFormAnswerBytes, url.c_str());
        ok = false;
    } else if (code != CURLE_OK) {
        WriteLog("Curl Error: %s\n", errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    } else if (!ok) {
        WriteLog("Answer refused: HTTP status %ld from %s\n", status, url.c_str());
    }
    if (!ok)
        reply.clear();
    return ok;
}
