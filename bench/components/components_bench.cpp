// The document component's operations, one sub-command each:
//   components resave IN.pdf OUT.pdf [--password P] [--compare|--peers] [--runs N]
// opens IN through the component and saves it in full to OUT, N times (3),
// each in a child process, and prints the median wall time and peak memory;
// with --peers (or --compare) also those of the peer on the same input
// (`qpdf IN OUT`; `mutool clean` as the second peer) and the ratios. With --once, the work runs once in this
// process and nothing else is measured, so that an outside timer sees the
// start-up and one run, as it does for a peer's command.
//   components watermark IN.pdf OUT.pdf
// draws the text mark "DRAFT <page>/<pages>" (Arial 12 italic, centred) on
// every page, then a 64 x 32 red picture at the bottom right of every page,
// and saves (peer: qpdf --overlay of a one-page file with the same text;
// the output sizes are compared as well).
//   components verify IN.pdf
// opens IN and validates the signature of every signature field of its
// form, printing one line per field the first time (peer: pdfsig IN).
//   components encrypt IN.pdf OUT.pdf          RC4 128, user "u", owner "o", copying only
//   components decrypt IN.pdf OUT.pdf --password P
// encrypt: open, set the encryption, save (peer: qpdf --encrypt u o 128
// --use-aes=n); decrypt: open with the password and extract every page
// into a new plain file, as the window's decrypt does (peers: qpdf
// --decrypt, mutool clean -D).
//   components rotate IN.pdf OUT.pdf          every page 90 degrees clockwise
//   components remove-odd IN.pdf OUT.pdf      pages 1, 3, 5, ... deleted
//   components extract-half IN.pdf OUT.pdf    pages 1 to n/2 (rounded up) into a new file
// through RotatePages, DeletePages and ExtractPagesTo (peers: qpdf
// --rotate=90:1-z, qpdf --pages . 1-z:even, qpdf --empty --pages IN 1-h).
//   components merge OUT.pdf IN.pdf IN.pdf...
// merges the files in the order given into a new document and saves it
// (peers: qpdf --empty --pages IN... -- OUT, mutool merge).
//   components elements IN.pdf OUTDIR
// the image elements of every page (GetPageElements, pixels), each written
// to OUTDIR/x-<page>-<n>.jpg or .bmp (peer: pdfimages -j IN OUTDIR/x); an
// image that cannot be converted gets a line on standard error naming its
// page, place and object, the others are still written, and the exit status
// is then 1.
//   components sign IN.pdf CERT.pfx PASSWORD OUT.pdf
// the application's Sign: an invisible detached signature on page 1, then
// a full save (peer: pdfsig -add-signature with the PFX imported into an
// NSS folder OUT.pdf.nss).
//   components images IN.pdf OUTDIR DPI jpeg|tiff
// every page through SaveAsImage at DPI x DPI into OUTDIR (JPEG files, or
// one multi-page TIFF) (peer: pdftoppm -r DPI -jpeg, or -tiff
// -tiffcompression lzw, IN OUTDIR/p; mutool draw -q -r DPI -o
// OUTDIR/p%d.png IN is reported too).
//   components print IN.pdf OUTDIR
// every page through the PDF printer onto the file printer (300 dpi, pages
// fitted to A4, job files in OUTDIR) on the EMF+ road; the raster road's
// figures are reported beside it (its jobs in OUTDIR/raster) (peer: pdftocairo -pdf IN OUTDIR.peer.pdf,
// the same rendering into a cairo PDF).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "app/product_config.h"
#include "pdf/core/base_doc.h"
#include "pdf/components/pdf_document.h"
#include "pdf/components/pdf_printer.h"
#include "pdf/components/watermark.h"
#include "pdf/interactive/signature_field.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/unicode.h"

