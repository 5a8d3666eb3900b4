// The job's document is spooled into an anonymous temporary file while pages
// are drawn, and sent (or copied into the file printer's folder) at EndDoc.
#include "platform/print/print_job.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/print/cups_access.h"
#include "platform/print/cups_library.h"
#include "platform/rtl/unicode.h"

namespace print {

namespace {

constexpr size_t kCopyChunk = 1 << 16;

cairo_status_t WriteSpool(void* closure, const unsigned char* data, unsigned int length) {
  return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                  : CAIRO_STATUS_WRITE_ERROR;
}

// The next free job-<n>.pdf in the folder, created empty and open; -1 when none can be made.
int CreateJobFile(const std::string& dir, std::string& path) {
  for (int n = 1; n < 1000000; ++n) {
    path = dir + "/job-" + std::to_string(n) + ".pdf";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

PrintJob::PrintJob(const std::u16string& printer, const DeviceMode& mode, const std::u16string& title)
    : mode_(mode), title_(title) {
  std::u16string name = printer;
  if (name.empty()) name = SelectedPrinter();
  if (name.empty()) name = DefaultPrinter();
  std::optional<PrinterCapabilities> caps = name.empty() ? std::nullopt : PrinterCaps(name);
  if (!caps) throw PrintError(u"No printer is available");
  caps_ = std::move(*caps);
  paper_ = JobPaper(caps_, mode_);
  geometry_ = MakeGeometry(caps_, mode_);
}

PrintJob::~PrintJob() {
  if (Printing()) Abort();
}

gdi::HDC PrintJob::BeginDoc() {
  if (Printing()) return dc_;
  cancelled_ = false;
  outputFile_.clear();
  spool_ = std::tmpfile();
  if (spool_) {
    pdf_ = cairo_pdf_surface_create_for_stream(WriteSpool, spool_, paper_.width * 72.0 / 2540,
                                               paper_.length * 72.0 / 2540);
    layer_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, geometry_.printableWidth, geometry_.printableHeight);
  }
  if (!spool_ || cairo_surface_status(pdf_) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_status(layer_) != CAIRO_STATUS_SUCCESS ||
      !(dc_ = CreatePrinterLayerDC(layer_, geometry_))) {
    Release();
    throw PrintError(u"The print job could not be started");
  }
  cairo_pdf_surface_set_metadata(pdf_, CAIRO_PDF_METADATA_TITLE, rtl::ToUtf8(title_).c_str());
  return dc_;
}

cairo_t* PrintJob::PageCairo() {
  if (!Printing()) return nullptr;
  FlushLayer();
  if (!pageCr_) {
    pageCr_ = cairo_create(pdf_);
    cairo_scale(pageCr_, 72.0 / geometry_.dpi, 72.0 / geometry_.dpi);
    cairo_translate(pageCr_, geometry_.offsetX, geometry_.offsetY);
  }
  return pageCr_;
}

// Paints what GDI drew since the last flush: only the rows and columns that
// hold anything, copied out so that the layer can be cleared at once while
// the PDF surface keeps the copy until it writes the page.
void PrintJob::FlushLayer() {
  // Pages drawn through cairo alone leave the layer clear: no need to scan
  // its pixels for them.
  if (!TakeLayerDrawn(dc_)) return;
  cairo_surface_flush(layer_);
  const unsigned char* data = cairo_image_surface_get_data(layer_);
  const int stride = cairo_image_surface_get_stride(layer_);
  const int w = geometry_.printableWidth, h = geometry_.printableHeight;
  int left = w, right = -1, top = -1, bottom = -1;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(stride) * y);
    int x0 = 0;
    while (x0 < w && row[x0] == 0) ++x0;
    if (x0 == w) continue;
    int x1 = w - 1;
    while (row[x1] == 0) --x1;
    left = std::min(left, x0);
    right = std::max(right, x1);
    if (top < 0) top = y;
    bottom = y;
  }
  if (top < 0) return;
  const int cw = right - left + 1, ch = bottom - top + 1;
  cairo_surface_t* crop = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cw, ch);
  if (cairo_surface_status(crop) == CAIRO_STATUS_SUCCESS) {
    unsigned char* to = cairo_image_surface_get_data(crop);
    const int toStride = cairo_image_surface_get_stride(crop);
    for (int y = 0; y < ch; ++y)
      std::memcpy(to + static_cast<size_t>(toStride) * y,
                  data + static_cast<size_t>(stride) * (top + y) + static_cast<size_t>(left) * 4,
                  static_cast<size_t>(cw) * 4);
    cairo_surface_mark_dirty(crop);
    cairo_t* cr = cairo_create(pdf_);
    cairo_scale(cr, 72.0 / geometry_.dpi, 72.0 / geometry_.dpi);
    cairo_set_source_surface(cr, crop, geometry_.offsetX + left, geometry_.offsetY + top);
    // Pixels at the device's own resolution: no smoothing between them.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  cairo_surface_destroy(crop);
  unsigned char* clear = cairo_image_surface_get_data(layer_);
  for (int y = top; y <= bottom; ++y)
    std::memset(clear + static_cast<size_t>(stride) * y + static_cast<size_t>(left) * 4, 0,
                static_cast<size_t>(cw) * 4);
  cairo_surface_mark_dirty(layer_);
}

void PrintJob::NewPage() {
  if (!Printing()) return;
  FlushLayer();
  if (pageCr_) cairo_destroy(pageCr_);
  pageCr_ = nullptr;
  cairo_surface_show_page(pdf_);
}

bool PrintJob::EndDoc() {
  if (!Printing()) return false;
  FlushLayer();
  if (pageCr_) cairo_destroy(pageCr_);
  pageCr_ = nullptr;
  cairo_surface_finish(pdf_);
  bool ok = cairo_surface_status(pdf_) == CAIRO_STATUS_SUCCESS && std::fflush(spool_) == 0;
  ok = ok && Submit();
  Release();
  return ok;
}

void PrintJob::Abort() {
  if (!Printing()) return;
  Release();
  cancelled_ = true;
}

void PrintJob::Release() {
  if (pageCr_) cairo_destroy(pageCr_);
  pageCr_ = nullptr;
  if (dc_) gdi::DeleteDC(dc_);
  dc_ = nullptr;
  if (layer_) cairo_surface_destroy(layer_);
  layer_ = nullptr;
  if (pdf_) cairo_surface_destroy(pdf_);  // finishes an unfinished document into the spool
  pdf_ = nullptr;
  if (spool_) std::fclose(spool_);
  spool_ = nullptr;
}

bool PrintJob::Submit() {
  std::rewind(spool_);
  std::string chunk(kCopyChunk, '\0');
  if (caps_.toFile) {
    const char* dir = PrintToDir();
    std::string path;
    const int fd = dir ? CreateJobFile(dir, path) : -1;
    if (fd < 0) return false;
    bool ok = true;
    for (size_t n; ok && (n = std::fread(chunk.data(), 1, chunk.size(), spool_)) > 0;) ok = WriteAll(fd, chunk.data(), n);
    ok = ok && !std::ferror(spool_);
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
      ::unlink(path.c_str());
      return false;
    }
    outputFile_ = path;
    return true;
  }
  // Whatever goes wrong from here on, the printer did not take the job.
  cancelled_ = true;
  CupsConnection cups;
  if (!cups.Http()) return false;
  const std::string name = rtl::ToUtf8(caps_.name), title = rtl::ToUtf8(title_);
  cups_dest_t* dest = Cups().cupsGetNamedDest(cups.Http(), name.c_str(), nullptr);
  if (!dest) return false;
  cups_dinfo_t* info = Cups().cupsCopyDestInfo(cups.Http(), dest);
  cups_option_t* options = nullptr;
  int count = 0;
  for (const auto& [key, value] : CupsOptions(mode_)) count = Cups().cupsAddOption(key.c_str(), value.c_str(), count, &options);
  int jobId = 0;
  bool ok = info && Cups().cupsCreateDestJob(cups.Http(), dest, info, &jobId, title.c_str(), count, options) <=
                        IPP_STATUS_OK_CONFLICTING && jobId > 0;
  if (ok) {
    ok = Cups().cupsStartDestDocument(cups.Http(), dest, info, jobId, title.c_str(), CUPS_FORMAT_PDF, 0, nullptr, 1) ==
         HTTP_STATUS_CONTINUE;
    for (size_t n; ok && (n = std::fread(chunk.data(), 1, chunk.size(), spool_)) > 0;)
      ok = Cups().cupsWriteRequestData(cups.Http(), chunk.data(), n) == HTTP_STATUS_CONTINUE;
    ok = ok && !std::ferror(spool_);
    // Finishing reads the server's answer; a broken upload is finished too, then cancelled.
    ok = Cups().cupsFinishDestDocument(cups.Http(), dest, info) <= IPP_STATUS_OK_CONFLICTING && ok;
    if (!ok) Cups().cupsCancelDestJob(cups.Http(), dest, jobId);
  }
  Cups().cupsFreeOptions(count, options);
  if (info) Cups().cupsFreeDestInfo(info);
  Cups().cupsFreeDests(1, dest);
  if (ok) cancelled_ = false;
  return ok;
}

}  // namespace print
