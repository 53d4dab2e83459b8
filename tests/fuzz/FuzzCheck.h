#pragma once
// A property of a fuzz target: a failure prints what broke and aborts, which
// libFuzzer and the corpus driver both report with the input that caused it.

#include <cstdio>
#include <cstdlib>

inline void fuzzCheck(bool holds, const char* property)
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}
