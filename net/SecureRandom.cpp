/*
 * Fills a 64-bit word from getrandom, looping over short reads and calls interrupted by a signal;
 * other failures throw instead of returning a partly filled word.
 */
#include "net/SecureRandom.h"

#include "app/GameException.h"

#include <cerrno>
#include <sys/random.h>

uint64_t SecureRandom64()
{
    uint64_t value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
        if (n > 0)
            got += size_t(n);
        else if (errno != EINTR)
            throw GameException("No cryptographic random source");
    }
    return value;
}
