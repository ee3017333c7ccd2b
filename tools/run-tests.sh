#!/usr/bin/env bash
# Runs the whole CTest suite of one build tree. Windowed tests need a display:
# without one, the suite runs inside a virtual X server (Xvfb) with Mesa's
# software OpenGL.
set -euo pipefail
build=${1:?usage: run-tests.sh BUILD_DIR}
jobs=${JOBS:-$(nproc)}

run() {
  ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600 --no-tests=error
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  export LIBGL_ALWAYS_SOFTWARE=1
  export -f run
  export build jobs
  xvfb-run -a -s "-screen 0 1280x720x24" bash -c run
else
  run
fi
