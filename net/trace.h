#pragma once

#include <cstddef>

// Writes data to standard output as the network trace (--trace), without
// ever waiting for it: what standard output cannot take at once is dropped.
void writeTrace(const char *data, std::size_t length);
