#pragma once

#include <cstddef>

// Reads one line, byte by byte, into buffer (at most size - 1 bytes and a
// NUL): up to and including its line feed, or what fits, or what came before
// the end. readByte(char *) gives 1 for a byte, 0 at the end, < 0 on an
// error. Returns buffer, or nullptr on an error. size must be above 0.
template <typename ReadByte> char *readLineBytes(char *buffer, std::size_t size, ReadByte readByte)
{
    std::size_t stored = 0;
    int result = 0;
    while (stored + 1 < size) {
        result = readByte(buffer + stored);
        if (result <= 0)
            break;
        if (buffer[stored++] == '\n')
            break;
    }
    buffer[stored] = '\0';
    return result < 0 ? nullptr : buffer;
}
