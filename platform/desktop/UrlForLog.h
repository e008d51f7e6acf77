#pragma once
// The form of a web address that may stand in a log: user information, query and fragment
// never do (an account's name, password or digest may travel in them).
#include <string>

namespace platform {

// Scheme, host and port, then the path when `withPath` is set, else "/..." for a path that
// was left out. An address without "scheme://" keeps only its scheme word, and nothing at
// all when it holds an "@".
std::string UrlForLog(const std::string& url, bool withPath);

} // namespace platform
