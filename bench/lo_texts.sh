#!/usr/bin/env bash
# lo_texts.sh OUTDIR DIR...: LibreOffice's plain text of every Word file
# (.doc, .docx, .rtf) in the folders, as OUTDIR/<name without extension>.txt
# in UTF-8, for word-recall comparisons. A bench tool: LibreOffice is never a
# test dependency. Each file gets two minutes; soffice runs with a profile of
# its own in a temporary folder, so a desktop session's settings play no part.
set -euo pipefail
if [[ $# -lt 2 ]]; then
  echo "usage: lo_texts.sh OUTDIR DIR..." >&2
  exit 2
fi
command -v soffice >/dev/null || { echo "soffice is not installed" >&2; exit 1; }
out=$1
shift
mkdir -p "$out"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
converted=0 failed=0
for dir in "$@"; do
  while IFS= read -r -d '' file; do
    if timeout 120 soffice -env:UserInstallation="file://$profile" --headless --norestore \
         --convert-to "txt:Text (encoded):UTF8" --outdir "$out" "$file" >/dev/null 2>&1 &&
       [[ -f "$out/$(basename "${file%.*}").txt" ]]; then
      converted=$((converted + 1))
    else
      echo "not converted: $file" >&2
      failed=$((failed + 1))
    fi
  done < <(find -L "$dir" -maxdepth 1 -type f \( -iname '*.doc' -o -iname '*.docx' -o -iname '*.rtf' \) -print0 | sort -z)
done
echo "lo_texts: $converted converted, $failed not converted, texts in $out"
