#include "docs/framework/documents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/streams.h"

using namespace framework;

namespace {

// Writes one file per page when asked to, else one for the document, always
// through the output request; records where each write went.
class PagedDocument : public TgtBaseDocument {
 public:
  static TgtEngineCapabilities GetEngineCapabilities() { return SetBit(ecOpen) | SetBit(ecSave); }
  void LoadFromFile(const std::u16string&, const std::u16string&) override { FIsLoaded = true; }
  void Assign(TgtBaseDocument& source, const std::u16string&) override {
    for (int32_t page = 1; page <= source.GetPageCount(); ++page) {
      DoBeginAssignPage(page);
      DoEndAssignPage(page, ++pages);
    }
  }
  int32_t GetPageCount() override { return pages; }
  bool Save() override {
    if (perPage) {
      for (int32_t page = 1; page <= pages; ++page) Write(oiPage, page);
    } else {
      Write(oiDocument, 1);
    }
    return true;
  }
  void Write(TgtOutputItem item, int32_t page) {
    RequestOutput(item, page, pages);
    targets.push_back(StreamOutput() ? u"<stream>" : OutFilePath());
  }

  int32_t pages = 0;
  bool perPage = false;
  std::vector<std::u16string> targets;
};

class OpenOnly : public TgtBaseDocument {
 public:
  static TgtEngineCapabilities GetEngineCapabilities() { return SetBit(ecOpen); }
  void LoadFromFile(const std::u16string&, const std::u16string&) override {}
  void Assign(TgtBaseDocument&, const std::u16string&) override {}
};

}  // namespace

TEST(DocumentHandler, BaseAnswersNothingAndSavesNothing) {
  OpenOnly doc;
  EXPECT_FALSE(doc.IsLoaded());
  EXPECT_EQ(doc.MeasurementUnit(), muPixels);
  EXPECT_EQ(doc.DocumentInfo(), nullptr);
  EXPECT_EQ(doc.GetPage(1), nullptr);
  EXPECT_EQ(doc.GetPageCount(), 0);
  rtl::MemoryStream out;
  EXPECT_FALSE(doc.Save());
  EXPECT_FALSE(doc.SaveToFile(u"/nonexistent/x.pdf"));
  EXPECT_FALSE(doc.SaveToStream(out));
  EXPECT_EQ(out.Size(), 0);
  const TgtDocumentClass* cls = DocumentClassOf<OpenOnly>();
  EXPECT_EQ(cls->GetEngineCapabilities(), 1);
  EXPECT_EQ(cls->GetDocumentType(), dtFlow);
  EXPECT_NE(cls->Create(), nullptr);
  EXPECT_EQ(DocumentClassOf<TgtBaseDocument>()->Create(), nullptr);  // abstract

  // A document given its stream frees it with itself (ASan sees a leak otherwise).
  doc.LoadFromOwnedStream(std::make_unique<rtl::MemoryStream>(std::string("x")), u"");
}

TEST(DocumentHandler, OutputRequestPrefersTheFileNameEvent) {
  struct Fired {
    std::string event;
    TgtOutputItem item;
    int32_t page, count;
  };
  std::vector<Fired> fired;
  rtl::MemoryStream sink;
  auto onName = [&](rtl::Object*, TgtNeedOutputFileNameEventArgs& e) {
    fired.push_back({"name", e.OutputItem(), e.PageNumber(), e.PageCount()});
    e.FileName = u"page" + std::u16string(1, static_cast<char16_t>(u'0' + e.PageNumber())) + u".pdf";
  };
  auto onStream = [&](rtl::Object*, TgtNeedOutputStreamEventArgs& e) {
    fired.push_back({"stream", e.OutputItem(), e.PageNumber(), e.PageCount()});
    e.OutputStream = &sink;
  };

  PagedDocument both;
  both.pages = 3;
  both.perPage = true;
  both.OnNeedOutputFileName = onName;
  both.OnNeedOutputStream = onStream;
  both.Save();
  ASSERT_EQ(fired.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(fired[i].event, "name");
    EXPECT_EQ(fired[i].item, oiPage);
    EXPECT_EQ(fired[i].page, i + 1);
    EXPECT_EQ(fired[i].count, 3);
  }
  EXPECT_EQ(both.targets, (std::vector<std::u16string>{u"page1.pdf", u"page2.pdf", u"page3.pdf"}));
  EXPECT_FALSE(both.StreamOutput());

  fired.clear();
  PagedDocument streamed;
  streamed.OnNeedOutputStream = onStream;
  streamed.Save();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].item, oiDocument);
  EXPECT_TRUE(streamed.StreamOutput());
  EXPECT_EQ(streamed.OutStream(), &sink);
  // A later save answered with a name writes there, not into the earlier stream.
  streamed.OnNeedOutputFileName = onName;
  streamed.Save();
  EXPECT_FALSE(streamed.StreamOutput());
  EXPECT_EQ(streamed.OutStream(), nullptr);

  // Neither event: the name already held is used.
  PagedDocument plain;
  plain.SetOutFilePath(u"/out/given.pdf");
  plain.Save();
  EXPECT_EQ(plain.targets, (std::vector<std::u16string>{u"/out/given.pdf"}));
}

