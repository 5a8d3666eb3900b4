#!/usr/bin/env bash
# word_corpus.sh [--ext EXT] [--pdf-texts] [--header-words] [--rich-text-road] OUTDIR DIR...: our Word to PDF
# road against LibreOffice over the files of one extension (docx by default;
# doc for Word 97-2003 files, rtf for RTF files through the framework's own
# reader (convert_document --framework-rtf), whatever the letter case) in the
# folders, one extension at a time because base names collide (unicode.docx
# beside unicode.rtf).
#   1. bench/convert_document --peers writes ours to OUTDIR/EXT and
#      LibreOffice's PDFs to OUTDIR/EXT/peers, with both wall times;
#      bench/lo_texts.sh writes LibreOffice's texts to OUTDIR/EXT/lo.
#      LibreOffice's batch can stop silently part way: every PDF or text
#      still missing is redone one file at a time. With --pdf-texts the
#      texts are pdftotext's of LibreOffice's PDFs instead (one soffice
#      call a file for the texts takes long on a busy machine).
#   2. Per file: qpdf --check of ours, pdfinfo page counts of both, and
#      bench/textdiff --words of our pdftotext text against LibreOffice's.
#      With --rich-text-road RTF files take the rich-text road (the one the
#      program takes for ".rtf") instead of the framework's reader.
#   3. The figures: files converted, qpdf clean, median word recall, the
#      share of files whose page count is within 10% (or 1 page) of
#      LibreOffice's, the files whose PDF holds as many images (pdfimages
#      -list) as LibreOffice's, and each file under a bar (recall < 0.97, page count
#      off, not converted) with the features its document part holds that
#      our road does not lay out yet (tables, pictures, headers, notes,
#      comments, tracked changes).
#   4. With --header-words: the words of the header and footer parts
#      counted page by page in our PDF's text and in LibreOffice's PDF's
#      (its text export leaves headers out): on each page a word counts as
#      often as it occurs on both; the figure is those counts over
#      LibreOffice's, for all files and per file under 0.97. A Word
#      97-2003 file's header and footer words are those of the DOCX
#      LibreOffice saves it as (OUTDIR/EXT/hf-docx).
# BUILD (default build/release) holds the bench tools. Every outside call
# has a time limit. The peers come from bench/word_peers.sh.
set -euo pipefail
ext=docx pdfTexts=0 headerWords=0 richTextRoad=0
while [[ ${1:-} == --* ]]; do
  case $1 in
    --ext) ext=${2:?}; shift 2 ;;
    --pdf-texts) pdfTexts=1; shift ;;
    --header-words) headerWords=1; shift ;;
    --rich-text-road) richTextRoad=1; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
