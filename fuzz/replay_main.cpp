// Runs a fuzz target without libFuzzer: every file of the target's corpus folder, then every
// path given on the command line (files, or folders read recursively), each through
// LLVMFuzzerTestOneInput once. Any build can thus check that the corpus still loads without a
// crash; ctest runs it as Fuzz.<name>Corpus.
//
//     build/release/fuzz/save_data_replay [crash-1234 more/inputs/]

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

/// The files under `path` (itself when it is a file), sorted so that runs are repeatable.
bool CollectFiles(const std::filesystem::path& path, std::vector<std::filesystem::path>& files) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        files.push_back(path);
        return true;
    }
    if (!std::filesystem::is_directory(path, ec)) {
        std::fprintf(stderr, "replay: %s: no such file or folder\n", path.c_str());
        return false;
    }
    std::vector<std::filesystem::path> found;
    for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) found.push_back(it->path());
    }
    if (ec) {
        std::fprintf(stderr, "replay: %s: %s\n", path.c_str(), ec.message().c_str());
        return false;
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    bool ok = CollectFiles(TAPSTRIKE_FUZZ_CORPUS_DIR, files);
    for (int i = 1; i < argc; ++i)
        ok = CollectFiles(argv[i], files) && ok;
    if (files.empty()) {
        std::fprintf(stderr, "replay: no inputs found; the corpus folder is %s\n",
                     TAPSTRIKE_FUZZ_CORPUS_DIR);
        return 1;
    }
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        if (in.bad()) {
            std::fprintf(stderr, "replay: %s: cannot read the file\n", file.c_str());
            ok = false;
            continue;
        }
        // The data pointer of an empty input is not null in libFuzzer either.
        static constexpr std::uint8_t Empty = 0;
        (void)LLVMFuzzerTestOneInput(bytes.empty() ? &Empty : bytes.data(), bytes.size());
    }
    std::printf("replay: %zu inputs ran without a crash\n", files.size());
    return ok ? 0 : 1;
}
