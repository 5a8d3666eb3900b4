// Where this writer's pictures, background and PDF/A packet differ from the
// main writer's: the image reuse rule, the background picture's painted
// size, the fill under a framed picture in PDF/A files and the layout of
// the XMP packet. Encoding, placement, thumbnails and profiles are the
// main writer's.
#include <string>

#include "docengine/items.h"
#include "docengine/utils.h"
#include "pdfwriter/common/enums.h"
#include "pdfwriter/common/syntax.h"
#include "pdfwriter/variant/image_settings.h"
#include "pdfwriter/variant/pdf_engine.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/unicode.h"

namespace variant {

bool TgtPDFImageSettings::IsEqual(const docengine::TgtImageSettings& item, double itemWidth, double itemHeight,
                                  double originalWidth, double originalHeight) const {
  if (const std::optional<bool> verdict =
          FormatAndStretchVerdict(item, itemWidth, itemHeight, originalWidth, originalHeight))
    return *verdict;
  if (ImageWidth != itemWidth || ImageHeight != itemHeight) return false;
  return item.Center() == Center() || (originalWidth == ImageWidth && originalHeight == ImageHeight);
}

std::unique_ptr<pdfwriter::TgtPDFImageSettings> TgtCustomPDFEngine::CreateImageSettingsEntry() const {
  return std::make_unique<TgtPDFImageSettings>();
}

// The picture keeps its pixel size in points unless it overflows the page:
// wider only, it spans the rest of the page's width at the height the
// page's width-to-height ratio gives; taller only, it spans the rest of the
// page's height keeping its own aspect; both, it fills the page.
pdfwriter::TgtBackgroundPlacement TgtCustomPDFEngine::PaintedBackground(double w, double h, double pw, double ph,
                                                                        double x, double y) const {
  pdfwriter::TgtBackgroundPlacement placed{x >= 0 ? x : 0, y >= 0 ? y : 0, pw, ph};
  if (w <= 0 || h <= 0) return placed;
  const bool wider = pw + placed.Left > w, taller = ph + placed.Top > h;
  if (wider && ph + placed.Top < h) {
    placed.Width = w - placed.Left;
    placed.Height = w / h * placed.Width;
  } else if (taller && pw + placed.Left < w) {
    placed.Height = h - placed.Top;
    placed.Width = pw * placed.Height / ph;
  } else if (wider && taller) {
    placed.Width = w;
    placed.Height = h;
  }
  return placed;
}

// PDF/A frames are filled in the CS0 colour space, hatched brushes too (as
// their plain colour); a clear brush fills nothing here either.
std::string TgtCustomPDFEngine::ImageFrameBackground(const docengine::TgtImageItem& item,
                                                     const std::string& outline) {
  if (!pdfwriter::IsPDFAVersion(PDFVersion())) return EngineRules::ImageFrameBackground(item, outline);
  if (item.FBrush.Style() == graphics::bsClear) return {};
  return "\r\nq\r\n/CS0 cs " + rtl::WideToAnsi(docengine::ColorToPDFRGB(item.FBrush.GetColor())) + " scn\r\n" +
         outline + "\r\nf\r\nQ";
}

std::string TgtCustomPDFEngine::XmpPacket(const std::string& date) {
  const std::string crlf = pdfwriter::kCRLF;
  const docengine::TgtDocInfo& info = DocInfo();
  const pdfwriter::TgtPDFVersion version = PDFVersion();
  std::string p = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>" + crlf;
  p += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Adobe XMP Core 5.2-c001 63.139439, 2010/09/27-13:37:26        "
       "\">" + crlf;
  p += "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" + crlf;
  if (version == sPDFA_VER3B && FAttachFiles) {
    // The level the attached invoice states; an invoice that cannot be read
    // is not attached, so it is not described either.
    if (const std::optional<std::string> level = InvoiceConformanceLevel()) {
      p += "<rdf:Description rdf:about=\"\" xmlns:zf=\"urn:ferd:pdfa:CrossIndustryDocument:invoice:1p0#\">" + crlf;
      p += "<zf:ConformanceLevel>" + (level->empty() ? std::string("BASIC") : XmpText(rtl::FromUtf8(*level))) +
           "</zf:ConformanceLevel>" + crlf;
      p += "<zf:DocumentFileName>ZUGFeRD-invoice.xml</zf:DocumentFileName>" + crlf;
      p += "<zf:DocumentType>INVOICE</zf:DocumentType>" + crlf;
      p += "<zf:Version>1.0</zf:Version></rdf:Description>" + crlf;
    }
  }
  p += "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">";
  p += "<xmp:CreateDate>" + date + "</xmp:CreateDate>";
  p += "<xmp:CreatorTool>" + XmpText(info.Creator()) + "</xmp:CreatorTool>";
  p += "<xmp:ModifyDate>" + date + "</xmp:ModifyDate>";
  p += "<xmp:MetadataDate>" + date + "</xmp:MetadataDate>";
  p += "</rdf:Description>";
  p += "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">";
  p += "<pdf:Producer>" + XmpText(Producer()) + "</pdf:Producer>";
  p += "<pdf:Author>" + XmpText(info.Author()) + "</pdf:Author>";
  p += "<pdf:Keywords>" + XmpText(info.Keywords()) + "</pdf:Keywords>";
  p += "</rdf:Description>" + crlf;
  const char part = version == sPDFA_VER1B ? '1' : version == sPDFA_VER2B ? '2' : '3';
  p += "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">" + crlf;
  p += std::string("<pdfaid:part>") + part + "</pdfaid:part>" + crlf;
  p += "<pdfaid:conformance>B</pdfaid:conformance>" + crlf;
  p += "</rdf:Description>" + crlf;
  // Custom information joins the one packet of a PDF/A file.
  p += CustomXmpDescriptions();
  p += crlf + "</rdf:RDF>" + crlf + "</x:xmpmeta>" + crlf;
  p += "<?xpacket end=\"w\"?>";
  return p;
}

}  // namespace variant
