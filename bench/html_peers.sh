#!/usr/bin/env bash
# html_peers.sh [--bin CONVERT_DOCUMENT] [--out DIR] [--runs N] [--limit S] [--mem-limit MB] [--no-corpus]
#               [--install] [TEXT...]
#
# HTML to PDF beside WeasyPrint: wall time and peak memory of ours and of
# the peer, side by side.
#  - Each TEXT (a plain-text file) goes through `convert_document --html-text`;
#    WeasyPrint gets the same text in a <pre> element. Median of N runs
#    (default 3) under GNU time; with hyperfine installed, its timing too
#    (-N --warmup 1 --runs 10).
#  - The html-css21 corpus sample (../shared/corpus, the same one file in
#    eight that the corpus tests take) goes file by file through both tools,
#    once each: files converted, total wall time, largest peak memory.
# Every tool call runs under `timeout` (--limit seconds a call, default 600
# for texts, 60 for corpus files) and an address-space limit (--mem-limit MB,
# default 8192), so a peer that runs away cannot take the machine. A bench tool only: WeasyPrint is never a
# test dependency. `--install` fetches the peers (weasyprint, chromium, w3m,
# hyperfine) with apt-get first; nothing else installs them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/rel/bench/convert_document/convert_document"
out=""
runs=3 limit=600 memlimit=8192 corpus=1 install=0
texts=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --bin) bin=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --limit) limit=$2; shift 2 ;;
    --mem-limit) memlimit=$2; shift 2 ;;
    --no-corpus) corpus=0; shift ;;
    --install) install=1; shift ;;
    --) shift; texts+=("$@"); break ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) texts+=("$1"); shift ;;
  esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "--runs takes a positive number" >&2; exit 2; }
[[ "$limit" =~ ^[1-9][0-9]*$ ]] || { echo "--limit takes a positive number of seconds" >&2; exit 2; }
[[ "$memlimit" =~ ^[1-9][0-9]*$ ]] || { echo "--mem-limit takes a positive number of MB" >&2; exit 2; }
if [[ $install == 1 ]]; then
  apt-get install -y --no-install-recommends weasyprint chromium w3m hyperfine
