#!/usr/bin/env bash
# Makes docs/screenshot.png: the editor with the sample save selected, under
# wine on a private Xvfb display (whatever display you have), with wine's
# virtual desktop drawing the title bar.
#   PG_BUILD_DIR  the build folder (default build/windows, the windows preset's)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib/packages.sh
source tools/lib/editor.sh
pg_ensure_packages "${pg_editor_packages[@]}"

build=${PG_BUILD_DIR:-build/windows}
pg_build_editor "$build"
pg_make_sample "$build" >/dev/null
unset DISPLAY
pg_screenshot_editor "$build" docs/screenshot.png
echo "docs/screenshot.png"
