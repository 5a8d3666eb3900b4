// Printing a document component's pages through the process's one shared
// print job. The EMF+ road plays each page's recording onto the job page's
// own vector context, so text and paths reach the printer as paths; the GDI
// road draws a metafile and the raster road a bitmap through the job.
#include "pdf/components/pdf_printer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pdf/components/custom_document.h"
#include "pdf/components/errors.h"
#include "pdf/components/page_views_release.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/print/print_job.h"
#include "platform/print/printer_dc.h"
#include "platform/print/printers.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/emfplus.h"
#include "platform/raster/graphics.h"
#include "platform/raster/metafile.h"

namespace pdf {

namespace {

// The reference screen: effective resolution and PixelsPerInch alike.
constexpr double kScreenDpi = 96;
constexpr int32_t kTurn = 270;

int32_t R(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

// The stand-in for the platform's shared printer object: the installed
// printers and the one job that may be open.
struct SharedPrinter {
  rtl::StringList printers;
  std::unique_ptr<print::PrintJob> job;
};

SharedPrinter& ThePrinter() {
  static SharedPrinter p;
  return p;
}

TgtPrintDialogMaker& DialogMaker() {
  static TgtPrintDialogMaker maker;
  return maker;
}

TgtPrintBusyHook& BusyHook() {
  static TgtPrintBusyHook hook;
  return hook;
}

// What sizing needs of the printer: resolution, printable area, offset.
struct Metrics {
  double dx = 0, dy = 0;
  int32_t pw = 0, ph = 0;
  gdi::Point offset{0, 0};
};

// From the open job's context, else from an information context of the
// selected printer; false without either.
bool ReadMetrics(print::PrintJob* job, Metrics& m) {
  gdi::HDC dc = job && job->Printing() ? job->DC() : nullptr;
  const bool own = !dc;
  if (own) dc = print::CreatePrinterDC();
  if (!dc) return false;
  m.dx = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSX);
  m.dy = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY);
  m.pw = gdi::GetDeviceCaps(dc, gdi::HORZRES);
  m.ph = gdi::GetDeviceCaps(dc, gdi::VERTRES);
  if (print::Escape(dc, print::GETPRINTINGOFFSET, 0, nullptr, &m.offset) <= 0) m.offset = {0, 0};
  if (own) gdi::DeleteDC(dc);
  return m.dx > 0 && m.dy > 0 && m.pw > 0 && m.ph > 0;
}

// The three corners (top-left, top-right, bottom-left) that put an upright
// picture of width w and height h into the rectangle at (left, top) turned
// as the page display's rotation 270 turns a page: the picture's top-left
// corner lands at the bottom-left, its top edge runs up the left side.
void TurnedCorners(float left, float top, float w, float h, raster::PointF (&pts)[3]) {
  pts[0] = {left, top + w};
  pts[1] = {left, top};
  pts[2] = {left + h, top + w};
}

}  // namespace

void SetDefaultPrintDialogMaker(TgtPrintDialogMaker Maker) { DialogMaker() = std::move(Maker); }
void SetPrintBusyHook(TgtPrintBusyHook Hook) { BusyHook() = std::move(Hook); }

TgtPDFPrinter::TgtPDFPrinter(rtl::Component* AOwner)
    : TgtPDFBaseComponent(AOwner),
      FPrinterCapabilities(std::make_unique<TgtPrinterCapabilities>()),
      FAdvancedPrinterSettings(std::make_unique<TgtAdvancedPrinterSettings>()) {
  FAbout = u"Dodidevi PDF components";
  FVersion = u"5.0.0.809";
  TgtAdvancedPrinterSettings& s = *FAdvancedPrinterSettings;
  TgtPrinterCapabilities& caps = *FPrinterCapabilities;
  s.OnDuplexmodePrintingChange = [&caps](TgtAdvancedPrinterSettings*, bool& Continue) { Continue = caps.Duplex(); };
  s.OnOrientationPrintingChange = [&caps](TgtAdvancedPrinterSettings*, bool& Continue) {
    Continue = caps.Landscape();
  };
  s.OnColorMonoChromePrintingChange = [&caps](TgtAdvancedPrinterSettings*, bool& Continue) {
    Continue = caps.Color();
  };
  s.OnBinSelectionByNameChange = [&caps](TgtAdvancedPrinterSettings*, bool& Continue, const std::u16string& BinName,
                                         int32_t& BinIndex) {
    rtl::StringList names;
    names.AddStrings(caps.BinNames());
    names.SetCaseSensitive(false);
    const int i = names.IndexOf(BinName);
    Continue = i >= 0 && i < static_cast<int>(caps.BinNumbers().size());
    if (Continue) BinIndex = caps.BinNumbers()[i];
  };
  // A negative index is refused like one past the end, rather than read
  // out of the list.
  s.OnBinSelectionByIndexChange = [&caps](TgtAdvancedPrinterSettings*, bool& Continue, int32_t& BinIndex) {
    Continue = BinIndex >= 0 && BinIndex < static_cast<int32_t>(caps.BinNumbers().size());
    if (Continue) BinIndex = caps.BinNumbers()[BinIndex];
  };
  UpdatePrinterCapabilities();
}

