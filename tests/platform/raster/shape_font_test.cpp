// Fills on a PDF page that repeat a shape are written once, as glyphs of the
// document's shape font: the page must still show what plain fills show.
#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/raster/graphics.h"
#include "platform/raster/graphics_target.h"
#include "platform/raster/path.h"
#include "tests/platform/raster/glyph_shape.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace raster {
namespace {

using testshapes::Bowl;

// Two squares wound alike that overlap: the rules differ in the overlap.
Path Squares(FillMode mode) {
  Path p(mode);
  p.AddRectangle(RectF{0, 0, 8, 8});
  p.AddRectangle(RectF{4, 4, 8, 8});
  return p;
}

struct Fill {
  Path shape;
  Matrix world;
  Color color;
  bool clipped;  // under a clip that cuts the shape's lower half away
};

Matrix Place(float x, float y, float scale = 1, float degrees = 0) {
  Matrix m;
  m.Translate(x, y);
  m.Rotate(degrees);
  m.Scale(scale, scale);
  return m;
}

// Pages of fills: every shape several times, under moves, scales, a turn,
// a mirror, other colours, translucency and a clip; both fill rules of the
// same points.
std::vector<std::vector<Fill>> Pages() {
  const Color black(255, 0, 0, 0), red(255, 200, 0, 0), half(128, 0, 0, 160);
  std::vector<Fill> page;
  for (int i = 0; i < 6; ++i) page.push_back({Bowl(), Place(6 + 14.3f * i, 6.25f + 0.37f * i), black, false});
  for (float scale : {0.5f, 2.0f, 3.7f}) page.push_back({Bowl(), Place(10 + 30 * scale, 30, scale), black, false});
  page.push_back({Bowl(), Place(20, 90, 2, 30), red, false});
  page.push_back({Bowl(), Place(50, 90, 2, 30), half, false});
  Matrix mirror = Place(90, 80, 2);
  mirror.Scale(-1, 1);
  page.push_back({Bowl(), mirror, black, false});
  for (float x : {100.0f, 120.0f}) page.push_back({Bowl(), Place(x, 100, 2), black, true});
  for (float x : {10.0f, 30.0f}) page.push_back({Squares(FillMode::Winding), Place(x, 120), black, false});
  for (float x : {60.0f, 80.0f}) page.push_back({Squares(FillMode::Alternate), Place(x, 120), black, false});
  // The second page shows the first page's shapes again.
  std::vector<Fill> second;
  for (int i = 0; i < 4; ++i) second.push_back({Bowl(), Place(10 + 25.0f * i, 20, 1.5f), black, false});
  second.push_back({Squares(FillMode::Alternate), Place(20, 60, 2), red, false});
  return {page, second};
}

constexpr double kSide = 144;  // points; the page's device units are points

// A PDF surface of kSide x kSide points whose bytes go into `bytes`.
cairo_surface_t* PdfInto(std::string& bytes) {
  return cairo_pdf_surface_create_for_stream(
      [](void* out, const unsigned char* data, unsigned int n) {
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), n);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes, kSide, kSide);
}

