#!/usr/bin/env bash
# Tries the generative tools against the local fake backend: builds (Release),
# starts vistaloom-fake-backend on 127.0.0.1, starts Vistaloom with a fresh
# home folder and its settings pointing at the backend, and stops the backend
# when the program exits. Arguments pass through to the program.
source "$(dirname "$0")/common.sh"
vl_install_packages
vl_build Release "$ROOT/build/release" -DVISTALOOM_BUILD_TESTS=OFF

BACKEND="$ROOT/build/release/vistaloom-fake-backend"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/vistaloom-try.XXXXXX")"
BACKEND_PID=""

cleanup() {
  if [[ -n "$BACKEND_PID" ]]; then
    kill "$BACKEND_PID" 2>/dev/null || true
    wait "$BACKEND_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# The backend prints "key=value" lines, then "ready"; read them through a pipe.
mkfifo "$WORK/backend.out"
"$BACKEND" --port 0 >"$WORK/backend.out" &
BACKEND_PID=$!
exec 3<"$WORK/backend.out"

export VISTALOOM_HOME="$WORK/home"
mkdir -p "$VISTALOOM_HOME"
ready=0
while IFS= read -r -t 30 line <&3; do
  if [[ "$line" == "ready" ]]; then
    ready=1
    break
  fi
  key="${line%%=*}"
  value="${line#*=}"
  # Settings keys are plain names; anything else is not a setting.
  [[ "$key" =~ ^[A-Za-z0-9_]+$ ]] || continue
  export "VISTALOOM_${key^^}=$value"
  [[ "$key" == ai_proxy_partial_key ]] || echo "  $key=$value"
done
exec 3<&-
if ((!ready)); then
  echo "The fake backend did not start." >&2
  exit 1
fi
echo "Fake backend running (pid $BACKEND_PID); home folder $VISTALOOM_HOME"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "No display found: running on Qt's offscreen platform (nothing will be shown)."
  export QT_QPA_PLATFORM=offscreen
fi
status=0
"$ROOT/build/release/vistaloom" "$@" || status=$?
exit "$status"
