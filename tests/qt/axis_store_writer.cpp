// The axis store's kill-safety writer: makes the numbered writes of axis_store_write_sequence.h
// into the store FILE, starting after the last write the store holds, until it is killed or has
// made COUNT writes.
// Usage: doz_axis_store_writer FILE [COUNT]
// Prints "ready" before its first write; exits 1 when a save fails, 2 on a store it cannot place
// in the sequence or controllers it cannot open.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/qt/axis_store_write_sequence.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [COUNT]\n", argv[0]);
        return 2;
    }
    const unsigned long long count = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto done = axis_store_sequence::WrittenCount(text);
    axis_store_sequence::Controllers controllers;
    if (!done || !controllers.Open()) return 2;
    PlonduSetAxisStorePath(argv[1]);

    std::puts("ready");
    std::fflush(stdout);
    for (unsigned long long i = 1; count == 0 || i <= count; ++i) {
        if (const std::int16_t failed = controllers.Write(*done + i)) {
            std::fprintf(stderr, "write %llu: %d %s\n", *done + i, failed, PlonduStoreWriteError());
            return 1;
        }
    }
    return 0;
}
