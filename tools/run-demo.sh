#!/usr/bin/env bash
# Runs the bundled demo cabinet: tlvbios drives the cycle of the front-end
# and the launcher in demo/cabinet.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/make-demo.sh
cd demo/cabinet
code=0
../../build/bin/tlvbios run "$@" || code=$?
echo "The cabinet's cycle ended with code $code; its log is demo/cabinet/Talvoren.LOG"
exit $code
