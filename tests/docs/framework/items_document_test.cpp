#include "tests/docs/framework/support/items_document.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docs/framework/vcl_canvas.h"
#include "docs/framework/word_content.h"
#include "platform/gdi/emf_records.h"
#include "tests/docs/framework/page_play.h"

using namespace framework;
using namespace framework::pagetest;
using framework::test::ItemsDocument;

namespace items_document_test {

TEST(ItemsDocument, PagesDrawTheirItemsThroughTheRegisteredCanvas) {
  TgtRunProperties props;
  ItemsDocument doc;
  doc.AddPage(100, 50).Add(std::make_unique<TgtTextitem>(u"one", &props));
  doc.AddPage(300, 200).Add(std::make_unique<TgtTextitem>(u"two", &props));
  ASSERT_EQ(doc.GetPageCount(), 2);
  EXPECT_EQ(doc.GetPage(0), nullptr);
  EXPECT_EQ(doc.GetPage(3), nullptr);
  EXPECT_EQ(doc.GetPage(2)->GetPageSize(), (TgtPageSize{200, 300}));
  auto* second = static_cast<TgtBasePage*>(doc.GetPage(2));

  const TgtCanvasFactory before = RegisteredCanvasClass();
  RegisterCanvasClass(nullptr);
  const std::string none = Recorded(300, 200, [&](gdi::Canvas& c) { second->Draw(c, 300, 200, 96, 96, 0); });
  RegisterCanvasClass(&MakeVCLCanvas);
  const std::string drawn = Recorded(300, 200, [&](gdi::Canvas& c) { second->Draw(c, 300, 200, 96, 96, 0); });
  RegisterCanvasClass(before);

  EXPECT_TRUE(Texts(none).empty());
  EXPECT_EQ(Texts(drawn), std::vector<std::u16string>{u"two"});
}

}  // namespace items_document_test
