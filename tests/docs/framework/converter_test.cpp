#include "docs/framework/converter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "docs/framework/registry.h"
#include "docs/readers/document_classes.h"
#include "platform/rtl/date_settings.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/framework/page_play.h"
#include "tests/docs/framework/picture_files.h"
#include "tests/docs/readers/file_size_limit.h"
#include "tests/docs/readers/pdf_judges.h"
#include "tests/support/test_support.h"

namespace converter_test {

using namespace framework;
using namespace framework::picturefiles;
using namespace pdfjudges;
namespace fs = std::filesystem;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

fs::path Write(const fs::path& dir, const std::string& name, const std::string& bytes) {
  testsupport::WriteFile(dir / name, bytes);
  return dir / name;
}

std::vector<std::string> Names(const TgtOutputFileList& list) {
  std::vector<std::string> out;
  if (list)
    for (int i = 0; i < list->Count(); ++i) out.push_back(rtl::ToUtf8(list->Strings(i)));
  return out;
}

std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) out.push_back(fs::relative(e.path(), dir).string());
  std::sort(out.begin(), out.end());
  return out;
}

std::u16string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return e.Message();
  }
  return u"(none)";
}

struct Registered {
  Registered() { readers::RegisterDocumentClasses(); }
};

TEST(DocumentConverter, ProtectRoadJoinsPicturesIntoOneFileMadeWithItsFolders) {
  Registered registered;
  const fs::path dir = testsupport::MakeTempDir();
  rtl::StringList inputs;
  const graphics::Color colours[] = {0x0000FF, 0x00FF00, 0xFF0000};
  for (int i = 0; i < 3; ++i)
    inputs.Add(U(Write(dir, "p" + std::to_string(i) + ".jpg", Jpeg(Solid(64, 48, colours[i])))));
  const fs::path out = dir / "tmp" / "x" / "y";
  TgtDocumentConverter converter;
  const TgtOutputFileList written = converter.ConvertToFile(inputs, u".pdf", U(out), u"out", true);
  EXPECT_EQ(Names(written), std::vector<std::string>{(out / "out.pdf").string()});
  // Nothing but the file: its temporary name is gone.
  EXPECT_EQ(Listing(out), std::vector<std::string>{"out.pdf"});
  EXPECT_TRUE(QpdfClean(out / "out.pdf"));
  ASSERT_EQ(PageSizes(out / "out.pdf").size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const testsupport::PageRaster page = testsupport::RenderPage(out / "out.pdf", i + 1);
    EXPECT_LE(testsupport::ColorDistance(page.At(32, 24), colours[i]), 8) << i;
  }
}