TgtPDFPrinter::~TgtPDFPrinter() = default;

bool TgtPDFPrinter::Execute() {
  if (FDialog) return FDialog->Execute(*this);
  if (DialogMaker())
    if (std::unique_ptr<TgtPrintDialog> dialog = DialogMaker()()) return dialog->Execute(*this);
  return true;
}

// ---- printers -------------------------------------------------------------------

rtl::StringList& TgtPDFPrinter::GetInstalledPrinters() {
  rtl::StringList& list = ThePrinter().printers;
  list.Clear();
  for (const print::PrinterInfo& p : print::Printers()) list.Add(p.name);
  return list;
}

bool TgtPDFPrinter::SelectPrinterByIndex(int32_t APrinterIndex) {
  if (APrinterIndex < -1 || !print::SelectPrinter(APrinterIndex)) return false;
  UpdatePrinterCapabilities();
  return true;
}

bool TgtPDFPrinter::SelectPrinterByName(const std::u16string& APrinterName) {
  if (!print::SelectPrinter(APrinterName)) return false;
  UpdatePrinterCapabilities();
  return true;
}

void TgtPDFPrinter::UpdatePrinterCapabilities() {
  if (print::SelectedPrinter().empty()) print::SelectPrinter(-1);
  FDevice = print::SelectedPrinter();
  const print::PrinterCapabilities* caps = print::SelectedPrinterCaps();
  FDriver = caps && caps->toFile ? u"File" : u"CUPS";
  FPrinterCapabilities->UpdatePrinterCapabilities();
}

// ---- properties ---------------------------------------------------------------

void TgtPDFPrinter::SetPDFDocument(TgtCustomPDFDocument* Value) {
  FPDFDocument = Value;
  if (FPDFDocument && FPDFDocument->IsLoaded()) {
    MinPage = 1;
    MaxPage = FPDFDocument->PageCount();
  }
}

void TgtPDFPrinter::SetPages(const std::u16string& Value) {
  if (FPDFDocument) ParsePageRange(Value, FPDFDocument->PageCount(), FPageList);
}

void TgtPDFPrinter::SetRotationAngle(TgtRotationAngle Value) {
  FRotationAngle = Value;
  if (FPDFDocument) FPDFDocument->RotatePages(u"1-", Value);
}

void TgtPDFPrinter::SetAdvancedPrinterSettings(std::unique_ptr<TgtAdvancedPrinterSettings> Value) {
  if (Value) FAdvancedPrinterSettings = std::move(Value);
}

void TgtPDFPrinter::Reset() {
  if (FPDFDocument && FPDFDocument->IsLoaded()) FPDFDocument->Reset();
}

void TgtPDFPrinter::Notification(rtl::Component* AComponent, bool Removing) {
  if (Removing && AComponent && AComponent == FPDFDocument) FPDFDocument = nullptr;
}

TgtExProPDFDocument* TgtPDFPrinter::RenderingDocument() const {
  return dynamic_cast<TgtExProPDFDocument*>(FPDFDocument);
}

// ---- the shared job -------------------------------------------------------------

print::PrintJob* TgtPDFPrinter::Job() const {
  print::PrintJob* job = ThePrinter().job.get();
  return job && job->Printing() ? job : nullptr;
}

bool TgtPDFPrinter::Cancelled() const {
  const print::PrintJob* job = ThePrinter().job.get();
  return job && job->Cancelled();
}