fi
[[ -x "$bin" ]] || { echo "convert_document not found at $bin (build it or give --bin)" >&2; exit 1; }
command -v weasyprint >/dev/null || { echo "weasyprint is not installed (try --install)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "GNU time (/usr/bin/time) is not installed" >&2; exit 1; }
[[ -n "$out" ]] || out=$(mktemp -d /tmp/html_peers_XXXXXX)
mkdir -p "$out/ours" "$out/peer" "$out/html"
# Both tools run without a network where a namespace of their own can be
# made: a corpus page that names an outside address is then refused at once.
confine=""
if unshare --net true 2>/dev/null; then confine="unshare --net"; fi

# One timed call: "STATUS SECONDS PEAK_MB" on standard output; the tool's own
# output goes to $out/last.log.
timed() {
  local limit=$1 stats="$out/time.txt" status=0
  shift
  (ulimit -v $((memlimit * 1024)) && exec /usr/bin/time -v -o "$stats" $confine timeout "$limit" "$@") \
    >"$out/last.log" 2>&1 || status=$?
  awk -v status="$status" '
    /Elapsed \(wall clock\)/ { n = split($NF, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i] }
    /Maximum resident set size/ { kb = $NF }
    END { printf "%d %.3f %.1f\n", status, s, kb / 1024 }' "$stats"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The text in <pre>, escaped, as WeasyPrint's input.
as_html() {
  python3 - "$1" "$2" <<'EOF'
import html, sys
text = open(sys.argv[1], encoding="cp1252", errors="replace").read()
with open(sys.argv[2], "w", encoding="utf-8") as f:
    f.write('<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>text</title></head><body><pre>')
    f.write(html.escape(text))
    f.write("</pre></body></html>\n")
EOF
}

printf '%-28s %9s | %9s %9s | %9s %9s | %7s %7s | %s\n' file "size MB" "ours s" "ours MB" "peer s" "peer MB" "time x" "mem x" \
  "aim MB (3 x size + 60)"
for text in "${texts[@]}"; do
  name=$(basename "${text%.*}")
  html="$out/html/$name.html"
  as_html "$text" "$html"
  size=$(stat -c %s "$text")
  ours_t=() ours_m=() peer_t=() peer_m=() ours_fail=0 peer_fail=0
  for ((r = 0; r < runs; ++r)); do
    read -r st s m < <(timed "$limit" "$bin" --html-text --out "$out/ours" "$text")
    [[ $st == 0 ]] || ours_fail=$((ours_fail + 1))
    ours_t+=("$s") ours_m+=("$m")
    read -r st s m < <(timed "$limit" weasyprint "$html" "$out/peer/$name.pdf")
    [[ $st == 0 ]] || peer_fail=$((peer_fail + 1))
    peer_t+=("$s") peer_m+=("$m")
  done
  ot=$(printf '%s\n' "${ours_t[@]}" | median) om=$(printf '%s\n' "${ours_m[@]}" | median)
  pt=$(printf '%s\n' "${peer_t[@]}" | median) pm=$(printf '%s\n' "${peer_m[@]}" | median)
  awk -v f="$name" -v sz="$size" -v ot="$ot" -v om="$om" -v pt="$pt" -v pm="$pm" 'BEGIN {
    printf "%-28s %9.1f | %9.2f %9.1f | %9.2f %9.1f | %7.2f %7.2f | %.0f\n", f, sz / 1048576, ot, om, pt, pm,
           ot / (pt > 0 ? pt : 1e-6), om / (pm > 0 ? pm : 1e-6), 3 * sz / 1048576 + 60 }'
  [[ $ours_fail == 0 ]] || echo "  ours failed $ours_fail of $runs runs (status or time limit); see $out/last.log"
  [[ $peer_fail == 0 ]] || echo "  weasyprint failed $peer_fail of $runs runs (status or time limit)"
  if command -v hyperfine >/dev/null; then
    timeout $((limit * 25)) hyperfine -N --warmup 1 --runs 10 \
      "$bin --html-text --out $out/ours $text" "weasyprint $html $out/peer/$name.pdf" || true
  fi
done

# The corpus sample: the same FNV-1a hash of "folder/name" as the corpus tests.
corpus_dir="$root/../shared/corpus/html-css21"
if [[ $corpus == 1 && -d "$corpus_dir" ]]; then
  mapfile -t files < <(python3 - "$corpus_dir" <<'EOF'
import os, sys
d = sys.argv[1]
for n in sorted(os.listdir(d)):
    if not n.lower().endswith((".htm", ".html")) or not os.path.isfile(os.path.join(d, n)):
        continue
    h = 0xcbf29ce484222325
    for c in ("html-css21/" + n).encode():
        h = ((h ^ c) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    if (h >> 32) % 8 == 0:
        print(os.path.join(d, n))
EOF
)
  climit=$((limit < 60 ? limit : 60))
  declare -A ok=() secs=() peak=()
  for tool in ours peer; do ok[$tool]=0 secs[$tool]=0 peak[$tool]=0; done
  for file in "${files[@]}"; do
    name=$(basename "${file%.*}")
    read -r st s m < <(timed "$climit" "$bin" --out "$out/ours/css21" -- "$file")
    [[ $st == 0 ]] && ok[ours]=$((ok[ours] + 1))
    secs[ours]=$(awk -v a="${secs[ours]}" -v b="$s" 'BEGIN { print a + b }')
    peak[ours]=$(awk -v a="${peak[ours]}" -v b="$m" 'BEGIN { print (b > a ? b : a) }')
    read -r st s m < <(timed "$climit" weasyprint "$file" "$out/peer/css21-$name.pdf")
    [[ $st == 0 ]] && ok[peer]=$((ok[peer] + 1))
    secs[peer]=$(awk -v a="${secs[peer]}" -v b="$s" 'BEGIN { print a + b }')
    peak[peer]=$(awk -v a="${peak[peer]}" -v b="$m" 'BEGIN { print (b > a ? b : a) }')
  done
  printf '\nhtml-css21 sample, %d files, one process a file (limit %d s):\n' "${#files[@]}" "$climit"
  printf '  ours:       %4d converted, %8.2f s in all, largest peak %7.1f MB\n' "${ok[ours]}" "${secs[ours]}" "${peak[ours]}"
  printf '  weasyprint: %4d converted, %8.2f s in all, largest peak %7.1f MB\n' "${ok[peer]}" "${secs[peer]}" "${peak[peer]}"
elif [[ $corpus == 1 ]]; then
  echo "(no corpus at $corpus_dir: the html-css21 comparison is skipped)"
fi
echo "outputs in $out"