// The pages as a PDF, each fill through Graphics (glyphs once a shape
// repeats) or, for the reference, as a plain cairo fill placed as Graphics
// places it.
std::string MakePdf(bool plain) {
  std::string bytes;
  cairo_surface_t* pdf = PdfInto(bytes);
  for (const std::vector<Fill>& page : Pages()) {
    cairo_t* cr = cairo_create(pdf);
    for (const Fill& f : page) {
      if (plain) {
        cairo_save(cr);
        cairo_translate(cr, 0.5, 0.5);  // pixel centres on whole coordinates, as Graphics has them
        if (f.clipped) {
          cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);  // Graphics' clips are aliased
          cairo_rectangle(cr, 0, 0, kSide, 104);
          cairo_clip(cr);
          cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        }
        const auto e = f.world.GetElements();
        const cairo_matrix_t world{e[0], e[1], e[2], e[3], e[4], e[5]};
        cairo_transform(cr, &world);
        AppendPathToCairo(cr, f.shape);
        cairo_set_fill_rule(cr, f.shape.GetFillMode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING
                                                                            : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_source_rgba(cr, f.color.GetR() / 255.0, f.color.GetG() / 255.0, f.color.GetB() / 255.0,
                              f.color.GetA() / 255.0);
        cairo_fill(cr);
        cairo_restore(cr);
        continue;
      }
      Graphics g(cr);
      if (f.clipped) g.SetClip(RectF{0, 0, static_cast<float>(kSide), 104});
      g.SetTransform(f.world);
      g.FillPath(SolidBrush(f.color), f.shape);
    }
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    cairo_surface_show_page(pdf);
  }
  cairo_surface_finish(pdf);
  EXPECT_EQ(cairo_surface_status(pdf), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(pdf);
  return bytes;
}

// pdftoppm's pixels of the page (RGB), empty when it fails.
std::string Render(const std::filesystem::path& pdf, int page, int dpi) {
  const std::filesystem::path root = pdf.parent_path() / (pdf.stem().string() + "-" + std::to_string(page));
  const testsupport::ProgramRun run =
      testsupport::RunProgram({"pdftoppm", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l",
                               std::to_string(page), "-singlefile", pdf.string(), root.string()},
                              60);
  if (run.code != 0) return {};
  const std::string ppm = testsupport::ReadFile(root.string() + ".ppm");
  int w = 0, h = 0, maxval = 0, used = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &used) != 3 || maxval != 255) return {};
  return ppm.substr(static_cast<size_t>(used) + 1);
}

// At 72 dpi and 300 dpi, each page's pixels match the plain fills' to a
// channel difference of 32 (rounding of edges), except a handful.
TEST(ShapeFont, RepeatedFillsRenderAsPlainFills) {
  const std::filesystem::path dir = testsupport::MakeTempDir("shapes");
  const std::string glyphs = MakePdf(false), plain = MakePdf(true);
  testsupport::WriteFile(dir / "glyphs.pdf", glyphs);
  testsupport::WriteFile(dir / "plain.pdf", plain);
  EXPECT_NE(glyphs.find("/Type3"), std::string::npos);
  for (int dpi : {72, 300})
    for (int page : {1, 2}) {
      SCOPED_TRACE(std::to_string(dpi) + " dpi, page " + std::to_string(page));
      const std::string a = Render(dir / "glyphs.pdf", page, dpi), b = Render(dir / "plain.pdf", page, dpi);
      ASSERT_FALSE(a.empty());
      ASSERT_EQ(a.size(), b.size());
      size_t off = 0, inked = 0;
      for (size_t i = 0; i < a.size(); i += 3) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c)
          worst = std::max(worst, std::abs(static_cast<unsigned char>(a[i + c]) - static_cast<unsigned char>(b[i + c])));
        off += worst > 32;
        inked += static_cast<unsigned char>(b[i]) < 128;
      }
      EXPECT_GT(inked, 20u);
      EXPECT_LE(off, inked / 200) << off << " pixels differ of " << inked << " inked";
    }
}

// Many fills of one shape: the document holds it about once, where plain
// fills write it every time.
TEST(ShapeFont, DocumentHoldsEachShapeOnce) {
  auto make = [](int copies) {
    std::string bytes;
    cairo_surface_t* pdf = PdfInto(bytes);
    cairo_t* cr = cairo_create(pdf);
    {
      // A shape of many points, so that its outline outweighs a glyph's use.
      Path star;
      std::vector<PointF> pts;
      for (int i = 0; i < 400; ++i) {
        const double a = i * 6.283185307 / 400, r = i % 2 ? 3.0 : 7.5;
        pts.push_back({static_cast<float>(8 + r * std::cos(a)), static_cast<float>(8 + r * std::sin(a))});
      }
      star.AddLines(pts.data(), pts.size());
      star.CloseFigure();
      Graphics g(cr);
      for (int i = 0; i < copies; ++i) {
        g.SetTransform(Place(static_cast<float>(i % 10) * 14, static_cast<float>(i / 10) * 14));
        g.FillPath(SolidBrush(Color(255, 0, 0, 0)), star);
      }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(pdf);
    return bytes.size();
  };
  const size_t two = make(2), hundred = make(100);
  // 98 more fills cost their placements, not 98 more outlines.
  EXPECT_LT(hundred - two, two / 2) << two << " and " << hundred << " bytes";
}

}  // namespace
}  // namespace raster
