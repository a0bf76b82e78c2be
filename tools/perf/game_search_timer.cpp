// Times the first run's search for the game on this machine's drives, as the
// editor at the given path would run it; natively and under wine.
//
//   game_search_timer <editor path> [runs]
//
// Prints the places searched, the game folders found, and the time of the
// first search (file-system caches as they were) and of the following ones.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "first_run/game_search.h"

int main(int argc, char** argv) {
    using namespace vorlitane;
    if (argc < 2) {
        std::fprintf(stderr, "usage: game_search_timer <editor path> [runs]\n");
        return 2;
    }
    const std::string editor = argv[1];
    const int runs = argc > 2 ? std::max(1, std::stoi(argv[2])) : 21;
    const std::vector<drive> drives = systemDrives();
    for (const drive& disk : drives) {
        std::printf("drive %s: %s\n", disk.root.c_str(),
                    disk.kind == driveKind::optical ? "CD/DVD"
                    : disk.kind == driveKind::fixed ? "fixed"
                                                    : "not searched");
    }
    std::vector<double> times;
    std::vector<std::string> found;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        found = findGameFolders(drives, editor, systemFileSystem());
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        times.push_back(took.count());
    }
    for (const std::string& place : searchPlaces(drives, editor, systemFileSystem())) {
        std::printf("place: %s\n", place.c_str());
    }
    for (const std::string& folder : found) {
        std::printf("found: %s\n", folder.c_str());
    }
    const double first = times.front();
    std::vector<double> rest(times.begin() + (runs > 1 ? 1 : 0), times.end());
    std::sort(rest.begin(), rest.end());
    std::printf("first search: %.2f ms; then, over %zu runs: median %.2f ms, fastest %.2f ms, slowest %.2f ms\n", first,
                rest.size(), rest[rest.size() / 2], rest.front(), rest.back());
    return 0;
}
