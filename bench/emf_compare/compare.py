#!/usr/bin/python3
"""Compares our EMF and WMF pages with two reference renderings of the same pictures.

For every .emf and .wmf in the corpus folder: bench/images_to_pdf converts it
to a PDF; LibreOffice Draw converts it to a PDF whose page has the picture's
own size, and so does Inkscape (its EMF/WMF import, `--export-type=pdf`);
page 1 of each is rendered with `pdftoppm -r 72 -scale-to 300 -gray` and ours
is compared with each reference by SSIM (the original definition: 11 x 11
Gaussian windows, sigma 1.5, grey levels 0-255). The two references draw some
pictures differently (and each has its own faults), so a page counts as alike
when it reaches the threshold (0.85 by default) against either.
Prints one line per picture (SSIM against each reference and which one it
matches), then how many converted and how many are alike.

A comparison tool, not a test: nothing in the build or the tests runs it, and
LibreOffice and Inkscape are no dependency of the project. Install their tools
by hand (Debian 12):

    apt-get install -y --no-install-recommends libreoffice-draw-nogui python3-uno python3-numpy inkscape poppler-utils

Run it with the system Python (the one python3-uno and python3-numpy belong to):

    /usr/bin/python3 bench/emf_compare/compare.py [--bench PATH] [--corpus DIR] [--work DIR]
                                                 [--threshold 0.85] [--jobs N] [--fresh-lo] [--fresh-ink]
                                                 [--no-lo] [--no-ink] [--no-ours] [FILE...]

--bench defaults to build/release/bench/images_to_pdf/images_to_pdf, else the
asan build's. The references' renders are kept in the work folder and reused
(--fresh-lo and --fresh-ink make them again; --no-lo and --no-ink leave a
reference out); --no-ours compares the renders of ours kept there from the
last run. Every outside tool runs under `timeout`.
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from ssim import read_pgm, ssim  # noqa: E402  (the shared module, found beside bench/common)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PIPE = "emf_compare_%d" % os.getpid()
OUR_TIMEOUT = 120
LO_TIMEOUT = 180
INK_TIMEOUT = 180
RENDER_TIMEOUT = 60


def run(cmd, timeout, **kwargs):
    """Runs cmd under timeout(1); answers (exit code, stderr text)."""
    p = subprocess.run(["timeout", "-k", "5", str(timeout)] + cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       **kwargs)
    return p.returncode, p.stderr.decode("utf-8", "replace").strip()


# --- LibreOffice -------------------------------------------------------------------------------

def lo_convert_one(src, dst):
    """Inside a child process: asks the running soffice to open src in Draw and
    export it to dst with a page of the picture's size."""
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.awt import Point, Size

    def prop(name, value):
        p = PropertyValue()
        p.Name = name
        p.Value = value
        return p

    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    ctx = None
    for _ in range(240):  # soffice may take a while to start on a busy machine
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % os.environ["EMF_COMPARE_PIPE"])
            break
        except Exception:
            time.sleep(0.5)
    if ctx is None:
        raise SystemExit("no soffice")
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(src)), "_blank", 0,
                                       (prop("Hidden", True),))
    try:
        page = doc.DrawPages.getByIndex(0)
        if page.Count < 1:
            raise SystemExit("no shape")
        shape = page.getByIndex(0)
        size = shape.Size
        for name in ("BorderLeft", "BorderRight", "BorderTop", "BorderBottom"):
            page.setPropertyValue(name, 0)
        page.Width = max(size.Width, 1)
        page.Height = max(size.Height, 1)
        shape.Position = Point(0, 0)
        doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(dst)), (prop("FilterName", "draw_pdf_Export"),))
    finally:
        doc.close(True)


