#pragma once
// Words from the system's cryptographic random source, for values a peer must not guess.
#include <cstdint>

uint64_t SecureRandom64();