void TgtPDFPrinter::BeginDoc() {
  SharedPrinter& p = ThePrinter();
  if (Job()) throw EPDFException(u"The printer is busy with another job");
  print::DeviceMode mode;
  if (const print::DeviceMode* selected = print::PrinterDeviceMode()) mode = *selected;
  // The component makes the copies: the printer prints each sheet once.
  mode.dmFields |= print::DM_COPIES;
  mode.dmCopies = 1;
  p.job = std::make_unique<print::PrintJob>(std::u16string(), mode, FJobTitle);
  p.job->BeginDoc();
}

void TgtPDFPrinter::EndDoc() {
  SharedPrinter& p = ThePrinter();
  if (!p.job) return;
  std::unique_ptr<print::PrintJob> job = std::move(p.job);
  if (job->Printing() && !job->EndDoc() && !job->Cancelled())
    throw print::PrintError(u"The print job could not be written");
}

void TgtPDFPrinter::NewPage() {
  if (print::PrintJob* job = Job()) job->NewPage();
}

// ---- sizing and placing ---------------------------------------------------------

void TgtPDFPrinter::QueryMargin() {
  Metrics m;
  if (ReadMetrics(Job(), m)) FMargin = m.offset;
}

// Steps shared by the page pictures: the page's printed size in FRight and
// FBottom, its position in FLeft and FTop; the rotation, or -1 when there
// is no picture to make.
int32_t TgtPDFPrinter::SizePage(int32_t PageNo) {
  if (Cancelled()) return -1;
  FLeft = FTop = FRight = FBottom = 0;
  Metrics m;
  if (!FPDFDocument || !ReadMetrics(Job(), m)) return -1;
  FPDFDocument->SetMeasurementUnit(muPixels);
  const TgtPageSize size = FPDFDocument->GetPageSize(PageNo, muPixels);
  const double W = size.Width, H = size.Height;
  int32_t w = R(m.dx / kScreenDpi * W), h = R(m.dy / kScreenDpi * H);
  int32_t rotation = 0;
  if (FAutoRotate && ((H > W && m.ph < m.pw) || (H < W && m.pw < m.ph))) {
    std::swap(w, h);
    rotation = kTurn;
  }
  if (w < 1 || h < 1) return -1;
  if (FScaling == psFitPage) {
    const double f = std::min(static_cast<double>(m.ph) / h, static_cast<double>(m.pw) / w);
    h = R(h * f);
    w = R(w * f);
  }
  if (FIgnoreHardMargin) {
    FMargin = m.offset;
    FLeft = -FMargin.x;
    FTop = -FMargin.y;
  }
  FRight = w;
  FBottom = h;
  return rotation;
}

void TgtPDFPrinter::CenterOnPaper() {
  Metrics m;
  if (!ReadMetrics(Job(), m)) return;
  FLeft = R((m.pw - std::abs(FRight - FLeft)) / 2.0);
  FTop = R((m.ph - std::abs(FBottom - FTop)) / 2.0);
}

std::unique_ptr<rtl::MemoryStream> TgtPDFPrinter::GetPageAsEMFPlusStream(int32_t PageNo) {
  TgtExProPDFDocument* doc = RenderingDocument();
  if (!doc) return nullptr;
  const int32_t rotation = SizePage(PageNo);
  Metrics m;
  if (rotation < 0 || !ReadMetrics(Job(), m)) return nullptr;
  auto stream = std::make_unique<rtl::MemoryStream>();
  // The recording is only played onto the job, through its EMF+ records: a
  // GDI copy of every drawing beside them would be made for nothing.
  TgtPDDocument* core = doc->PDDoc();
  const bool dual = core && core->UseDualEMFPlus();
  if (core) core->SetUseDualEMFPlus(false);
  try {
    doc->RenderToStream(stream.get(), PageNo, FRight, FBottom, m.dx, m.dy, rotation, true, true);
  } catch (...) {
    if (core) core->SetUseDualEMFPlus(dual);
    throw;
  }
  if (core) core->SetUseDualEMFPlus(dual);
  return stream;
}

