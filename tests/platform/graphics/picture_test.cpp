#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"
#include "tests/support/test_support.h"

using namespace graphics;

namespace {

std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return e.what();
  }
  return "(no exception)";
}

}  // namespace

TEST(Picture, LoadsByExtensionAndRejectsUnknownOnes) {
  const auto dir = testsupport::MakeTempDir();
  Bitmap b(5, 3, pf24bit);
  b.SetPixel(4, 2, clRed);
  b.SaveToFile((dir / "a.BMP").string());

  Picture p;
  p.LoadFromFile((dir / "a.BMP").string());
  ASSERT_NE(p.GetGraphic(), nullptr);
  EXPECT_EQ(p.GetGraphic()->ClassName(), u"TBitmap");
  EXPECT_EQ(p.Width(), 5);
  EXPECT_EQ(p.Bitmap().Pixel(4, 2), clRed);

  EXPECT_EQ(Message([&] { p.LoadFromFile((dir / "x.foo").string()); }),
            "Unknown picture file extension (.foo)");
  // The dot of a folder name is not an extension.
  EXPECT_EQ(Message([&] { p.LoadFromFile((dir / "d.bmp" / "noext").string()); }),
            "Unknown picture file extension (.)");
  // A damaged file leaves the held picture as it was.
  testsupport::WriteFile(dir / "bad.emf", "BM not a metafile at all, padding padding padding");
  EXPECT_THROW(p.LoadFromFile((dir / "bad.emf").string()), InvalidGraphic);
  EXPECT_EQ(p.GetGraphic()->ClassName(), u"TBitmap");
  EXPECT_THROW(p.LoadFromFile((dir / "missing.bmp").string()), rtl::FileOpenError);

  // Asking for the bitmap of a picture holding a metafile replaces it.
  Metafile m;
  p.SetGraphic(&m);
  EXPECT_EQ(p.GetGraphic()->ClassName(), u"TMetafile");
  EXPECT_TRUE(p.Bitmap().Empty());
}

TEST(GraphicRegistry, FindsClassesByNameAndExtension) {
  const GraphicClassInfo* info = FindGraphicClass(u"tmetafile");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->name, u"TMetafile");
  for (const char* ext : {".jpg", "JPEG", ".jpe", ".jfif", ".png", ".gif", ".ico", ".cur", ".emf", ".wmf", ".tif",
                          ".tiff", ".bmp"})
    EXPECT_NE(FindGraphicClassByExtension(ext), nullptr) << ext;
  EXPECT_EQ(FindGraphicClassByExtension(".foo"), nullptr);
  EXPECT_EQ(FindGraphicClass(u"TNoSuchImage"), nullptr);

  // Every built-in class is reachable by name and answers to that name, so
  // a picture's extension can be found from its class.
  const std::pair<const char16_t*, const char*> builtIn[] = {
      {u"TBitmap", "bmp"}, {u"TIcon", "ico"},     {u"TMetafile", "emf"}, {u"TJPEGImage", "jpg"},
      {u"TPngImage", "png"}, {u"TGIFImage", "gif"}, {u"TWICImage", "tif"}};
  for (auto [name, ext] : builtIn) {
    std::unique_ptr<Graphic> g = NewGraphic(name);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ClassName(), name);
    EXPECT_EQ(g->NewSame()->ClassName(), name);
    EXPECT_EQ(GraphicExtension(*g), ext);
  }

  // A later registration of an extension wins; the name is kept once.
  RegisterGraphicClass(u"TTestPicture", {".QTEST"}, &NewBitmap);
  RegisterGraphicClass(u"TOtherTestPicture", {"qtest"}, &NewMetafile);
  EXPECT_EQ(FindGraphicClassByExtension("qtest")->name, u"TOtherTestPicture");
  RegisterGraphicClass(u"TTESTPICTURE", {"qtest"}, &NewBitmap);
  EXPECT_EQ(FindGraphicClassByExtension("qtest")->name, u"TTestPicture");
}

TEST(Graphic, CloneCopiesContent) {
  Bitmap b(2, 2, pf8bit);
  b.ScanLine(1)[1] = 42;
  std::unique_ptr<Graphic> c = b.Clone();
  auto* copy = dynamic_cast<Bitmap*>(c.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ScanLine(1)[1], 42);
  EXPECT_EQ(copy->PixelFormat(), pf8bit);
}
