// SPDX-License-Identifier: GPL-3.0-or-later
// A fuzz target's inputs run again, without libFuzzer: every file of each
// folder named (its seed corpus, the inputs that once crashed it) through
// LLVMFuzzerTestOneInput, in name order. A folder that cannot be read or
// holds no file fails the run, so that a moved corpus is never replayed
// as nothing. So does an input for which the process held more memory than
// any reader needs (each bounds what it holds to a few MiB): libFuzzer
// calls that out of memory, and a plain run would pass it by.
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// No input of a corpus is larger; a larger file is no input of ours.
constexpr std::uintmax_t kMostInputBytes = std::uintmax_t{16} << 20;
// The most the process may hold at its peak, in KiB: far above what the
// readers and the sanitizers' own bookkeeping take, far below what an
// allocation sized by a hostile count takes.
constexpr long kMostResidentKiB = 1L << 20;

// The regular files of folder, sorted; false when it cannot be listed.
bool FilesOf(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error))
        if (entries->is_regular_file(error)) files.push_back(entries->path());
    if (error) {
        std::fprintf(stderr, "%s: %s\n", folder.c_str(), error.message().c_str());
        return false;
    }
    std::sort(files.begin(), files.end());
    return true;
}

bool Replay(const std::filesystem::path& input)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(input, error);
    if (error || size > kMostInputBytes) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error ? error.message().c_str() : "larger than any input");
        return false;
    }
    std::vector<char> bytes(static_cast<std::size_t>(size));
    std::ifstream file(input, std::ios::binary);
    if (!file.read(bytes.data(), std::streamsize(bytes.size())) || file.peek() != std::ifstream::traits_type::eof()) {
        std::fprintf(stderr, "%s: cannot be read whole\n", input.c_str());
        return false;
    }
    std::fprintf(stderr, "replaying %s (%zu bytes)\n", input.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    rusage used{};
    if (getrusage(RUSAGE_SELF, &used) != 0 || used.ru_maxrss > kMostResidentKiB) {
        std::fprintf(stderr, "%s: the process held %ld MiB, more than the %ld MiB any input may need\n", input.c_str(),
                     used.ru_maxrss >> 10, kMostResidentKiB >> 10);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::vector<std::filesystem::path> files;
        if (!FilesOf(argv[i], files)) return 1;
        if (files.empty()) {
            std::fprintf(stderr, "%s holds no input\n", argv[i]);
            return 1;
        }
        for (const auto& input : files)
            if (!Replay(input)) return 1;
        std::printf("%s: %zu inputs replayed\n", argv[i], files.size());
    }
    return 0;
}