namespace {

struct Options {
  std::vector<std::string> args;  // the operation's own arguments
  std::string password;
  bool peers = false;
  bool once = false;
  int runs = 3;
};

struct Operation {
  const char* name;
  const char* usage;
  size_t argCount;
  // Our work on the arguments: "" or the error's message.
  std::function<std::string(const Options&)> run;
  // The peer's command line for the same work; empty when there is none.
  std::function<std::string(const Options&)> peer;
  // A second peer, reported beside the first; empty when there is none.
  std::function<std::string(const Options&)> otherPeer = {};
  // Another road of ours, measured and reported beside the first.
  std::function<std::string(const Options&)> ourOtherRoad = {};
};

std::string Guarded(const std::function<void()>& work) {
  try {
    work();
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

std::string Resave(const Options& o) {
  return Guarded([&] {
    pdf::TgtPDFDocument doc;
    if (!doc.LoadFromFile(rtl::FromUtf8(o.args[0]), rtl::FromUtf8(o.password)))
      throw std::runtime_error("password refused");
    doc.SaveToFile(rtl::FromUtf8(o.args[1]), false, false);
  });
}

std::string QpdfResave(const Options& o) {
  return "qpdf " + (o.password.empty() ? "" : "--password=" + bench::Quote(o.password) + " ") +
         bench::Quote(o.args[0]) + " " + bench::Quote(o.args[1] + ".peer.pdf");
}

std::string Encrypt(const Options& o) {
  return Guarded([&] {
    pdf::TgtPDFDocument doc;
    if (!doc.LoadFromFile(rtl::FromUtf8(o.args[0]), rtl::FromUtf8(o.password)))
      throw std::runtime_error("password refused");
    pdf::TgtPDFEncryptionSettings& e = doc.Encryption();
    e.SetEnabled(true);
    e.SetLevel(pdf::el128bit);
    e.SetOwnerPassword(u"o");
    e.SetUserPassword(u"u");
    e.SetUserPermissions({rtl::pdfsec::AllowCopy});
    doc.SaveToFile(rtl::FromUtf8(o.args[1]), false, false);
  });
}

// MuPDF's tool for the same work, reported beside qpdf.
std::string MutoolClean(const Options& o, bool decrypt) {
  std::string command = decrypt ? "mutool clean -D" : "mutool clean";
  if (decrypt || !o.password.empty()) command += " -p " + bench::Quote(o.password);
  command += " " + bench::Quote(o.args[0]);
  command += " " + bench::Quote(o.args[1] + ".mutool.pdf");
  return command;
}

std::string MutoolResave(const Options& o) { return MutoolClean(o, false); }
std::string MutoolDecrypt(const Options& o) { return MutoolClean(o, true); }

std::string MutoolMerge(const Options& o) {
  std::string command = "mutool merge -o " + bench::Quote(o.args[0] + ".mutool.pdf");
  for (size_t i = 1; i < o.args.size(); ++i) {
    command += ' ';
    command += bench::Quote(o.args[i]);
  }
  return command;
}

std::string QpdfEncrypt(const Options& o) {
  return "qpdf --allow-weak-crypto --encrypt u o 128 --use-aes=n -- " + bench::Quote(o.args[0]) + " " +
         bench::Quote(o.args[1] + ".peer.pdf");
}

// The window's decrypt: every page extracted into a new plain file.
std::string Decrypt(const Options& o) {
  return Guarded([&] {
    pdf::TgtPDFDocument doc;
    if (!doc.LoadFromFile(rtl::FromUtf8(o.args[0]), rtl::FromUtf8(o.password)))
      throw std::runtime_error("password refused");
    doc.ExtractPagesTo(rtl::FromUtf8(o.args[1]), u"1-");
  });
}

std::string QpdfDecrypt(const Options& o) {
  return "qpdf --decrypt --password=" + bench::Quote(o.password) + " " + bench::Quote(o.args[0]) + " " +
         bench::Quote(o.args[1] + ".peer.pdf");
}

std::string Verify(const Options& o) {
  static bool reported = false;
  return Guarded([&] {
    pdf::TgtPDFDocument doc;
    if (!doc.LoadFromFile(rtl::FromUtf8(o.args[0]), rtl::FromUtf8(o.password)))
      throw std::runtime_error("password refused");
    for (const auto& field : pdf::FormSignatureFields(*doc.PDDoc())) {
      pdf::TgtPDSignature* sig = field->Signature();
      if (reported) continue;
      if (!sig) {
        std::printf("%s: not signed\n", rtl::ToUtf8(field->FieldName()).c_str());
        continue;
      }
      std::printf("%s: %s, %s, signer %s%s\n", rtl::ToUtf8(field->FieldName()).c_str(),
                  pdf::SubfilterName(sig->SubFilter()), sig->IsValid() ? "valid" : "NOT valid",
                  rtl::ToUtf8(sig->Certificate().Signer()).c_str(),
                  sig->Certificate().IsExpired() ? ", certificate expired" : "");
    }
    reported = true;
  });
}

std::string PdfsigVerify(const Options& o) {
  return "pdfsig " + (o.password.empty() ? "" : "-upw " + bench::Quote(o.password) + " ") + bench::Quote(o.args[0]) +
         " >/dev/null";
}

// The text mark of the application's watermark operation, and a red 64 x
// 32 picture at the bottom right.
void DrawMarks(pdf::TgtPDFDocument& doc, bool withImage) {
  pdf::TgtTextWatermarkTemplate text;
  text.SetText(u"DRAFT <%PageNo%>/<%TotPage%>");
  graphics::Font font;
  font.SetName(u"Arial");
  font.SetSize(12);
  font.SetStyle(graphics::FontStyle::fsItalic);
  text.SetFont(font);
  text.SetStrokeColor(0xFF0000);
  text.SetOverlay(true);
  text.SetHorizPos(pdf::hpCenter);
  text.SetVertPos(pdf::vpMiddle);
  doc.InsertWatermark(text);
  if (!withImage) return;
  graphics::Bitmap red(64, 32, graphics::pf24bit);
  red.Fill(graphics::clRed);
  pdf::TgtImageWatermarkTemplate image;
  image.SetImage(red);
  image.SetOverlay(true);
  image.SetHorizPos(pdf::hpRight);
  image.SetVertPos(pdf::vpBottom);
  doc.InsertWatermark(image);
}

std::string Watermark(const Options& o) {
  return Guarded([&] {
    pdf::TgtPDFDocument doc;
    if (!doc.LoadFromFile(rtl::FromUtf8(o.args[0]), rtl::FromUtf8(o.password)))
      throw std::runtime_error("password refused");
    DrawMarks(doc, true);
    doc.SaveToFile(rtl::FromUtf8(o.args[1]), false, false);
  });
}

// qpdf lays a one-page file with the same text over every page.
std::string QpdfOverlay(const Options& o) {
  const std::string blank = o.args[1] + ".blank.pdf", mark = o.args[1] + ".wm.pdf";
  {
    std::FILE* f = std::fopen(blank.c_str(), "wb");
    if (!f) return "false";
    std::fputs("%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [3 0 R] "
               "/Count 1 >>\nendobj\n3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>\nendobj\n"
               "trailer\n<< /Size 4 /Root 1 0 R >>\n%%EOF\n",
               f);
    std::fclose(f);
  }
  const std::string error = Guarded([&] {
    pdf::TgtPDFDocument doc;
    doc.LoadFromFile(rtl::FromUtf8(blank), u"");
    DrawMarks(doc, false);
    doc.SaveToFile(rtl::FromUtf8(mark), false, false);
  });
  std::remove(blank.c_str());
  if (!error.empty()) return "false";
  return "qpdf " + bench::Quote(o.args[0]) + " --overlay " + bench::Quote(mark) + " --repeat=1 -- " +
         bench::Quote(o.args[1] + ".peer.pdf");
}

// The source opened with the options' password.
void Open(pdf::TgtPDFDocument& doc, const Options& o) {
  if (!doc.LoadFromFile(rtl::FromUtf8(o.args[0]), rtl::FromUtf8(o.password)))
    throw std::runtime_error("password refused");
}

std::string PasswordOption(const Options& o) {
  return o.password.empty() ? "" : "--password=" + bench::Quote(o.password) + " ";
}

std::string Rotate(const Options& o) {
  return Guarded([&] {
    pdf::TgtPDFDocument doc;
    Open(doc, o);
    doc.RotatePages(u"1-", pdf::raCW90);
    doc.SaveToFile(rtl::FromUtf8(o.args[1]), false, false);
  });
}

std::string QpdfRotate(const Options& o) {
  return "qpdf " + PasswordOption(o) + bench::Quote(o.args[0]) + " --rotate=90:1-z " +
         bench::Quote(o.args[1] + ".peer.pdf");
}

std::string RemoveOdd(const Options& o) {
  return Guarded([&] {
    pdf::TgtPDFDocument doc;
    Open(doc, o);
    std::u16string range;
    for (int32_t p = 1; p <= doc.PageCount(); p += 2) range += (range.empty() ? u"" : u",") + rtl::IntToStr(p);
    doc.DeletePages(range);
    doc.SaveToFile(rtl::FromUtf8(o.args[1]), false, false);
  });
}

std::string QpdfRemoveOdd(const Options& o) {
  return "qpdf " + PasswordOption(o) + bench::Quote(o.args[0]) + " --pages . 1-z:even -- " +
         bench::Quote(o.args[1] + ".peer.pdf");
}

int32_t HalfOf(int32_t pages) { return (pages + 1) / 2; }

std::string ExtractHalf(const Options& o) {
  return Guarded([&] {
    pdf::TgtPDFDocument doc;
    Open(doc, o);
    doc.ExtractPagesTo(rtl::FromUtf8(o.args[1]), u"1-" + rtl::IntToStr(HalfOf(doc.PageCount())));
  });
}

std::string QpdfExtractHalf(const Options& o) {
  int32_t pages = 0;
  const std::string error = Guarded([&] {
    pdf::TgtPDFDocument doc;
    Open(doc, o);
    pages = doc.PageCount();
  });
  if (!error.empty()) return "false";
  return "qpdf --empty --pages " + bench::Quote(o.args[0]) + " " + PasswordOption(o) + "1-" +
         std::to_string(HalfOf(pages)) + " -- " + bench::Quote(o.args[1] + ".peer.pdf");
}

std::string Elements(const Options& o) {
  return Guarded([&] {
    pdf::TgtPDFDocument doc;
    if (!doc.LoadFromFile(rtl::FromUtf8(o.args[0]), rtl::FromUtf8(o.password)))
      throw std::runtime_error("password refused");
    std::filesystem::create_directories(o.args[1]);
    std::string failed;
    for (int32_t p = 1; p <= doc.PageCount(); ++p) {
      const auto list = doc.GetPageElements(p, pdf::ElementSet({pdf::etImage}), pdf::muPixels);
      for (int32_t i = 0; i < list->Count(); ++i) {
        auto* image = static_cast<pdf::TgtPDFImageElement*>(list->GetItem(i));
        const std::string name = o.args[1] + "/x-" + std::to_string(p) + "-" + std::to_string(i) +
                                 (image->isJPEG() ? ".jpg" : ".bmp");
        rtl::FileStream f(name, rtl::fmCreate);
        const std::string& bytes = image->Image().Bytes();
        f.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
      }
      for (const pdf::TgtPDFElementFailure& failure : list->Failures())
        failed += (failed.empty() ? "" : "\n") + failure.Describe();
    }
    // Every image that converts is written; the run still fails, one line
    // per image that did not.
    if (!failed.empty()) throw std::runtime_error(failed);
  });
}

std::string PdfimagesElements(const Options& o) {
  // Made here: the command runs through exec, without a shell's "&&".
  std::filesystem::create_directories(o.args[1] + "/peer");
  return "pdfimages -j " + bench::Quote(o.args[0]) + " " + bench::Quote(o.args[1] + "/peer/x");
}

// The application's Sign operation: an invisible, detached signature on
// page 1 with the current time, then a full save.
std::string Sign(const Options& o) {
  return Guarded([&] {
    pdf::TgtPDFDocument doc;
    if (!doc.LoadFromFile(rtl::FromUtf8(o.args[0]), rtl::FromUtf8(o.password)))
      throw std::runtime_error("password refused");
    doc.AddSignature(rtl::FromUtf8(o.args[1]), o.args[2], rtl::Now(), u"Benchmark", u"Here", u"", 1, u"", true);
    doc.SaveToFile(rtl::FromUtf8(o.args[3]), false, false);
  });
}

// The first line of a command's output under a time limit.
std::string FirstLine(const std::string& command) {
  std::string line;
  if (FILE* p = popen(("timeout 60 " + command + " 2>/dev/null").c_str(), "r")) {
    char buffer[1024];
    if (std::fgets(buffer, sizeof buffer, p)) line = buffer;
    pclose(p);
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
  return line;
}

// pdfsig signs from an NSS folder: the PFX is imported into a new one
// beside the output (made here, before the timed runs), under the
// nickname the import gives it.
std::string PdfsigSign(const Options& o) {
  const std::string nss = o.args[3] + ".nss";
  std::filesystem::remove_all(nss);
  std::filesystem::create_directories(nss);
  const std::string db = "sql:" + bench::Quote(nss);
  if (std::system(("timeout 60 certutil -N -d " + db + " --empty-password >/dev/null 2>&1").c_str()) != 0 ||
      std::system(("timeout 60 pk12util -i " + bench::Quote(o.args[1]) + " -d " + db + " -W " +
                   bench::Quote(o.args[2]) + " >/dev/null 2>&1")
                      .c_str()) != 0)
    return "false";
  // "certutil -L" lists "nickname   trust" lines after four of its own.
  const std::string list = "certutil -L -d " + db + " | tail -n +5 | sed -E 's/ +[a-zA-Z]*,[a-zA-Z]*,[a-zA-Z]* *$//'";
  const std::string nick = FirstLine("sh -c " + bench::Quote(list));
  if (nick.empty()) return "false";
  return "pdfsig -add-signature -nssdir " + db + " -nick " + bench::Quote(nick) + " " + bench::Quote(o.args[0]) +
         " " + bench::Quote(o.args[3] + ".peer.pdf");
}

std::string Merge(const Options& o) {
  return Guarded([&] {
    pdf::TgtPDFDocument doc;
    doc.OnPassword = [&](pdf::TgtCustomPDFDocument*, std::u16string& Password, bool& Continue, int32_t Tries) {
      Password = rtl::FromUtf8(o.password);
      Continue = Tries == 0 && !o.password.empty();
    };
    rtl::StringList files;
    for (size_t i = 1; i < o.args.size(); ++i) files.Add(rtl::FromUtf8(o.args[i]));
    doc.MergeDocs(files);
    doc.SaveToFile(rtl::FromUtf8(o.args[0]), false, false);
  });
}

bool JpegKind(const Options& o) { return o.args[3] == "jpeg"; }

std::string Images(const Options& o) {
  return Guarded([&] {
    if (!JpegKind(o) && o.args[3] != "tiff") throw std::runtime_error("kind must be jpeg or tiff");
    pdf::TgtPDFDocument doc;
    Open(doc, o);
    pdf::TgtImageProperties props;
    props.xDPI = props.yDPI = std::atoi(o.args[2].c_str());
    doc.SaveAsImage(u"", JpegKind(o) ? pdf::itJPEG : pdf::itMultiPageTIFF, rtl::FromUtf8(o.args[1]), u"", &props);
  });
}

std::string PdftoppmImages(const Options& o) {
  return "pdftoppm -r " + o.args[2] + (JpegKind(o) ? " -jpeg " : " -tiff -tiffcompression lzw ") +
         bench::Quote(o.args[0]) + " " + bench::Quote(o.args[1] + "/p");
}

std::string MutoolImages(const Options& o) {
  return "mutool draw -q -r " + o.args[2] + " -o " + bench::Quote(o.args[1] + "/p%d.png") + " " +
         bench::Quote(o.args[0]);
}

std::string QpdfMerge(const Options& o) {
  std::string command = "qpdf --empty --pages";
  for (size_t i = 1; i < o.args.size(); ++i) command += " " + bench::Quote(o.args[i]);
  return command + " -- " + bench::Quote(o.args[0] + ".peer.pdf");
}

// The printer writes job files into OUTDIR; earlier runs' jobs are removed
// so that every run starts alike.
std::string PrintThrough(const Options& o, pdf::TgtRenderingOptions roads, const std::string& dir) {
  return Guarded([&] {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("QUIRELLE_PRINT_TO_DIR", dir.c_str(), 1);
    pdf::TgtPDFDocument doc;
    Open(doc, o);
    pdf::TgtPDFPrinter printer;
    printer.SetProductName(app::ShippedConfiguration().ProductTitle);
    printer.SetShowSetupDialog(false);
    printer.SetScaling(pdf::psFitPage);
    printer.SetRenderingOptions(roads);
    printer.SetPDFDocument(&doc);
    printer.PrintDoc();
    if (!printer.Printed) throw std::runtime_error("nothing was printed");
  });
}

std::string PrintPages(const Options& o) { return PrintThrough(o, 0, o.args[1]); }
// Into OUTDIR/raster, beside the EMF+ road's jobs.
std::string PrintRasterPages(const Options& o) { return PrintThrough(o, pdf::roRasterize, o.args[1] + "/raster"); }

std::string PdftocairoPdf(const Options& o) {
  return "pdftocairo -pdf " + bench::Quote(o.args[0]) + " " + bench::Quote(o.args[1] + ".peer.pdf");
}

const Operation kOperations[] = {
    {"resave", "resave IN.pdf OUT.pdf [--password P]", 2, Resave, QpdfResave, MutoolResave},
    {"encrypt", "encrypt IN.pdf OUT.pdf [--password P]", 2, Encrypt, QpdfEncrypt},
    {"decrypt", "decrypt IN.pdf OUT.pdf --password P", 2, Decrypt, QpdfDecrypt, MutoolDecrypt},
    {"verify", "verify IN.pdf [--password P]", 1, Verify, PdfsigVerify},
    {"elements", "elements IN.pdf OUTDIR [--password P]", 2, Elements, PdfimagesElements},
    {"watermark", "watermark IN.pdf OUT.pdf [--password P]", 2, Watermark, QpdfOverlay},
    {"sign", "sign IN.pdf CERT.pfx PASSWORD OUT.pdf [--password P]", 4, Sign, PdfsigSign},
    {"rotate", "rotate IN.pdf OUT.pdf [--password P]", 2, Rotate, QpdfRotate},
    {"remove-odd", "remove-odd IN.pdf OUT.pdf [--password P]", 2, RemoveOdd, QpdfRemoveOdd},
    {"extract-half", "extract-half IN.pdf OUT.pdf [--password P]", 2, ExtractHalf, QpdfExtractHalf},
    {"images", "images IN.pdf OUTDIR DPI jpeg|tiff [--password P]", 4, Images, PdftoppmImages, MutoolImages},
    // 0: the output and at least one input.
    {"merge", "merge OUT.pdf IN.pdf... [--password P]", 0, Merge, QpdfMerge, MutoolMerge},
    {"print", "print IN.pdf OUTDIR [--password P]", 2, PrintPages, PdftocairoPdf, {}, PrintRasterPages},
};

int Usage(const char* program) {
  std::fprintf(stderr, "usage: %s OPERATION ... [--compare|--peers] [--runs N] [--once]\n", program);
  for (const Operation& op : kOperations) std::fprintf(stderr, "  %s\n", op.usage);
  return 2;
}

void Print(const char* who, const bench::Figures& f, int runs) {
  std::printf("%s: %.1f ms, %.1f MB peak (median of %d)%s\n", who, f.seconds * 1000, f.peakMB, runs,
              f.ok ? "" : " (exit status not 0)");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(argv[0]);
  // The files name the program as it does.
  pdf::SetNewInfoProducer(app::ProducerText(app::ShippedConfiguration()));
  const Operation* op = nullptr;
  for (const Operation& o : kOperations)
    if (!std::strcmp(argv[1], o.name)) op = &o;
  if (!op) return Usage(argv[0]);
  Options o;
  for (int i = 2; i < argc; ++i) {
    if (bench::CommonOption(argc, argv, i, o.peers, o.runs)) continue;
    if (!std::strcmp(argv[i], "--once"))
      o.once = true;
    else if (!std::strcmp(argv[i], "--password") && i + 1 < argc)
      o.password = argv[++i];
    else
      o.args.push_back(argv[i]);
  }
  if (op->argCount ? o.args.size() != op->argCount : o.args.size() < 2) return Usage(argv[0]);
  // The output comes last, or first when the inputs are a list.
  const std::string output = op->argCount ? o.args.back() : o.args.front();
  const auto start = std::chrono::steady_clock::now();
  // A first run in this process reports the error of bad input.
  const std::string error = op->run(o);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (o.once) return 0;
  const bench::Figures ours =
      bench::Measure(o.runs, [&] { return bench::RunInChild([&] { return op->run(o).empty() ? 0 : 1; }); });
  Print("ours", ours, o.runs);
  if (op->ourOtherRoad) {
    const bench::Figures other = bench::Measure(
        o.runs, [&] { return bench::RunInChild([&] { return op->ourOtherRoad(o).empty() ? 0 : 1; }); });
    Print("ours, raster road", other, o.runs);
  }
  if (o.peers && op->peer) {
    const std::string command = op->peer(o);
    const bench::Figures peer = bench::Measure(o.runs, [&] { return bench::RunCommand(command); });
    Print("peer", peer, o.runs);
    std::printf("ours / peer: time %.2fx, memory %.2fx\n", ours.seconds / peer.seconds, ours.peakMB / peer.peakMB);
    if (op->otherPeer) {
      const bench::Figures other = bench::Measure(o.runs, [&] { return bench::RunCommand(op->otherPeer(o)); });
      Print("second peer", other, o.runs);
      std::printf("ours / second peer: time %.2fx, memory %.2fx\n", ours.seconds / other.seconds,
                  ours.peakMB / other.peakMB);
    }
    std::error_code ec;
    const auto peerSize = std::filesystem::file_size(output + ".peer.pdf", ec);
    if (!ec && peerSize > 0) {
      const auto ourSize = std::filesystem::file_size(output, ec);
      if (!ec)
        std::printf("output size: ours %llu, peer %llu bytes (%.2fx)\n", static_cast<unsigned long long>(ourSize),
                    static_cast<unsigned long long>(peerSize), static_cast<double>(ourSize) / peerSize);
    }
    std::remove((output + ".peer.pdf").c_str());
    std::remove((output + ".mutool.pdf").c_str());
  }
  bench::PrintOwnFigures(start);
  return 0;
}
