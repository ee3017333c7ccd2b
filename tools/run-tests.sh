#!/usr/bin/env bash
# Runs the whole CTest suite of one build tree. Windowed tests need a display:
# without one, the script runs itself again inside a virtual X server (Xvfb)
# with Mesa's software OpenGL.
set -euo pipefail
build=${1:?usage: run-tests.sh BUILD_DIR}
jobs=${JOBS:-$(nproc)}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${BY_UNDER_XVFB:-}" ] && command -v xvfb-run >/dev/null; then
  export BY_UNDER_XVFB=1 LIBGL_ALWAYS_SOFTWARE=1
  exec xvfb-run -a -s "-screen 0 1280x720x24" bash "$0" "$@"
fi

ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600 --no-tests=error