// The page recorded upright into a metafile of its unturned printed size;
// the turn is made by RotateMetafile when it is drawn.
std::unique_ptr<graphics::Metafile> TgtPDFPrinter::GetPageAsMetafile(int32_t PageNo, int32_t& Rotation) {
  Rotation = 0;
  TgtExProPDFDocument* doc = RenderingDocument();
  if (!doc) return nullptr;
  const int32_t rotation = SizePage(PageNo);
  Metrics m;
  if (rotation < 0 || !ReadMetrics(Job(), m)) return nullptr;
  const int32_t w = rotation ? FBottom : FRight, h = rotation ? FRight : FBottom;
  auto metafile = std::make_unique<graphics::Metafile>();
  metafile->SetWidth(w);
  metafile->SetHeight(h);
  {
    gdi::MetafileCanvas canvas(*metafile);
    doc->RenderToDC(canvas.Handle(), static_cast<uint32_t>(w), static_cast<uint32_t>(h), PageNo, m.dx, m.dy, 0,
                    true, true);
  }
  Rotation = rotation;
  return metafile;
}

// The page upright in a 24-bit bitmap of its unturned printed size.
std::unique_ptr<graphics::Bitmap> TgtPDFPrinter::GetPageAsBitmap(int32_t PageNo, double axDPI, double ayDPI,
                                                                 int32_t& Rotation) {
  Rotation = 0;
  TgtExProPDFDocument* doc = RenderingDocument();
  if (!doc) return nullptr;
  const int32_t rotation = SizePage(PageNo);
  if (rotation < 0) return nullptr;
  const int32_t w = rotation ? FBottom : FRight, h = rotation ? FRight : FBottom;
  auto bitmap = std::make_unique<graphics::Bitmap>(w, h, graphics::pf24bit);
  {
    std::unique_ptr<gdi::Canvas> canvas = gdi::BitmapCanvas(*bitmap);
    doc->RenderToDC(canvas->Handle(), static_cast<uint32_t>(w), static_cast<uint32_t>(h), PageNo, axDPI, ayDPI, 0,
                    true, true);
  }
  Rotation = rotation;
  return bitmap;
}

// A quarter turn the way the page display's rotation 270 turns: (x, y)
// goes to (y, Mw - x), so the GDI road agrees with the other two.
void TgtPDFPrinter::RotateMetafile(graphics::Metafile& M) {
  const int32_t Mw = M.Width(), Mh = M.Height();
  graphics::Metafile N;
  N.SetWidth(Mh);
  N.SetHeight(Mw);
  {
    // On the reference screen, whose pixels are the units M was recorded
    // in: a printer reference would make the frame DX / 96 times too big.
    gdi::MetafileCanvas canvas(N);
    canvas.Lock();
    gdi::HDC dc = canvas.Handle();
    gdi::SetGraphicsMode(dc, gdi::GM_ADVANCED);
    gdi::SetMapMode(dc, gdi::MM_TEXT);
    gdi::XForm xf{};
    xf.eM11 = 0;
    xf.eM12 = -1;
    xf.eM21 = 1;
    xf.eM22 = 0;
    xf.eDx = 0;
    xf.eDy = static_cast<float>(Mw);
    gdi::SetWorldTransform(dc, xf);
    canvas.Draw(0, 0, M);
    canvas.Unlock();
  }
  M.Assign(N);
}

