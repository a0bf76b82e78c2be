#!/usr/bin/env bash
# Builds everything and runs every test: native, sanitizers, Windows under
# wine (headless), the release package with editors made from it, static
# checks and a bounded fuzz run. Installs missing
# Debian packages first when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib/packages.sh
pg_ensure_packages "${pg_required_packages[@]}"

jobs=$(nproc)
step() { printf '\n==== %s\n' "$*"; }

run_preset() {
    local preset=$1
    step "build: $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    step "test: $preset"
    ctest --preset "$preset" -j "$jobs" | tee "build/$preset/ctest.log"
    # A test skips itself (ctest's SKIP_RETURN_CODE) only where the machine
    # cannot run it; this run stands for every machine, so a skip fails it.
    if grep -q '(Skipped)$' "build/$preset/ctest.log"; then
        echo "test-all: a test above was skipped; every test must run here" >&2
        exit 1
    fi
}

step "static checks"
tools/check-format.sh

run_preset native
step "clang-tidy"; tools/check-tidy.sh
run_preset sanitize
run_preset windows

# The editor users download: its import table is checked here; the windows
# preset runs everything else on the same sources. Then the packages for
# players (Windows zip, Linux archive), and editors made from them.
step "release packages, and editors made from them (tests/release/)"
package=$(tools/make-release.sh)
step "test: release editor imports"
cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DEXE=build/release/app/vorlitane.exe -P tests/window/check_imports.cmake
tests/release/made_editor_test.sh "$package"

step "fuzz: 60 s per target"; tools/fuzz.sh 60

step "all tests passed"
