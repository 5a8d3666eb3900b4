#!/usr/bin/env bash
# make_doc_fixtures.sh: saves the DOCX fixtures of the Word tests as Word
# 97-2003 files with LibreOffice, into tests/docs/readers/data, where the
# tests read them (LibreOffice never runs in the tests themselves). The
# DOCX come from the test binary of BUILD (default build/asan), which
# copies its fixtures into QUIRELLE_FIXTURE_OUT.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-$here/../build/asan}
tests=$build/tests/docs/readers/test_docs_readers
[[ -x $tests ]] || { echo "missing $tests (build test_docs_readers)" >&2; exit 1; }
command -v soffice >/dev/null || { echo "soffice is not installed (bench/word_peers.sh)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/docx" "$work/doc"
QUIRELLE_FIXTURE_OUT=$work/docx timeout 600 "$tests" --gtest_filter='WordDocxPdf.AnA4*:WordDocxPdf.Lists*:WordDocxTable.TablesRead*:WordHeadersPdf.TitleEven*:WordDrawingsPdf.Pictures*' >/dev/null
timeout 300 soffice -env:UserInstallation="file://$work/profile" --headless --norestore \
  --convert-to doc --outdir "$work/doc" "$work"/docx/*.docx >/dev/null 2>&1
data=$here/../tests/docs/readers/data
mkdir -p "$data"
for f in "$work"/doc/*.doc; do
  cp "$f" "$data/"
  echo "$(basename "$f"): $(stat -c %s "$f") bytes"
done
