// The URL helpers that resolve the addresses inside linked style sheets.
#include <gtest/gtest.h>

#include "html/urls.h"
#include "platform/rtl/unicode.h"

namespace {

using namespace html;

TEST(HtmlUrls, BaseProtocolAbsoluteAndCombine) {
  EXPECT_EQ(UrlBase(u"http://h/docs/a.css"), u"http://h/docs/");
  EXPECT_EQ(UrlBase(u"http://h"), u"http://h/");
  EXPECT_EQ(UrlBase(u"a.css?x=1"), u"a.css/");
  EXPECT_EQ(UrlBase(u"http://h/d/a.css?x=/y/z"), u"http://h/d/");

  EXPECT_TRUE(UrlIsAbsolute(u"http://h/x"));
  EXPECT_FALSE(UrlIsAbsolute(u"/x://y"));
  EXPECT_TRUE(UrlIsAbsolute(u"see mailto:someone"));
  EXPECT_FALSE(UrlIsAbsolute(u"img/a.gif"));

  EXPECT_EQ(UrlProtocol(u"HTTP:/x"), u"http");
  EXPECT_EQ(UrlProtocol(u"ftp://h"), u"ftp");
  EXPECT_EQ(UrlProtocol(u"a.css"), u"");
  EXPECT_EQ(UrlProtocol(u"/a.css"), u"http");

  const struct {
    const char16_t *base, *rel, *want;
  } cases[] = {
      {u"http://h/css/", u"images/a.gif", u"http://h/css/images/a.gif"},
      {u"http://h/css/", u"/img/a.gif", u"http://h/img/a.gif"},
      {u"http://h/css/", u"../img/a.gif", u"http://h/img/a.gif"},
      {u"http://h/css/", u"//cdn/a.gif", u"http://cdn/a.gif"},
      {u"http://h/", u"../a.gif", u"http://h/a.gif"},
      {u"http://h/css", u"a.gif", u"http://h/css/a.gif"},  // no final "/": the base is a folder
      {u"file:///C:/web/css/", u"../img/a.gif", u"file:///C:/web/img/a.gif"},
      {u"file:///C:/web/css/", u"//srv/a.gif", u"file:///" u"//srv/a.gif"},
      {u"http://h/a/b/c/", u"../../../x/./y.gif", u"http://h/x/y.gif"},
      {u"http://h/a/", u"../../../y.gif", u"http://h/y.gif"},  // never above the root
  };
  for (const auto& c : cases) EXPECT_EQ(CombineUrl(c.base, c.rel), c.want) << rtl::ToUtf8(c.rel);
}

}  // namespace
