#!/bin/sh
# A page's test in headless Chromium: in_chromium.sh TEST.mjs SIMULATOR WORK_FOLDER runs
# the test (replay_page_test.mjs, live_page_test.mjs) with Node. Where Chromium or Node is
# missing it says so and skips (exit 77), except in CI (CI set, to anything but false or
# 0), where that fails.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
missing=""
command -v node >/dev/null 2>&1 || missing="node"
browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || missing="${missing:+$missing and }chromium"
if [ -n "$missing" ]; then
  if [ -n "${CI:-}" ] && [ "${CI:-}" != false ] && [ "${CI:-}" != 0 ]; then
    echo "the browser test needs $missing, which CI must install" >&2
    exit 1
  fi
  echo "skipping the browser test: $missing is not installed"
  exit 77
fi
exec node "$here/$1" "$2" "$3" "$browser"
