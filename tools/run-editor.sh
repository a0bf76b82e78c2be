#!/usr/bin/env bash
# Builds the Windows editor, makes a sample save in the build folder and opens
# the editor under wine: on your display when DISPLAY is set, otherwise on a
# private Xvfb display, where it selects the sample save and takes a
# screenshot. Installs missing Debian packages first when run as root.
#   PG_BUILD_DIR  the build folder (default build/windows, the windows preset's)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib/packages.sh
source tools/lib/editor.sh
pg_ensure_packages "${pg_editor_packages[@]}"

build=${PG_BUILD_DIR:-build/windows}
pg_build_editor "$build"
sample=$(pg_make_sample "$build")

if [ -n "${DISPLAY:-}" ]; then
    echo "Sample save: $sample (Browse to it: drive Z: is the Linux root)"
    echo "Opening the editor; close its window to end."
    pg_wine_x11 "$build" wine-prefix-x11 'app\vorlitane.exe'
else
    shot="$build/editor-screenshot.png"
    echo "No display: running the editor on a private Xvfb display."
    pg_screenshot_editor "$build" "$shot"
    echo "Sample save: $sample"
    echo "Screenshot: $shot"
fi
