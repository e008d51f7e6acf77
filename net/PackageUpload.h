#pragma once
// The package upload to the community web site: a multipart post to "<site>/package/upload2"
// with the fields "username" (the site user name in lower case), "password" (the digest the
// profile stores), "extra" (MD5 of the user name's MD5 and a salt) and the file part
// "upload". The site answers a token; the confirmation address
// "<site>/package/confirm/<token>/<user MD5>/<password>/<extra>" is then opened in the
// browser. Runs on a worker; the address and the digests never reach the log.
#include <atomic>
#include <string>

// The site's base address (the build setting FLIMBS_SITE_URL); empty: uploads are manual.
std::string PackageSiteUrl();

struct PackageUploadRequest {
    std::string siteUrl;
    std::string userName;
    std::string passwordDigest;
    std::string packageHostPath;
    long timeoutSeconds = 30; // the whole transfer
};

struct PackageUploadResult {
    bool uploaded = false;
    std::string confirmUrl; // empty unless uploaded
};

// "Bob" -> the two digests of the form.
std::string PackageUserDigest(const std::string& userName);
std::string PackageExtraDigest(const std::string& userName);
// The token of a site answer: its text without surrounding blanks when it is made only of
// letters, digits, '-' and '_'; "" otherwise.
std::string PackageUploadToken(const std::string& answer);

// Sends the package; `status` follows the bytes sent and ends at -1. `stop` ends it within
// about a second. On success the confirmation address is opened (OpenUrl).
PackageUploadResult UploadPackage(const PackageUploadRequest& request, std::atomic<int>& status,
                                  const std::atomic<bool>* stop);
