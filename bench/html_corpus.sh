#!/usr/bin/env bash
# html_corpus.sh [--bin CONVERT_DOCUMENT] [--textdiff TEXTDIFF] [--limit S] [--threshold T] OUTDIR DIR|FILE...
#
# Every .htm/.html file under each DIR (a support/ folder left out), and
# each FILE given, through
# our HTML to PDF road (bench/convert_document), WeasyPrint and headless
# Chromium, both pinned to our page (A4, no page margin, a body margin of
# 5px 10px: "@page{size:210mm 297mm;margin:0} body{margin:5px 10px}", given
# to Chromium in a temporary copy of the file with a <base> back to its
# folder), and the reference text from `w3m -dump -cols 1000`. Per file:
#  - ours: converted or not (the tool's message), `qpdf --check`, pages;
#  - word recall of our pdftotext against w3m's text (bench textdiff --words);
#  - SSIM per page of `pdftoppm -r 48 -gray` against each reference; a page
#    is alike when it reaches the threshold (default 0.85) against either;
#  - our page count against WeasyPrint's.
# Prints the figures (converted, failed, median recall, share of pages
# alike, page counts within one of WeasyPrint's), then one line per file
# with its reason when it falls short.
# With --report-only the figures are made again from OUTDIR's last run.
# SSIM needs numpy: the system Python (/usr/bin/python3) with python3-numpy.
# A bench tool, never a test: WeasyPrint, Chromium, w3m and numpy are no
# dependency of the project. Every call has a time limit (--limit seconds,
# default 60) and runs without a network when a namespace can be made.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=""
textdiff=""
limit=60 threshold=0.85 reportonly=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --bin) bin=$2; shift 2 ;;
    --textdiff) textdiff=$2; shift 2 ;;
    --limit) limit=$2; shift 2 ;;
    --threshold) threshold=$2; shift 2 ;;
    --report-only) reportonly=1; shift ;;
    --) shift; break ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[[ $# -ge 2 || ( $reportonly == 1 && $# -ge 1 ) ]] || { echo "usage: html_corpus.sh [options] OUTDIR DIR|FILE..." >&2; exit 2; }
[[ "$limit" =~ ^[1-9][0-9]*$ ]] || { echo "--limit takes a positive number of seconds" >&2; exit 2; }
out=$1
shift
py=/usr/bin/python3
[[ -x $py ]] || py=python3
if [[ $reportonly == 0 ]]; then
for build in release rel asan; do
  [[ -n "$bin" ]] || { [[ -x "$root/build/$build/bench/convert_document/convert_document" ]] &&
    bin="$root/build/$build/bench/convert_document/convert_document"; } || true
  [[ -n "$textdiff" ]] || { [[ -x "$root/build/$build/bench/textdiff/textdiff" ]] &&
    textdiff="$root/build/$build/bench/textdiff/textdiff"; } || true
done
[[ -x "$bin" ]] || { echo "convert_document not found (build it or give --bin)" >&2; exit 1; }
[[ -x "$textdiff" ]] || { echo "textdiff not found (build it or give --textdiff)" >&2; exit 1; }
for tool in qpdf pdfinfo pdftotext pdftoppm w3m python3; do
  command -v $tool >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
weasy=$(command -v weasyprint || true)
chrome=$(command -v chromium || command -v chromium-browser || command -v google-chrome || true)
[[ -n "$weasy" ]] || echo "note: weasyprint is not installed; no WeasyPrint reference" >&2
[[ -n "$chrome" ]] || echo "note: chromium is not installed; no Chromium reference" >&2
confine=""
if unshare --net true 2>/dev/null; then confine="unshare --net"; fi
pin='@page{size:210mm 297mm;margin:0} body{margin:5px 10px}'
mkdir -p "$out/ours" "$out/weasy" "$out/chrome" "$out/text" "$out/copy" "$out/png"
printf '%s\n' "$pin" >"$out/pin.css"
export ASAN_OPTIONS=detect_leaks=0

files=()
for dir in "$@"; do
  if [[ -f "$dir" ]]; then files+=("$dir"); continue; fi
  while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$dir" \( -name support -prune \) -o \
    -type f \( -name '*.htm' -o -name '*.html' \) -print0 | sort -z)
done
[[ ${#files[@]} -gt 0 ]] || { echo "no .htm or .html files under $*" >&2; exit 1; }

results="$out/results.tsv"
: >"$results"
n=0
for f in "${files[@]}"; do
  n=$((n + 1))
  # Names may begin with "-": a number keeps every output name plain.
  key=$(printf '%05d' $n)
  reason=""
  rm -f "$out/ours/$key.pdf"
  mkdir -p "$out/ours/$key"
  if ! msg=$(timeout "$limit" $confine "$bin" --out "$out/ours/$key" -- "$f" 2>&1 >/dev/null); then
    reason="not converted: ${msg:-exit status $?}"
  fi
  pdf=$(find "$out/ours/$key" -name '*.pdf' -print -quit)
  pages=0 qpdf_ok=0
  if [[ -n "$pdf" ]]; then
    mv "$pdf" "$out/ours/$key.pdf"
    timeout 60 qpdf --check "$out/ours/$key.pdf" >/dev/null 2>&1 && qpdf_ok=1 || reason="${reason:+$reason; }qpdf --check fails"
    pages=$(timeout 60 pdfinfo "$out/ours/$key.pdf" 2>/dev/null | awk '/^Pages:/{print $2}')
    pages=${pages:-0}
  fi
  rm -rf "$out/ours/$key"
  # References.
  timeout "$limit" w3m -dump -cols 1000 -T text/html "$f" >"$out/text/$key.w3m.txt" 2>/dev/null || true
  if [[ -n "$weasy" ]]; then
    timeout "$limit" $confine "$weasy" -s "$out/pin.css" "$f" "$out/weasy/$key.pdf" >/dev/null 2>&1 || rm -f "$out/weasy/$key.pdf"
  fi
  if [[ -n "$chrome" ]]; then
    dir=$(cd "$(dirname "$f")" && pwd)
    { printf '<base href="file://%s/"><style>%s</style>\n' "$dir" "$pin"; cat "$f"; } >"$out/copy/$key.htm"
    timeout "$limit" $confine "$chrome" --headless --disable-gpu --no-sandbox --no-pdf-header-footer \
      --user-data-dir="$out/chrome-profile" --print-to-pdf="$out/chrome/$key.pdf" "file://$(cd "$out/copy" && pwd)/$key.htm" \
      >/dev/null 2>&1 || rm -f "$out/chrome/$key.pdf"
  fi
  recall=""
  if [[ -f "$out/ours/$key.pdf" && -s "$out/text/$key.w3m.txt" ]]; then
    timeout 60 pdftotext -enc UTF-8 "$out/ours/$key.pdf" "$out/text/$key.ours.txt" 2>/dev/null || true
    recall=$("$textdiff" --words "$out/text/$key.ours.txt" "$out/text/$key.w3m.txt" 2>/dev/null |
      awk '/^words recall/{print $3}')
  fi
  for who in ours weasy chrome; do
    rm -f "$out/png/$key.$who"-*.pgm
    [[ -f "$out/$who/$key.pdf" ]] && timeout 120 pdftoppm -r 48 -gray "$out/$who/$key.pdf" "$out/png/$key.$who" 2>/dev/null || true
  done
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$key" "$f" "$pages" "$qpdf_ok" "${recall:-}" "$reason" >>"$results"
done
fi

HTML_CORPUS_ROOT="$root" $py - "$out" "$threshold" <<'EOF'
import glob, os, statistics, sys
sys.path.insert(0, os.path.join(os.environ.get("HTML_CORPUS_ROOT", ""), "bench", "common"))
out, threshold = sys.argv[1], float(sys.argv[2])
try:
    import numpy  # noqa: F401
    from ssim import read_pgm, ssim
    have_ssim = True
except ImportError:
    have_ssim = False
rows = [line.rstrip("\n").split("\t") for line in open(os.path.join(out, "results.tsv"))]
converted = failed = pages_total = pages_alike = 0
counted = counts_near = 0
recalls, lines = [], []
for key, path, pages, qpdf_ok, recall, reason in rows:
    pages = int(pages or 0)
    if reason.startswith("not converted"):
        failed += 1
    elif pages:
        converted += 1
    if recall:
        recalls.append(float(recall))
        if float(recall) < 0.97:
            reason = (reason + "; " if reason else "") + "word recall %s" % recall
    weasy_pages = len(glob.glob(os.path.join(out, "png", key + ".weasy-*.pgm")))
    if pages and weasy_pages:
        counted += 1
        counts_near += abs(pages - weasy_pages) <= 1
    alike = 0
    if have_ssim and pages:
        ours = sorted(glob.glob(os.path.join(out, "png", key + ".ours-*.pgm")))
        refs = {who: sorted(glob.glob(os.path.join(out, "png", key + "." + who + "-*.pgm"))) for who in ("weasy", "chrome")}
        for i, page in enumerate(ours):
            best = 0.0
            for who, theirs in refs.items():
                if i < len(theirs):
                    best = max(best, ssim(read_pgm(page), read_pgm(theirs[i])))
            alike += best >= threshold
        pages_total += len(ours)
        pages_alike += alike
        if alike < len(ours):
            reason = (reason + "; " if reason else "") + "%d of %d pages alike" % (alike, len(ours))
    if reason:
        lines.append("%s: %s" % (path, reason))
print("files %d: converted %d, failed %d" % (len(rows), converted, failed))
if recalls:
    print("word recall against w3m: median %.4f over %d files" % (statistics.median(recalls), len(recalls)))
if have_ssim:
    share = pages_alike / pages_total if pages_total else 0.0
    print("pages alike a reference (SSIM >= %.2f): %d of %d (%.1f%%)" % (threshold, pages_alike, pages_total, 100 * share))
else:
    print("no SSIM figures: python3-numpy is not installed")
if counted:
    print("page counts within 1 of WeasyPrint's: %d of %d files" % (counts_near, counted))
for line in lines:
    print(line)
EOF
