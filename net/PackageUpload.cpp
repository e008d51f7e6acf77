/*
 * Uploads a package to the site as a form post and opens the page where the user confirms it. The
 * site's answer is reduced to a token, which becomes part of the confirmation address together
 * with digests of the user's name and password. Progress goes out through the shared status: bytes
 * sent while the transfer runs, -1 once it is over.
 */
#include "net/PackageUpload.h"

#include "app/Log.h"
#include "app/Md5.h"
#include "app/StringUtil.h"
#include "net/FormPost.h"
#include "platform/desktop/OpenUrl.h"

#include <algorithm>
#include <cctype>
#include <climits>

#ifndef FLIMBS_SITE_URL
#define FLIMBS_SITE_URL ""
#endif

namespace {

constexpr const char* kExtraSalt = "tr7ka";
constexpr size_t kMaxTokenBytes = 256;

} // namespace

std::string PackageSiteUrl()
{
    return FLIMBS_SITE_URL;
}

std::string PackageUserDigest(const std::string& userName)
{
    // Lower-casing first gives "Anna" and "anna" the same digest, in step with the lower-cased
    // username field of the form.
    return Md5String(ToLowerAscii(userName));
}

std::string PackageExtraDigest(const std::string& userName)
{
    return Md5String(PackageUserDigest(userName) + kExtraSalt);
}

// The token becomes one segment of a URL path, so only letters, digits, '-' and '_' pass. An
// answer such as "a/b" or an HTML error page gives an empty string, which the caller treats as no
// token.
std::string PackageUploadToken(const std::string& answer)
{
    const std::string token = Trim(answer);
    if (token.empty() || token.size() > kMaxTokenBytes)
        return {};
    // Taking unsigned char matters: isalnum is undefined for the negative values a plain char can
    // hold.
    const bool plain = std::all_of(token.begin(), token.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_';
    });
    return plain ? token : std::string();
}

PackageUploadResult UploadPackage(const PackageUploadRequest& request, std::atomic<int>& status,
                                  const std::atomic<bool>* stop)
{
    PackageUploadResult result;
    if (request.siteUrl.empty()) {
        status.store(-1);
        return result;
    }
    const FormFields fields = {{"username", ToLowerAscii(request.userName)},
                               {"password", request.passwordDigest},
                               {"extra", PackageExtraDigest(request.userName)}};
    HttpTransferOptions options;
    options.abort = stop;
    options.totalTimeoutSeconds = request.timeoutSeconds;
    options.fileField = "upload";
    options.fileHostPath = request.packageHostPath;
    options.refusal = "Package upload refused";
    options.uploadProgress = [&status](long long sent) {
        // Clamped because the count is wider than the status: 3000000000 is stored as 2147483647.
        // The lower bound keeps a negative count from looking like the -1 that marks the end.
        status.store(static_cast<int>(std::clamp<long long>(sent, 0, INT_MAX)));
    };
    std::string answer;
    const bool sent = PostForm(answer, request.siteUrl + "/package/upload2", fields, options);
    const std::string token = sent ? PackageUploadToken(answer) : std::string();
    if (sent && token.empty())
        WriteLog("Package upload: the site's answer holds no usable token\n");
    if (!token.empty()) {
        result.uploaded = true;
        result.confirmUrl = request.siteUrl + "/package/confirm/" + token + "/" + PackageUserDigest(request.userName) +
                            "/" + request.passwordDigest + "/" + PackageExtraDigest(request.userName);
        // A browser that won't open doesn't undo the upload; the caller still gets uploaded set
        // and the address in confirmUrl.
        if (!platform::OpenUrl(result.confirmUrl))
            WriteLog("Package upload: the confirmation page could not be opened\n");
        WriteLog("Package upload: sent %s\n", request.packageHostPath.c_str());
    }
    // Stored on success and failure alike, so the outcome has to be read from the result, not from
    // the status.
    status.store(-1);
    return result;
}
