#!/usr/bin/env bash
# Tries the generative tools against the local fake backend: builds (Release),
# starts vistaloom-fake-backend on 127.0.0.1, starts Vistaloom with a fresh
# home folder and its settings pointing at the backend, and stops the backend
# when the program exits. Arguments pass through to the program.
# With --screen NAME it opens that screen of the screenshot program in a
# window instead (its fixtures under a throw-away folder), so screens that
# nothing presents yet can be tried against the backend.
source "$(dirname "$0")/common.sh"

SCREEN=""
ARGS=()
while (($#)); do
  case "$1" in
    --screen)
      if (($# < 2)); then
        echo "--screen needs a screen name" >&2
        exit 2
      fi
      SCREEN="$2"
      shift 2
      ;;
    --screen=*)
      SCREEN="${1#--screen=}"
      shift
      ;;
    *)
      ARGS+=("$1")
      shift
      ;;
  esac
done

vl_install_packages
SCREENSHOTS=OFF
[[ -n "$SCREEN" ]] && SCREENSHOTS=ON
vl_build Release "$ROOT/build/release" -DVISTALOOM_BUILD_TESTS=OFF -DVISTALOOM_BUILD_SCREENSHOTS="$SCREENSHOTS"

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
if [[ -n "$SCREEN" ]]; then
  "$ROOT/build/release/tools/vl_screenshots" --show "$SCREEN" "${ARGS[@]}" || status=$?
else
  "$ROOT/build/release/vistaloom" "${ARGS[@]}" || status=$?
fi
exit "$status"