class Office:
    """One headless soffice for the whole run, restarted after a conversion
    that timed out."""

    def __init__(self, work):
        self.profile = os.path.join(work, "lo-profile")
        self.proc = None

    def start(self):
        self.stop()
        self.proc = subprocess.Popen(
            ["timeout", "-k", "5", "3600", "soffice", "-env:UserInstallation=file://" + self.profile, "--headless",
             "--invisible", "--norestore", "--nologo", "--accept=pipe,name=%s;urp;" % PIPE],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        self.proc = None

    def convert(self, src, dst):
        if not self.proc or self.proc.poll() is not None:
            self.start()
        env = dict(os.environ, EMF_COMPARE_PIPE=PIPE)
        code, err = run([sys.executable, os.path.abspath(__file__), "--lo-one", src, dst], LO_TIMEOUT, env=env)
        if code == 124 or code == 137:
            self.start()
        return code == 0 and os.path.exists(dst), err


# --- Inkscape ----------------------------------------------------------------------------------

def ink_convert(src, dst, work):
    """Inkscape's import of src exported as a PDF; its settings and caches go
    to a folder of the work folder, not the user's."""
    profile = os.path.join(work, "ink-profile")
    env = dict(os.environ, XDG_CONFIG_HOME=profile, XDG_CACHE_HOME=profile, XDG_DATA_HOME=profile,
               SELF_CALL="1")
    env.pop("DISPLAY", None)
    code, err = run(["inkscape", os.path.abspath(src), "--export-type=pdf", "--export-filename=" + dst], INK_TIMEOUT,
                    env=env)
    return code == 0 and os.path.exists(dst), err


# --- rendering and SSIM ------------------------------------------------------------------------

def render(pdf, prefix):
    """Page 1 as a grey PGM; None when pdftoppm fails."""
    code, _ = run(["pdftoppm", "-r", "72", "-scale-to", "300", "-gray", "-f", "1", "-l", "1", pdf, prefix],
                  RENDER_TIMEOUT)
    if code != 0:
        return None
    folder, base = os.path.split(prefix)
    for name in sorted(os.listdir(folder or ".")):
        if name.startswith(base + "-") and name.endswith(".pgm"):
            return os.path.join(folder, name)
    return None


# --- the run -----------------------------------------------------------------------------------

def default_bench():
    for build in ("release", "asan"):
        path = os.path.join(ROOT, "build", build, "bench", "images_to_pdf", "images_to_pdf")
        if os.access(path, os.X_OK):
            return path
    return None


def ours(bench, src, work):
    base = os.path.splitext(os.path.basename(src))[0]
    pdf = os.path.join(work, "ours", base + ".pdf")
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
    code, err = run([bench, pdf, src], OUR_TIMEOUT, env=env)
    if code != 0 or not os.path.exists(pdf):
        return None, (err.splitlines() or ["exit %d" % code])[-1 if code != 0 else 0]
    png = render(pdf, os.path.join(work, "ours", base))
    return png, "" if png else "pdftoppm failed"


def kept(bench, src, work):
    base = os.path.splitext(os.path.basename(src))[0]
    png = os.path.join(work, "ours", base + "-1.pgm")
    return (png, "") if os.path.exists(png) else (None, "no render kept")


def reference_render(folder, base, pdf):
    """Page 1 of a reference PDF as a PGM, made again from the kept PDF."""
    for old in os.listdir(folder):
        if old.startswith(base + "-") and old.endswith(".pgm"):
            os.remove(os.path.join(folder, old))
    png = render(pdf, os.path.join(folder, base))
    return png, "" if png else "pdftoppm failed"


def ink_one(f, work):
    base = os.path.splitext(os.path.basename(f))[0]
    folder = os.path.join(work, "ink")
    pdf = os.path.join(folder, base + ".pdf")
    if not os.path.exists(pdf):
        ok, err = ink_convert(f, pdf, work)
        if not ok:
            return None, "inkscape: " + ((err.splitlines() or ["failed"])[-1])
    return reference_render(folder, base, pdf)


def lo_all(files, work):
    """LibreOffice one picture at a time through one soffice."""
    office = Office(work)
    results = {}
    try:
        for f in files:
            base = os.path.splitext(os.path.basename(f))[0]
            folder = os.path.join(work, "lo")
            pdf = os.path.join(folder, base + ".pdf")
            if not os.path.exists(pdf):
                ok, err = office.convert(f, pdf)
                if not ok:
                    results[f] = (None, "lo: " + ((err.splitlines() or ["failed"])[-1]))
                    continue
            results[f] = reference_render(folder, base, pdf)
    finally:
        office.stop()
    return results


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--lo-one":
        lo_convert_one(sys.argv[2], sys.argv[3])
        return 0
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bench", default=default_bench())
    ap.add_argument("--corpus", default=os.path.join(os.path.dirname(ROOT), "shared", "corpus", "emf-libemf2svg"))
    ap.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "emf_compare"))
    ap.add_argument("--threshold", type=float, default=0.85)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--fresh-lo", action="store_true")
    ap.add_argument("--fresh-ink", action="store_true")
    ap.add_argument("--no-lo", action="store_true", help="leave LibreOffice out")
    ap.add_argument("--no-ink", action="store_true", help="leave Inkscape out")
    ap.add_argument("--no-ours", action="store_true", help="compare the renders of ours already in the work folder")
    ap.add_argument("files", nargs="*")
    args = ap.parse_args()
    if not args.no_ours and (not args.bench or not os.access(args.bench, os.X_OK)):
        print("no bench/images_to_pdf binary: build it or give --bench", file=sys.stderr)
        return 2
    tools = ["pdftoppm", "timeout"] + ([] if args.no_lo else ["soffice"]) + ([] if args.no_ink else ["inkscape"])
    for tool in tools:
        if not shutil.which(tool):
            print("missing tool: " + tool, file=sys.stderr)
            return 2
    files = args.files or sorted(os.path.join(args.corpus, f) for f in os.listdir(args.corpus)
                                 if f.lower().endswith((".emf", ".wmf")))
    fresh = {"ours": not args.no_ours, "lo": args.fresh_lo, "ink": args.fresh_ink}
    for sub in ("ours", "lo", "ink"):
        folder = os.path.join(args.work, sub)
        if fresh[sub]:
            shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder, exist_ok=True)

    # Ours and Inkscape in parallel, LibreOffice one at a time beside them.
    none = {f: (None, "left out") for f in files}
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        convert = kept if args.no_ours else ours
        our_results = {f: pool.submit(convert, args.bench, f, args.work) for f in files}
        ink_results = none if args.no_ink else {f: pool.submit(ink_one, f, args.work) for f in files}
        lo_results = none if args.no_lo else lo_all(files, args.work)
        our_results = {f: r.result() for f, r in our_results.items()}
        if not args.no_ink:
            ink_results = {f: r.result() for f, r in ink_results.items()}

    converted = passed = 0
    matches = {"lo": 0, "ink": 0}
    failures = []
    print("%-16s %-6s %7s %7s  %-5s %s" % ("file", "ours", "lo", "ink", "match", "note"))
    for f in files:
        name = os.path.basename(f)
        our_png, our_err = our_results[f]
        converted += our_png is not None
        values = {}
        notes = [our_err] if our_err else []
        if our_png:
            ours_grey = read_pgm(our_png)
            for key, results in (("lo", lo_results), ("ink", ink_results)):
                png, err = results[f]
                if png:
                    values[key] = ssim(ours_grey, read_pgm(png))
                elif err != "left out":
                    notes.append(err)
        alike = [k for k in ("lo", "ink") if values.get(k, -1) >= args.threshold]
        for k in alike:
            matches[k] += 1
        if alike:
            passed += 1
            match = "both" if len(alike) == 2 else alike[0]
        else:
            match = "-"
            best = max(values.values()) if values else None
            failures.append((name, best if our_png else None))
        cell = lambda k: "%.3f" % values[k] if k in values else "-"
        print("%-16s %-6s %7s %7s  %-5s %s" % (name, "ok" if our_png else "FAILED", cell("lo"), cell("ink"), match,
                                               "; ".join(notes)))
    total = len(files)
    print()
    print("converted: %d of %d" % (converted, total))
    print("alike LibreOffice: %d, alike Inkscape: %d" % (matches["lo"], matches["ink"]))
    print("pass (SSIM >= %.2f against either): %d of %d = %.1f%%" % (args.threshold, passed, total,
                                                                     100.0 * passed / max(total, 1)))
    if failures:
        print("below the threshold or not converted: " +
              ", ".join("%s (%s)" % (n, "%.3f" % v if v is not None else "no PDF") for n, v in failures))
    print("renders kept in " + args.work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
