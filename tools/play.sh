#!/usr/bin/env bash
# Starts the game in a window; with no display, runs the headless demo.
# Until the window draws the widget UI, the window opens on the demo course,
# where the truck is driven with the keyboard or a controller; pass
# `--scene Start` to begin at the start screen instead.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
shift || true
if [ $# -eq 0 ]; then set -- --scene Demo; fi
exec "$build/bin/brambleyard" --assets "$here/assets" "$@"
