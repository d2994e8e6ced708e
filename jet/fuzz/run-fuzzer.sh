#!/usr/bin/env bash
# run-fuzzer.sh [SECONDS]: fuzzes the reader, seeded from the fixture files.
# The corpus grows in build/native/out/jet_fuzz_corpus; findings land in
# build/native/out/jet_fuzz_findings.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-600}
out=build/native/out
mkdir -p "$out/jet_fuzz_corpus" "$out/jet_fuzz_findings"
# the target's own options (its time-out among them), one a line
mapfile -t options < <(grep '^-' jet/fuzz/fuzz_reader.options)
exec "$out/jet_fuzz_reader" "${options[@]}" -max_total_time="$seconds" -max_len=300000 \
  -artifact_prefix="$out/jet_fuzz_findings/" -print_final_stats=1 \
  "$out/jet_fuzz_corpus" ../shared/fixtures/mdb
