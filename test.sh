#!/usr/bin/env bash
# Sets up what is missing, builds and runs every test.
source "$(dirname "$0")/scripts/common.sh"
vl_install_packages
vl_build Release "$ROOT/build/test" -DVISTALOOM_BUILD_TESTS=ON
cd "$ROOT/build/test"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" "$@"
