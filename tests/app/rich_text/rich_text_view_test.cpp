// The rich-text view offscreen: it becomes the control's window (small
// step 10), paints the document over the background colour, formats again
// for a new width, scrolls to the end of long and very long documents,
// and maps the document's cursors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <string>

#include "tests/support/thread_clock.h"

#include "tests/app/rich_text/view_checks.h"

namespace {

using apptest::DarkPixels;
using apptest::DrawItemBox;
using apptest::ViewPicture;

std::string Paragraphs(int n, int topMarginTw = 0) {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
  if (topMarginTw) rtf += "\\sb" + std::to_string(topMarginTw) + " ";
  for (int i = 0; i < n; ++i)
    rtf += "Paragraph " + std::to_string(i) + " has words enough to wrap once the view is narrow.\\par ";
  return rtf + "Last paragraph.\\par}";
}

std::unique_ptr<app::RichTextView> ShowView(const std::string& rtf, int w = 800, int h = 600) {
  auto control = richtext::MakePreviewControl();
  auto view = std::make_unique<app::RichTextView>(std::move(control));
  view->resize(w, h);
  view->show();
  richtext::TCustomDuvoZare& c = view->Control();
  c.Clear();
  rtl::MemoryStream s(rtf);
  EXPECT_TRUE(c.LoadRTFFromStream(s));
  c.Format();
  QApplication::processEvents();
  return view;
}

int Lines(richtext::TCustomDuvoZare& c) {
  int lines = 0;
  for (int d = 0; d < c.RVData->DrawItems.Count(); ++d) lines += c.RVData->DrawItems[d]->FromNewLine;
  return lines;
}

TEST(RichTextView, ShowsTheDocumentOverItsBackground) {
  auto view = ShowView(Paragraphs(3));
  richtext::TCustomDuvoZare& c = view->Control();
  EXPECT_EQ(c.VSmallStep(), 10);
  EXPECT_EQ(c.ClientWidth(), view->viewport()->width());
  const QImage image = ViewPicture(*view);
  EXPECT_GT(DarkPixels(image, DrawItemBox(*view, 0)), 20);
  const QRect below(0, c.DocumentHeight() + 5, image.width(), 20);
  ASSERT_LT(below.bottom(), image.height());
  EXPECT_EQ(DarkPixels(image, below), 0);
  EXPECT_EQ(image.pixel(image.width() - 2, image.height() - 2), qRgb(255, 255, 255));
}

TEST(RichTextView, ANarrowerViewFormatsMoreLines) {
  auto view = ShowView(Paragraphs(5));
  const int wide = Lines(view->Control());
  view->resize(400, 600);
  QApplication::processEvents();
  EXPECT_GT(Lines(view->Control()), wide);
  EXPECT_LE(view->Control().RVData->DocumentWidth, 400);
}

TEST(RichTextView, ScrollsToTheLastParagraph) {
  struct Case {
    const char* what;
    int paragraphs, topMarginPx, smallStep;
  } cases[] = {
      {"long", 300, 0, 10},
      {"400,000 px", 1, 399000, 13},
  };
  for (const Case& k : cases) {
    auto control = richtext::MakePreviewControl();
    control->TopMargin = k.topMarginPx;
    app::RichTextView view(std::move(control));
    view.resize(800, 600);
    view.show();
    richtext::TCustomDuvoZare& c = view.Control();
    rtl::MemoryStream s(Paragraphs(k.paragraphs));
    ASSERT_TRUE(c.LoadRTFFromStream(s));
    c.Format();
    EXPECT_EQ(c.VSmallStep(), k.smallStep) << k.what;
    QApplication::processEvents();
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    EXPECT_EQ(c.VPos(), c.VScrollMax()) << k.what;
    const QRect last = DrawItemBox(view, c.RVData->DrawItems.Count() - 1);
    EXPECT_TRUE(view.viewport()->rect().contains(last)) << k.what;
    EXPECT_GT(DarkPixels(ViewPicture(view), last), 20) << k.what;
  }
}

TEST(RichTextView, TheWheelScrollsAndCursorsMap) {
  auto view = ShowView(Paragraphs(100));
  richtext::TCustomDuvoZare& c = view->Control();
  c.WheelScroll(3);
  EXPECT_EQ(c.VPos(), 3 * c.WheelStep);
  EXPECT_EQ(view->verticalScrollBar()->value(), c.VPos());
  struct Case {
    int cursor;
    Qt::CursorShape shape;
  } cases[] = {{richtext::crJump, Qt::PointingHandCursor},
               {richtext::crRVFlipArrow, Qt::ArrowCursor},
               {richtext::crRVLayingIBeam, Qt::IBeamCursor},
               {richtext::crDefault, Qt::ArrowCursor}};
  for (const Case& k : cases) EXPECT_EQ(app::RichTextView::CursorShape(k.cursor), k.shape) << k.cursor;
}

// Hostile files of the reader and the import through the control and the
// view: each loads (or stops with its code), formats and paints in bounded
// time without a crash.
TEST(RichTextView, HostileFilesFinishInTime) {
  std::string colours = "{\\rtf1{\\colortbl;";
  for (int i = 0; i < 10000; ++i) colours += "\\red" + std::to_string(i & 255) + "\\green" + std::to_string(i >> 8) + ";";
  colours += "}";
  for (int i = 1; i <= 10000; ++i) colours += "{\\cf" + std::to_string(i) + " x}";
  colours += "}";
  std::string bold = "{\\rtf1 ";
  for (int i = 0; i < 20000; ++i) bold += "ab\\b0 ";
  bold += "}";
  std::string bookmarks = "{\\rtf1 ";
  for (int i = 0; i < 20000; ++i) bookmarks += "{\\*\\bkmkstart b" + std::to_string(i) + "}p\\par ";
  bookmarks += "}";
  const struct {
    const char* what;
    std::string rtf;
  } cases[] = {
      {"deep nesting", std::string(1000000, '{')},
      {"huge picture", R"({\pict\picw2147483647\pich2147483647\bin2147483647 x})"},
      {"long word", "{\\rtf1 " + std::string(1 << 18, 'k') + "}"},
      {"huge skip count", R"({\rtf1\uc2147483647 \u945 abc})"},
      {"extreme values", R"({\rtf1 {\fs2147483647 a}{\fs-100 b}\pard\li2147483647\ri-2147483647\sb2147483647 )"
                         R"({\expndtw-2147483647 c}{\up2147483647 d}\par})"},
      {"a colour a run", colours},
      {"alternating bold", bold},
      {"a bookmark a paragraph", bookmarks},
      {"long link", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://e/" + std::string(1 << 20, 'a') +
                        "\"}{\\fldrslt x}}}"},
  };
  for (const auto& k : cases) {
    const double t0 = testsupport::ThreadSeconds();
    app::RichTextView view(richtext::MakePreviewControl());
    view.resize(800, 600);
    view.show();
    richtext::TCustomDuvoZare& c = view.Control();
    rtl::MemoryStream s(k.rtf);
    c.LoadRTFFromStream(s);  // a reader error keeps what was read
    c.Format();
    const QImage image = ViewPicture(view);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    ViewPicture(view);
    EXPECT_EQ(image.size(), view.viewport()->size()) << k.what;
    EXPECT_LT(testsupport::ThreadSeconds() - t0, 20.0) << k.what;
  }
}

}  // namespace
