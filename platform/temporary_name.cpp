/*
 * Draws random file names until one can be created. The name is not looked up beforehand: create
 * itself reports a taken one as alreadyExists, which leaves no gap between check and creation. The
 * path that worked is returned with the handle.
 */
#include "platform/temporary_name.h"

#include <random>
#include <utility>

#include "base/path.h"

namespace vorlitane {

namespace {

constexpr int maximumAttempts = 100;

}  // namespace

std::string randomNamePart() {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Seeded once per process; random_device alone may be slow on some systems.
    static std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    // Both bounds are inclusive, and sizeof counts the closing zero: 37 - 2 = 35 is the index of
    // '9', the last character.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string part(12, ' ');
    for (char& c : part) {
        c = alphabet[pick(generator)];
    }
    return part;
}

result<temporaryFile> createWithFreshName(const std::string& folder, const std::string& prefix,
                                          const std::string& suffix,
                                          const std::function<result<fileHandle>(const std::string&)>& create,
                                          const std::function<std::string()>& namePart) {
    for (int attempt = 1;; ++attempt) {
        std::string name = prefix;
        name.append(namePart()).append(suffix);
        std::string path = joinPath(folder, name);
        auto created = create(path);
        if (created.ok()) {
            return temporaryFile{*created, std::move(path)};
        }
        // A collision on attempt 100 returns alreadyExists; an error such as accessDenied ends the
        // loop on the first attempt.
        if (created.err().code() != errorCode::alreadyExists || attempt == maximumAttempts) {
            return std::move(created).err();
        }
    }
}

}  // namespace vorlitane