if [[ $# -lt 2 ]]; then
  echo "usage: word_corpus.sh [--ext EXT] [--pdf-texts] [--header-words] [--rich-text-road] OUTDIR DIR..." >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-$here/../build/release}
convert=$build/bench/convert_document/convert_document
textdiff=$build/bench/textdiff/textdiff
for tool in "$convert" "$textdiff"; do
  [[ -x $tool ]] || { echo "missing $tool (set BUILD to a build with QUIRELLE_BENCH=ON)" >&2; exit 1; }
done
command -v soffice >/dev/null || { echo "soffice is not installed (bench/word_peers.sh)" >&2; exit 1; }
out=$(realpath -m "$1")/$ext
shift
mkdir -p "$out/src" "$out/lo" "$out/peers" "$out/ours-text"

# The files of the extension, linked into one folder so that the peers see
# exactly these.
files=()
for dir in "$@"; do
  while IFS= read -r -d '' f; do
    ln -sf "$(realpath "$f")" "$out/src/$(basename "$f")"
    files+=("$out/src/$(basename "$f")")
  done < <(find -L "$dir" -maxdepth 1 -type f -iname "*.$ext" -print0 | sort -z)
done
[[ ${#files[@]} -gt 0 ]] || { echo "no .$ext files" >&2; exit 1; }

roadOptions=()
[[ $ext == rtf && $richTextRoad == 0 ]] && roadOptions=(--framework-rtf)
timeout 3600 "$convert" "${roadOptions[@]}" --peers --out "$out" "${files[@]}" >"$out/convert.log" 2>"$out/convert.err" || true
grep -E "soffice:|wall time" "$out/convert.log" || true
[[ $pdfTexts == 1 ]] || timeout 3600 "$here/lo_texts.sh" "$out/lo" "$out/src" >/dev/null 2>&1 || true

profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
for f in "${files[@]}"; do
  base=$(basename "${f%.*}")
  if [[ ! -f $out/peers/$base.pdf ]]; then
    timeout 120 soffice -env:UserInstallation="file://$profile" --headless --norestore \
      --convert-to pdf --outdir "$out/peers" "$f" >/dev/null 2>&1 || true
  fi
  if [[ $pdfTexts == 1 ]]; then
    if [[ -f $out/peers/$base.pdf ]]; then
      timeout 60 pdftotext -enc UTF-8 "$out/peers/$base.pdf" "$out/lo/$base.txt" 2>/dev/null || true
    fi
  elif [[ ! -f $out/lo/$base.txt ]]; then
    timeout 120 soffice -env:UserInstallation="file://$profile" --headless --norestore \
      --convert-to "txt:Text (encoded):UTF8" --outdir "$out/lo" "$f" >/dev/null 2>&1 || true
  fi
done

# Word 97-2003 files: LibreOffice's reading of their headers, as DOCX parts.
if [[ $headerWords == 1 && $ext != docx ]]; then
  mkdir -p "$out/hf-docx"
  for f in "${files[@]}"; do
    base=$(basename "${f%.*}")
    [[ -f $out/hf-docx/$base.docx ]] || timeout 120 soffice -env:UserInstallation="file://$profile" --headless \
      --norestore --convert-to docx --outdir "$out/hf-docx" "$f" >/dev/null 2>&1 || true
  done
fi

pages() { timeout 60 pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ {print $2}'; }
images() { timeout 60 pdfimages -list "$1" 2>/dev/null | awk 'NR > 2 && $3 == "image"' | wc -l; }
# What the document part holds that the road does not lay out yet (DOCX
# and RTF: a Word 97-2003 file says nothing this cheaply).
features() {
  [[ $1 == *.[dD][oO][cC] || $1 == *.[dD][oO][tT] ]] && { echo ""; return; }
  if [[ $1 == *.[rR][tT][fF] ]]; then
    timeout 60 awk '
      /\\trowd/ {t=1} /\\pict/ {p=1} /\\header|\\footer[^n]/ {h=1} /\\footnote/ {n=1} /\\field/ {f=1}
      /\\listtext|\\ls[0-9]/ {l=1}
      END {s=""; if (t) s=s " tables"; if (p) s=s " pictures"; if (h) s=s " headers"; if (n) s=s " notes";
           if (f) s=s " fields"; if (l) s=s " list-labels"; print s}' "$1"
    return
  fi
  timeout 60 unzip -p "$1" word/document.xml 2>/dev/null | awk '
    /<w:tbl[ >]/ {t=1} /<w:drawing|<w:pict|<w:object/ {p=1} /headerReference|footerReference/ {h=1}
    /footnoteReference|endnoteReference/ {n=1} /commentReference/ {c=1} /<w:ins |<w:del / {r=1}
    /<w:fldSimple|<w:fldChar/ {f=1}
    END {s=""; if (t) s=s " tables"; if (p) s=s " pictures"; if (h) s=s " headers"; if (n) s=s " notes";
         if (c) s=s " comments"; if (r) s=s " tracked-changes"; if (f) s=s " fields"; print s}'
}

# The words of the header and footer parts, one a line.
headerFooterWords() {
  local part
  for part in $(timeout 60 unzip -Z1 "$1" 2>/dev/null | grep -E '^word/(header|footer)[0-9]*\.xml$'); do
    timeout 60 unzip -p "$1" "$part" 2>/dev/null | grep -o '<w:t[ >][^<]*' | sed 's/^<w:t[^>]*>//'
  done | tr -s ' \t' '\n\n' | grep -v '^$' | sort -u || true
}
# "matched total" of the header and footer words of $1 (the DOCX) between
# our PDF $2 and LibreOffice's $3, page by page.
headerFooterCounts() {
  local words pages p matched=0 total=0 m t
  words=$(headerFooterWords "$1")
  [[ -n $words ]] || { echo "0 0"; return; }
  pages=$(pages "$3")
  for ((p = 1; p <= ${pages:-0}; p++)); do
    read -r m t < <(awk -v W="$words" '
      BEGIN {n = split(W, w, "\n"); for (i = 1; i <= n; i++) want[w[i]] = 1}
      FILENAME == ARGV[1] {for (i = 1; i <= NF; i++) if ($i in want) ours[$i]++; next}
      {for (i = 1; i <= NF; i++) if ($i in want) lo[$i]++}
      END {for (k in lo) {t += lo[k]; m += (ours[k] < lo[k] ? ours[k] : lo[k])} print m + 0, t + 0}' \
      <(timeout 60 pdftotext -enc UTF-8 -f "$p" -l "$p" "$2" - 2>/dev/null || true) \
      <(timeout 60 pdftotext -enc UTF-8 -f "$p" -l "$p" "$3" - 2>/dev/null || true))
    matched=$((matched + m)) total=$((total + t))
  done
  echo "$matched $total"
}

total=0 converted=0 clean=0 compared=0 pagesOk=0 pagesCompared=0 hfMatched=0 hfTotal=0 imagesOk=0 imagesCompared=0
recalls=()
report=""
for f in "${files[@]}"; do
  total=$((total + 1))
  base=$(basename "${f%.*}")
  ours=$out/$base.pdf
  if [[ ! -s $ours ]]; then
    reason=$(grep -F "$(basename "$f")" "$out/convert.err" | head -1 || true)
    report+="  $base.$ext: not converted: ${reason:-no file written}"$'\n'
    continue
  fi
  converted=$((converted + 1))
  timeout 60 qpdf --check "$ours" >/dev/null 2>&1 && clean=$((clean + 1)) || report+="  $base.$ext: qpdf --check fails"$'\n'
  notes=""
  op=$(pages "$ours")
  if [[ -f $out/peers/$base.pdf ]]; then
    tp=$(pages "$out/peers/$base.pdf")
    if [[ -n $op && -n $tp ]]; then
      pagesCompared=$((pagesCompared + 1))
      diff=$((op > tp ? op - tp : tp - op))
      if ((diff <= 1 || diff * 10 <= tp)); then pagesOk=$((pagesOk + 1)); else notes+=" pages $op vs $tp"; fi
    fi
    oi=$(images "$ours") ti=$(images "$out/peers/$base.pdf")
    imagesCompared=$((imagesCompared + 1))
    if ((oi == ti)); then imagesOk=$((imagesOk + 1)); else notes+=" images $oi vs $ti"; fi
  fi
  if [[ -f $out/lo/$base.txt ]]; then
    timeout 60 pdftotext -enc UTF-8 "$ours" "$out/ours-text/$base.txt" 2>/dev/null || true
    r=$("$textdiff" --words "$out/ours-text/$base.txt" "$out/lo/$base.txt" 2>/dev/null | awk '/words recall/ {print $3}')
    if [[ -n $r ]]; then
      compared=$((compared + 1))
      recalls+=("$r")
      awk -v r="$r" 'BEGIN {exit !(r < 0.97)}' && notes+=" recall $r"
    fi
  fi
  if [[ $headerWords == 1 && -f $out/peers/$base.pdf ]]; then
    parts=$f
    [[ $ext == docx ]] || parts=$out/hf-docx/$base.docx
    read -r m t < <(headerFooterCounts "$parts" "$ours" "$out/peers/$base.pdf")
    hfMatched=$((hfMatched + m)) hfTotal=$((hfTotal + t))
    if ((t > 0 && m * 100 < t * 97)); then notes+=" header/footer words $m of $t"; fi
  fi
  [[ -n $notes ]] && report+="  $base.$ext:$notes;$(features "$f")"$'\n'
done

median=$(printf '%s\n' "${recalls[@]:-}" | sort -g | awk 'NF {a[n++]=$1} END {if (n) print a[int(n/2)]; else print "-"}')
echo "$ext: $total files, $converted converted, $clean qpdf-clean"
echo "word recall against LibreOffice: median $median over $compared files"
if ((pagesCompared > 0)); then
  echo "page count within 10% (or 1 page): $pagesOk of $pagesCompared ($((100 * pagesOk / pagesCompared))%)"
fi
if ((imagesCompared > 0)); then
  echo "as many images as LibreOffice's PDF: $imagesOk of $imagesCompared"
fi
if [[ $headerWords == 1 ]] && ((hfTotal > 0)); then
  echo "header and footer words on LibreOffice's pages: $hfMatched of $hfTotal" \
    "($(awk -v m=$hfMatched -v t=$hfTotal 'BEGIN {printf "%.3f", m / t}'))"
fi
if [[ -n $report ]]; then
  echo "files under a bar (with what they hold that is not laid out yet):"
  printf '%s' "$report"
fi
