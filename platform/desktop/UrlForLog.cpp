/*
 * Cuts a web address down to its loggable parts by locating the scheme, authority and path and
 * copying only those, so query and fragment are never appended.
 */
#include "platform/desktop/UrlForLog.h"

#include <algorithm>

namespace platform {

std::string UrlForLog(const std::string& url, bool withPath)
{
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos || url.find_first_of("/?#@") < schemeEnd) {
        const size_t colon = url.find(':');
        if (colon == std::string::npos || url.find('@') != std::string::npos || url.find_first_of("/?#") < colon)
            return "(address)";
        return url.substr(0, colon) + ":...";
    }
    const size_t authorityStart = schemeEnd + 3;
    const size_t pathStart = std::min(url.find_first_of("/?#", authorityStart), url.size());
    std::string authority = url.substr(authorityStart, pathStart - authorityStart);
    // The last "@" counts: "a@b@host" becomes "host".
    if (const size_t at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);
    const size_t pathEnd = std::min(url.find_first_of("?#", pathStart), url.size());
    const std::string path = url.substr(pathStart, pathEnd - pathStart);
    std::string shown = url.substr(0, authorityStart) + authority;
    if (withPath)
        shown += path;
    else if (!path.empty() && path != "/")
        shown += "/...";
    return shown;
}

} // namespace platform