void TgtPDFPrinter::Print(int32_t LK) {
  print::PrintJob* job = Job();
  if (!job) return;
  const PageViewsRelease release(RenderingDocument(), LK);
  if (FRenderingOptions & roRasterize) {
    int32_t rotation = 0;
    std::unique_ptr<graphics::Bitmap> bitmap = GetPageAsBitmap(LK, kScreenDpi, kScreenDpi, rotation);
    if (!bitmap) return;
    if (FCenter) CenterOnPaper();
    const raster::Bitmap picture(*bitmap);
    raster::Graphics g(job->PageCairo());
    g.SetPageUnit(raster::Unit::Pixel);
    const auto l = static_cast<float>(FLeft), t = static_cast<float>(FTop);
    const auto w = static_cast<float>(bitmap->Width()), h = static_cast<float>(bitmap->Height());
    raster::PointF pts[3];
    if (rotation == kTurn) TurnedCorners(l, t, w, h, pts);
    else pts[0] = {l, t}, pts[1] = {l + w, t}, pts[2] = {l, t + h};
    g.DrawImage(picture, pts);
    return;
  }
  if (FPrinterCapabilities->UseGDI()) {
    int32_t rotation = 0;
    std::unique_ptr<graphics::Metafile> metafile = GetPageAsMetafile(LK, rotation);
    if (!metafile) return;
    if (FCenter) CenterOnPaper();
    gdi::Canvas canvas(job->DC());
    if (rotation == kTurn) {
      // The turned picture, recorded on the printer, is drawn into the
      // page's printed size rather than at the size it reports in screen
      // pixels.
      RotateMetafile(*metafile);
      canvas.StretchDraw(gdi::Rect{FLeft, FTop, FLeft + FRight, FTop + FBottom}, *metafile);
    } else {
      canvas.Draw(FLeft, FTop, *metafile);
    }
    return;
  }
  std::unique_ptr<rtl::MemoryStream> stream = GetPageAsEMFPlusStream(LK);
  if (!stream || stream->Size() == 0) return;
  stream->SetPosition(0);
  if (FCenter) CenterOnPaper();
  int32_t width = FRight, height = FBottom;
  // Fitted pages are corrected by the effective screen resolution over the
  // screen's pixels per inch, both the reference screen's 96 here.
  if (FScaling == psFitPage) {
    width = R(kScreenDpi / kScreenDpi * FRight);
    height = R(kScreenDpi / kScreenDpi * FBottom);
  }
  const raster::RectF dest{static_cast<float>(FLeft), static_cast<float>(FTop), static_cast<float>(width),
                           static_cast<float>(height)};
  const std::string emf = stream->TakeBytes();
  raster::Graphics g(job->PageCairo());
  g.SetPageUnit(raster::Unit::Pixel);
  if (raster::HasEmfPlus(emf)) {
    // The recording holds EMF+ records only: played straight from the
    // stream's bytes, as drawing it as a picture would (frame onto the unit
    // square, which dest's corners place), without copying a page of
    // records twice more.
    const raster::PointF corners[3] = {{dest.X, dest.Y}, {dest.GetRight(), dest.Y}, {dest.X, dest.GetBottom()}};
    g.SetTransform(raster::Matrix(raster::RectF{0, 0, 1, 1}, corners));
    raster::PlayEmfPlus(g, emf, raster::RectF{0, 0, 1, 1});
    return;
  }
  g.DrawImage(raster::Metafile(emf), dest);
}

// ---- whole documents ------------------------------------------------------------

std::u16string TgtPDFPrinter::JobTitle() {
  if (!FTitle.empty()) return FTitle;
  if (TgtPDFInfo* info = FPDFDocument->DocInfo()) {
    const std::u16string title = info->Title();
    if (!title.empty()) return title;
  }
  if (FProductName.empty()) return FPDFDocument->FileName();
  return FProductName + u" - " + FPDFDocument->FileName();
}

void TgtPDFPrinter::PrintPages(int32_t n) {
  const bool selection = PrintRange == prSelection;
  std::vector<int32_t> pages;
  if (selection) pages = FPageList;
  else
    for (int32_t p = FromPage; p <= ToPage; ++p) pages.push_back(p);
  if (Collate) {
    for (int32_t copy = 0; copy < n; ++copy) {
      for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) NewPage();
        Print(pages[i]);
      }
      EndDoc();
      if (copy + 1 < n) {
        BeginDoc();
        if (Cancelled()) return;
      }
    }
    return;
  }
  for (size_t i = 0; i < pages.size(); ++i)
    for (int32_t copy = 0; copy < n; ++copy) {
      Print(pages[i]);
      if (i + 1 < pages.size() || copy + 1 < n) NewPage();
    }
}