TEST(DocumentConverter, PicturesBecomePagesOfTheirSize) {
  Registered registered;
  const fs::path dir = testsupport::MakeTempDir();
  const fs::path le = Write(dir, "le.tif", Tiff({{100, 80}, {60, 40}, {200, 50}}));
  ASSERT_EQ(testsupport::RunTool("timeout 20 tiffcp -B '" + le.string() + "' '" + (dir / "be.tif").string() + "'"), 0);
  const struct {
    std::string name, bytes;
    std::vector<std::string> sizes, images;
    std::string text;
  } cases[] = {
      {"three.tif", testsupport::ReadFile(le), {"75 x 60", "45 x 30", "150 x 37.5"},
       {"1 100x80", "2 60x40", "3 200x50"}, ""},
      {"be.tif", testsupport::ReadFile(dir / "be.tif"), {"75 x 60"}, {"1 100x80"}, ""},
      {"wide.jpg", Jpeg300Dpi(1920, 1080), {"1440 x 810"}, {"1 1920x1080"}, ""},
      {"text.emf", pagetest::EmfWithText(), {"75 x 37.5"}, {}, "EMF"},
      {"text.wmf", PlaceableWmfWithText(), {"75 x 37.5"}, {}, "Hi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path input = Write(dir / "in", c.name, c.bytes);
    TgtDocumentConverter converter;
    const std::vector<std::string> written =
        Names(converter.ConvertToFile(U(input), u".pdf", U(dir / "out"), u"", u""));
    ASSERT_EQ(written.size(), 1u);
    const fs::path pdf = written[0];
    EXPECT_EQ(pdf, dir / "out" / (input.stem().string() + ".pdf"));
    EXPECT_TRUE(QpdfClean(pdf));
    EXPECT_EQ(PageSizes(pdf), c.sizes);
    EXPECT_EQ(Images(pdf), c.images);
    EXPECT_NE(Text(pdf).find(c.text), std::string::npos) << Text(pdf);
  }
}

// Every event as a line, in order.
struct EventLog {
  explicit EventLog(TgtDocumentConverter& c) {
    c.OnBeginJob = [this](rtl::Object*, TgtBeginJobEventArgs& a) {
      lines.push_back("begin job " + std::to_string(a.JobInfo->InputDocumentCount));
      a.Cancel = cancelJob;
    };
    c.OnBeginInputDocument = [this](rtl::Object*, TgtBeginInputDocumentEventArgs& a) {
      lines.push_back("begin input " + std::to_string(a.InputDocument->InputIndex) + " of " +
                      std::to_string(a.InputDocument->PageCount) + " pages");
    };
    c.OnBeginPage = [this](rtl::Object*, TgtBeginpageEventArgs& a) {
      lines.push_back("begin page " + std::to_string(a.InputPageNumber));
    };
    c.OnEndPage = [this](rtl::Object*, TgtEndPageEventArgs& a) {
      lines.push_back("end page " + std::to_string(a.InputPageNumber) + " as " + std::to_string(a.OutputPageNumber));
    };
    c.OnEndInputDocument = [this](rtl::Object*, TgtEndInputDocumentEventArgs& a) {
      lines.push_back("end input, " + std::to_string(a.OutputPageCount) + " pages");
    };
    c.OnEndJob = [this](rtl::Object*, TgtEndJobEventArgs& a) {
      lines.push_back("end job, " + std::to_string(a.JobInfo->OutputDocumentCount) + " written");
    };
  }
  std::vector<std::string> lines;
  bool cancelJob = false;
};

TEST(DocumentConverter, PageRangeEventsAndOutputNames) {
  Registered registered;
  const fs::path dir = testsupport::MakeTempDir();
  const fs::path tiff = Write(dir, "five.tiff", Tiff({{10, 10}, {20, 10}, {30, 10}, {40, 10}, {50, 10}}));
  TgtDocumentConverter converter;
  EventLog log(converter);
  const auto written = Names(converter.ConvertToFile(U(tiff), u".pdf", U(dir / "out"), u"", u"2-3"));
  EXPECT_EQ(written, std::vector<std::string>{(dir / "out" / "five.pdf").string()});
  EXPECT_EQ(log.lines, (std::vector<std::string>{"begin job 1", "begin input 0 of 5 pages", "begin page 2",
                                                 "end page 2 as 1", "begin page 3", "end page 3 as 2",
                                                 "end input, 2 pages", "end job, 1 written"}));
  EXPECT_EQ(PageSizes(dir / "out" / "five.pdf"), (std::vector<std::string>{"15 x 7.5", "22.5 x 7.5"}));

  // An empty range takes every page; an empty base name is the input's name.
  const fs::path letter = Write(dir, "Letter.PNG", Png(Quadrants(8, 6)));
  TgtDocumentConverter all;
  EXPECT_EQ(Names(all.ConvertToFile(U(tiff), u".pdf", U(dir / "all"), u"", u"")).size(), 1u);
  EXPECT_EQ(PageSizes(dir / "all" / "five.pdf").size(), 5u);
  EXPECT_EQ(Names(all.ConvertToFile(U(letter), u".pdf", U(dir / "all"), u"", u"")),
            std::vector<std::string>{(dir / "all" / "Letter.pdf").string()});
}

TEST(DocumentConverter, ListWithoutSingleFileOutputAndNamesFromTheHandler) {
  Registered registered;
  const fs::path dir = testsupport::MakeTempDir();
  rtl::StringList inputs;
  inputs.Add(U(Write(dir, "a.jpg", Jpeg(Solid(40, 30, 0x0000FF)))));
  inputs.Add(U(Write(dir, "b.jpg", Jpeg(Solid(30, 40, 0xFF0000)))));
  // Each input is saved to the same name: the second replaces the first.
  TgtDocumentConverter converter;
  const std::string same = (dir / "out" / "same.pdf").string();
  EXPECT_EQ(Names(converter.ConvertToFile(inputs, u".pdf", U(dir / "out"), u"same", false)),
            (std::vector<std::string>{same, same}));
  EXPECT_EQ(PageSizes(same), std::vector<std::string>{"22.5 x 30"});
  EXPECT_EQ(Listing(dir / "out"), std::vector<std::string>{"same.pdf"});

  // A name from OnOutputReady is written exactly; the folder is not made.
  TgtDocumentConverter named;
  const fs::path exact = dir / "Exact Name.PDF";
  named.OnOutputReady = [&](rtl::Object*, TgtOutputReadyEventArgs& a) {
    EXPECT_EQ(a.OutputItem, oiDocument);
    a.FileName = U(exact);
  };
  EXPECT_EQ(Names(named.ConvertToFile(inputs.Strings(0), u".pdf", U(dir / "never"), u"", u"")),
            std::vector<std::string>{exact.string()});
  EXPECT_TRUE(QpdfClean(exact));
  EXPECT_FALSE(fs::exists(dir / "never"));
}

TEST(DocumentConverter, StreamForms) {
  Registered registered;
  rtl::MemoryStream jpeg(Jpeg(Quadrants(40, 30)));
  TgtDocumentConverter converter;
  const TgtOutputStreamList streams = converter.ConvertToStream(jpeg, u".pdf", u"");
  ASSERT_TRUE(streams);
  ASSERT_EQ(streams->Count(), 1);
  const fs::path dir = testsupport::MakeTempDir();
  rtl::Stream* pdf = streams->Items(0);
  pdf->Seek(0, rtl::SeekOrigin::Beginning);
  testsupport::WriteFile(dir / "copy.pdf", pdf->ReadAll());
  EXPECT_TRUE(QpdfClean(dir / "copy.pdf"));

  // A stream written to a file is named after the time of day.
  rtl::SetClock([] { return rtl::EncodeDate(2026, 12, 18) + rtl::EncodeTime(13, 5, 9, 0); });
  const auto written = Names(converter.ConvertToFile(jpeg, u".pdf", U(dir / "out"), u"", u""));
  rtl::SetClock({});
  EXPECT_EQ(written, std::vector<std::string>{(dir / "out" / "conversion_13-05-09.pdf").string()});
  EXPECT_TRUE(fs::exists(dir / "out" / "conversion_13-05-09.pdf"));
}

// An input that asks OnNeedPassword until it hears "secret", counting its
// attempts before each request, as a protected file's reader does; without
// a handler it stays unloaded.
class LockedDocument : public TgtBaseDocument {
 public:
  void LoadFromFile(const std::u16string&, const std::u16string& Password) override {
    std::u16string password = Password;
    for (int32_t attempt = 1; password != u"secret"; ++attempt) {
      if (!OnNeedPassword) return;
      TgtNeedPasswordEventArgs args(doOpen, attempt);
      OnNeedPassword(this, args);
      if (args.Cancel) return;
      password = args.Password;
    }
    FIsLoaded = true;
  }
  int32_t GetPageCount() override { return FIsLoaded ? 1 : 0; }
  TgtPage* GetPage(int32_t i) override { return FIsLoaded && i == 1 ? &page : nullptr; }
  void Assign(TgtBaseDocument&, const std::u16string&) override {}

  class Page : public TgtBasePage {
   public:
    bool Add(std::unique_ptr<TgtDocItem>) override { return false; }
    std::vector<TgtDocItem*> GetPageElements() override { return {}; }
    TgtPageSize GetPageSize() override { return {40, 40}; }
    void Draw(gdi::Canvas&, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  } page;
};

struct ScriptedPrompt : PasswordPrompt {
  std::optional<std::u16string> Ask(const std::u16string& caption) override {
    captions.push_back(caption);
    if (answers.empty()) return std::nullopt;
    std::u16string a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  std::vector<std::u16string> answers;  // then Cancel
  std::vector<std::u16string> captions;
};

TEST(DocumentConverter, PasswordsThroughThePromptOrTheHandler) {
  Registered registered;
  XDOCFramework().RegisterDocument(DocumentClassOf<LockedDocument>(), u".locked", u"Locked");
  const fs::path dir = testsupport::MakeTempDir();
  const fs::path input = Write(dir, "in.locked", "x");
  const std::u16string caption = u"Password for - " + U(input);
  const struct {
    const char* name;
    std::vector<std::u16string> answers;
    size_t prompts;
    std::u16string error;  // "" when a file is written
    bool noList;
  } cases[] = {
      {"second answer opens", {u"a", u"secret"}, 2, u"", false},
      {"three wrong answers end the attempts", {u"a", u"b", u"c"}, 3, u"Invalid page range", false},
      {"cancel", {}, 1, u"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPrompt prompt;
    prompt.answers = c.answers;
    PasswordPrompt* before = InstallPasswordPrompt(&prompt);
    const fs::path out = dir / c.name;
    TgtDocumentConverter converter;
    TgtOutputFileList written;
    const std::u16string error =
        ErrorOf([&] { written = converter.ConvertToFile(U(input), u".pdf", U(out), u"", u""); });
    InstallPasswordPrompt(before);
    EXPECT_EQ(prompt.captions, std::vector<std::u16string>(c.prompts, caption));
    if (!c.error.empty()) {
      EXPECT_EQ(error, c.error);
    } else {
      EXPECT_EQ(error, u"(none)");
      EXPECT_EQ(written == nullptr, c.noList);
    }
    EXPECT_EQ(fs::exists(out / "in.pdf"), c.error.empty() && !c.noList);
  }

  // No prompt installed: Cancel, and nothing waits.
  TgtDocumentConverter unattended;
  EXPECT_EQ(unattended.ConvertToFile(U(input), u".pdf", U(dir / "none"), u"", u""), nullptr);

  // A handler answers instead of the prompt, and its permission choice stays.
  ScriptedPrompt prompt;
  PasswordPrompt* before = InstallPasswordPrompt(&prompt);
  TgtDocumentConverter handled;
  std::vector<int> attempts;
  handled.OnNeedPassword = [&](rtl::Object*, TgtNeedPasswordConverterEventArgs& a) {
    attempts.push_back(a.AttemptCount);
    EXPECT_EQ(a.DocumentInfo->FileName, U(input));
    a.Password = attempts.size() == 2 ? u"secret" : u"wrong";
    a.ForceFullPermission = true;
  };
  EXPECT_EQ(Names(handled.ConvertToFile(U(input), u".pdf", U(dir / "handled"), u"", u"")).size(), 1u);
  InstallPasswordPrompt(before);
  EXPECT_TRUE(prompt.captions.empty());
  EXPECT_EQ(attempts, (std::vector<int>{1, 2}));
  EXPECT_TRUE(handled.Preferences().Password().ForceFullPermission);
}

TEST(DocumentConverter, CancelFromBeginJobStopsThisAndLaterJobs) {
  Registered registered;
  const fs::path dir = testsupport::MakeTempDir();
  const fs::path jpg = Write(dir, "a.jpg", Jpeg(Solid(8, 8, 0)));
  TgtDocumentConverter converter;
  EventLog log(converter);
  log.cancelJob = true;
  const TgtOutputFileList first = converter.ConvertToFile(U(jpg), u".pdf", U(dir / "out"), u"", u"");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Count(), 0);
  EXPECT_EQ(log.lines, std::vector<std::string>{"begin job 1"});
  EXPECT_FALSE(fs::exists(dir / "out"));
  // The cancel is kept: without a handler to clear it, the next job stops too.
  converter.OnBeginJob = nullptr;
  EXPECT_EQ(converter.ConvertToFile(U(jpg), u".pdf", U(dir / "out"), u"", u"")->Count(), 0);
  EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST(DocumentConverter, BadInputWritesNothing) {
  Registered registered;
  const fs::path dir = testsupport::MakeTempDir();
  const fs::path jpg = Write(dir, "a.jpg", Jpeg(Solid(8, 8, 0)));
  const fs::path xyz = Write(dir, "a.xyz", "?");
  testsupport::WriteFile(dir / "blocked", "a file where a folder should be");
  const struct {
    const char* name;
    std::function<TgtOutputFileList(TgtDocumentConverter&, const fs::path& out)> run;
    std::u16string error;
  } cases[] = {
      {"unregistered input", [&](auto& c, auto& out) { return c.ConvertToFile(U(xyz), u".pdf", U(out), u"", u""); },
       u"(none)"},
      {"unregistered output", [&](auto& c, auto& out) { return c.ConvertToFile(U(jpg), u".abc", U(out), u"", u""); },
       u"(none)"},
      {"single file of unregistered inputs",
       [&](auto& c, auto& out) {
         rtl::StringList list;
         list.Add(U(xyz));
         return c.ConvertToFile(list, u".pdf", U(out), u"out", true);
       },
       u"The document has no pages"},
      {"missing picture",
       [&](auto& c, auto& out) { return c.ConvertToFile(U(dir / "gone.jpg"), u".pdf", U(out), u"", u""); },
       u"File Not found"},
      {"bad range", [&](auto& c, auto& out) { return c.ConvertToFile(U(jpg), u".pdf", U(out), u"", u"2"); },
       u"Invalid page range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir / c.name;
    TgtDocumentConverter converter;
    EventLog log(converter);
    TgtOutputFileList written;
    EXPECT_EQ(ErrorOf([&] { written = c.run(converter, out); }), c.error);
    if (c.error == u"(none)") {
      ASSERT_TRUE(written);
      EXPECT_EQ(written->Count(), 0);
      EXPECT_EQ(log.lines.back(), "end job, 0 written");
    }
    EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out));
  }
}

TEST(DocumentConverter, SaveThatFailsLeavesNoFileNorItsTemporaryName) {
  Registered registered;
  const fs::path dir = testsupport::MakeTempDir();
  rtl::StringList inputs;
  for (int i = 0; i < 4; ++i) inputs.Add(U(Write(dir, std::to_string(i) + ".jpg", Jpeg(Quadrants(300, 300)))));
  // An earlier file of the same name stays whole.
  testsupport::WriteFile(dir / "out" / "out.pdf", "earlier");
  TgtDocumentConverter converter;
  std::u16string error;
  {
    testsupport::FileSizeLimit limit(8 * 1024);
    error = ErrorOf([&] { converter.ConvertToFile(inputs, u".pdf", U(dir / "out"), u"out", true); });
  }
  EXPECT_NE(error, u"(none)");
  EXPECT_EQ(Listing(dir / "out"), std::vector<std::string>{"out.pdf"});
  EXPECT_EQ(testsupport::ReadFile(dir / "out" / "out.pdf"), "earlier");
}

}  // namespace converter_test
