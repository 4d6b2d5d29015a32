#!/usr/bin/env bash
# Sets up what is missing, builds (Release) and starts Vistaloom.
# Arguments pass through to the program.
source "$(dirname "$0")/scripts/common.sh"
vl_install_packages
vl_build Release "$ROOT/build/release" -DVISTALOOM_BUILD_TESTS=OFF
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "No display found: running on Qt's offscreen platform (nothing will be shown)."
  export QT_QPA_PLATFORM=offscreen
fi
exec "$ROOT/build/release/vistaloom" "$@"
