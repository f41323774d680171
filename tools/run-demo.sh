#!/usr/bin/env bash
# Runs the bundled demo cabinet. Until the front-end exists, it says what is built.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Built so far (build/bin):"
ls -1 build/bin | grep -v '^test_' | sed 's/^/  /'
echo "The front-end and the demo cabinet come with the start-up work; run 'make test' for the tests."