TEST(DocumentHandler, CopyPageEventsBracketEachPage) {
  PagedDocument source, target;
  source.pages = 2;
  target.pages = 5;
  std::vector<std::string> log;
  target.BeginAssignPage = [&](rtl::Object*, TgtBeginCopyPageEventArgs& e) {
    log.push_back("begin " + std::to_string(e.InputPageNumber));
  };
  target.EndAssignPage = [&](rtl::Object*, TgtEndCopyPageEventArgs& e) {
    log.push_back("end " + std::to_string(e.InputPageNumber) + "->" + std::to_string(e.OutputPageNumber));
  };
  target.Assign(source, u"");
  EXPECT_EQ(log, (std::vector<std::string>{"begin 1", "end 1->6", "begin 2", "end 2->7"}));
  PagedDocument unhooked;
  unhooked.Assign(source, u"");  // unassigned events are skipped
  EXPECT_EQ(unhooked.pages, 2);
}

TEST(DocumentInfo, CloneIsIndependent) {
  TgtDocumentInfo info;
  info.SetAuthor(u"A");
  info.SetTitle(u"T");
  info.SetCreator(u"C");
  info.SetSubject(u"S");
  info.SetKeyWords(u"K");
  info.SetComments(u"N");
  auto clone = info.Clone();
  clone->SetTitle(u"changed");
  EXPECT_EQ(info.Title(), u"T");
  EXPECT_EQ(clone->Author() + clone->Creator() + clone->Subject() + clone->KeyWords() + clone->Comments(), u"ACSKN");
}

TEST(ViewerOptions, DefaultsAndZoomTalksToItsViewer) {
  TgtViewerPreferences prefs;
  EXPECT_EQ(prefs.Password().AllowedAttempts, 3);
  EXPECT_TRUE(prefs.Password().ShowDialog);
  EXPECT_EQ(prefs.Rendering().DPIX, 96);
  EXPECT_EQ(prefs.AllowedOperations, SetBit(voFormFilling) | SetBit(voCommenting));

  TgtZoom unbound(nullptr);
  EXPECT_EQ(unbound.ZoomMode(), zmFitWidth);
  EXPECT_EQ(unbound.Percent(), 100);
  EXPECT_FALSE(unbound.IsPercentStored());
  unbound.SetPercent(150);
  EXPECT_EQ(unbound.ZoomMode(), zmCustom);
  EXPECT_TRUE(unbound.IsPercentStored());

  struct Viewer : TgtZoomViewer {
    int32_t zoom = 80;
    std::vector<std::string> calls;
    int32_t CurrentZoom() override { return zoom; }
    void ApplyZoomPercent(int32_t p) override { calls.push_back("percent " + std::to_string(p)); }
    void ApplyZoomMode(TgtZoomMode m) override { calls.push_back("mode " + std::to_string(m)); }
  } viewer;
  TgtZoom zoom(&viewer);
  EXPECT_EQ(zoom.Percent(), 80);  // asks the viewer
  zoom.SetZoomMode(zmFitPage);
  zoom.SetPercent(120);
  EXPECT_EQ(viewer.calls, (std::vector<std::string>{"mode 1", "percent 120"}));
  EXPECT_EQ(zoom.ZoomMode(), zmCustom);
}
