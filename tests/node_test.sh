#!/bin/sh
# Runs the Node test files given (node --test, its report as TAP, which stays short). Where
# Node is missing it says so and skips (exit 77), except in CI (CI set, to anything but
# false or 0), where that fails.
set -eu
if ! command -v node >/dev/null 2>&1; then
  if [ -n "${CI:-}" ] && [ "${CI:-}" != false ] && [ "${CI:-}" != 0 ]; then
    echo "the Node tests need node, which CI must install" >&2
    exit 1
  fi
  echo "skipping the Node tests: node is not installed"
  exit 77
fi
exec node --test --test-reporter=tap "$@"