void TgtPDFPrinter::PrintDoc() {
  if (Job()) throw EPDFException(u"The printer is busy with another job");
  Printed = false;
  if (!FPDFDocument || !FPDFDocument->IsLoaded()) return;
  if (!RenderingDocument()) throw EPDFException(u"The document cannot render pages");
  if (FShowSetupDialog && !Execute()) return;
  if (Copies <= 0) Copies = 1;
  const int32_t count = FPDFDocument->PageCount();
  if (PrintRange == prAllPages) {
    FromPage = 1;
    ToPage = count;
  }
  if (ToPage < FromPage) FromPage = ToPage;
  if (FromPage < 1) FromPage = 1;
  if (FromPage > count) FromPage = count;
  if (ToPage < 1) ToPage = 1;
  if (ToPage > count) ToPage = count;
  FJobTitle = JobTitle();
  if (FIgnoreHardMargin) QueryMargin();
  const int32_t n = Copies;
  Copies = 1;
  if (print::DeviceMode* mode = print::PrinterDeviceMode()) {
    mode->dmFields |= print::DM_COPIES;
    mode->dmCopies = 1;
  }
  BeginDoc();
  bool busy = false;
  try {
    if (!Cancelled()) {
      const TgtPrintBusyHook hook = BusyHook();
      busy = hook.Begin && hook.Begin(FPDFDocument);
      PrintPages(n);
      Printed = true;
      if (busy && hook.End) hook.End();
      busy = false;
    }
    EndDoc();
  } catch (...) {
    if (busy && BusyHook().End) BusyHook().End();
    try {
      EndDoc();
    } catch (...) {
    }
    throw;
  }
}

// ---- a caller's picture ----------------------------------------------------------

std::unique_ptr<graphics::Metafile> TgtPDFPrinter::PrepareMetafile(const graphics::Metafile& AMetafile) {
  if (Cancelled()) return nullptr;
  FLeft = FTop = 0;
  Metrics m;
  TgtPDDocument* core = FPDFDocument ? FPDFDocument->PDDoc() : nullptr;
  if (!core || !ReadMetrics(Job(), m)) return nullptr;
  int32_t rotation = 0;
  const int32_t mw = AMetafile.Width(), mh = AMetafile.Height();
  int32_t h = R(mh * m.dy / kScreenDpi), w = R(mw * m.dx / kScreenDpi);
  if (FAutoRotate && ((mw < mh && m.ph < m.pw) || (mh < mw && m.pw < m.ph))) {
    std::swap(w, h);
    rotation = kTurn;
  }
  if (w < 1 || h < 1) return nullptr;
  bool scaled = false;
  if (FScaling == psFitPage || h > m.ph || w > m.pw) {
    const double f = std::min(static_cast<double>(m.ph) / h, static_cast<double>(m.pw) / w);
    h = R(h * f);
    w = R(w * f);
    scaled = true;
  }
  if (FIgnoreHardMargin) {
    FMargin = m.offset;
    FLeft = -FMargin.x;
    FTop = -FMargin.y;
  }
  if (rotation == kTurn && !scaled) FTop = m.ph - FTop - R(m.dy / kScreenDpi * mw);
  auto prepared = std::make_unique<graphics::Metafile>();
  prepared->SetWidth(w);
  prepared->SetHeight(h);
  rtl::MemoryStream bytes;
  AMetafile.SaveToStream(bytes);
  bytes.SetPosition(0);
  {
    gdi::MetafileCanvas canvas(*prepared);
    core->RenderImageToDC(&bytes, canvas.Handle(), 0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h), m.dx,
                          m.dy, rotation, true, true);
  }
  return prepared;
}

void TgtPDFPrinter::PrintDoc(const graphics::Metafile* AMetafile) {
  if (!AMetafile) return;
  if (Job()) throw EPDFException(u"The printer is busy with another job");
  if (FShowSetupDialog && !Execute()) return;
  if (Copies <= 0) Copies = 1;
  if (FIgnoreHardMargin) QueryMargin();
  const int32_t n = Copies;
  Copies = 1;
  if (print::DeviceMode* mode = print::PrinterDeviceMode()) {
    mode->dmFields |= print::DM_COPIES;
    mode->dmCopies = 1;
  }
  FJobTitle = FTitle;
  BeginDoc();
  try {
    for (int32_t copy = 0; copy < n && !Cancelled(); ++copy) {
      std::unique_ptr<graphics::Metafile> prepared = PrepareMetafile(*AMetafile);
      if (prepared) {
        gdi::Canvas canvas(Job()->DC());
        canvas.Draw(FLeft, FTop, *prepared);
      }
      if (copy + 1 < n) NewPage();
    }
  } catch (...) {
    try {
      EndDoc();
    } catch (...) {
    }
    throw;
  }
  EndDoc();
}

}  // namespace pdf
