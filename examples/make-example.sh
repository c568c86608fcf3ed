#!/usr/bin/env bash
# Writes the example stack: examples/make-example.sh HXMKSTACK OUT
# The stack "Hello" has the script examples/hello-stack.hxs, two cards and a substack.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 HXMKSTACK OUT" >&2; exit 2; }
here=$(dirname "$0")
"$1" "$2" --name Hello --script "$here/hello-stack.hxs" --card First --card Second \
  --substack Help --card Page
