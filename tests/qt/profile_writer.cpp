// The kill-safety test's writer: writes the numbered sequence (profile_write_sequence.h) into the
// settings file through the Qt backend's profile write, starting after the last write the file
// holds, until it is killed or has made COUNT writes.
// Usage: doz_profile_writer FILE [COUNT]
// Prints "ready" before its first write; exits 1 when a write fails, 2 on a file it cannot
// place in the sequence.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/profile.h"
#include "tests/qt/profile_write_sequence.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [COUNT]\n", argv[0]);
        return 2;
    }
    const char* path = argv[1];
    const unsigned long long count = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto done = profile_sequence::WrittenCount(text);
    if (!done) return 2;

    std::puts("ready");
    std::fflush(stdout);
    for (unsigned long long i = 1; count == 0 || i <= count; ++i) {
        const std::uint64_t n = *done + i;
        const auto& key = profile_sequence::KeyOf(n);
        if (!WritePrivateProfileStringA(key.section, key.key, profile_sequence::ValueOf(n).c_str(),
                                        path)) {
            return 1;
        }
    }
    return 0;
}
