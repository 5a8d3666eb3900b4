#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/rtl/paths.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

using namespace rtl;
namespace fs = std::filesystem;

namespace {

std::u16string U(const fs::path& p) { return FromUtf8(p.string()); }

}  // namespace

TEST(Paths, SplitsNamesFoldersAndExtensions) {
  struct Case {
    const char16_t *path, *name, *folder, *dir, *ext;
  } cases[] = {
      {u"/a/b.c/d.txt", u"d.txt", u"/a/b.c/", u"/a/b.c", u".txt"},
      {u"/x/y/a.tar.gz", u"a.tar.gz", u"/x/y/", u"/x/y", u".gz"},
      {u"/x.y/z", u"z", u"/x.y/", u"/x.y", u""},  // a dot in a folder name is no extension
      {u"/dir.d/", u"", u"/dir.d/", u"/dir.d", u""},
      {u"noext", u"noext", u"", u"", u""},
      {u"file.", u"file.", u"", u"", u"."},
      {u"/d.pdf", u"d.pdf", u"/", u"/", u".pdf"},
      {u"", u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ExtractFilePath(c.path), c.folder);
    EXPECT_EQ(ExtractFileDir(c.path), c.dir);
    EXPECT_EQ(ExtractFileExt(c.path), c.ext);
  }
  EXPECT_EQ(ChangeFileExt(u"/x.y/a.pdf", u".txt"), u"/x.y/a.txt");
  EXPECT_EQ(ChangeFileExt(u"/x.y/a", u".txt"), u"/x.y/a.txt");
  EXPECT_EQ(ChangeFileExt(u"a.pdf", u""), u"a");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a"), u"/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a/"), u"/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u""), u"");
}

TEST(Paths, ProgramAndTempFolders) {
  const std::u16string program = ProgramFolder();
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program.back(), u'/');
  EXPECT_TRUE(FileExists(program + u"test_rtl"));

  std::optional<std::string> old;
  if (const char* t = std::getenv("TMPDIR")) old = t;
  setenv("TMPDIR", "/x/y", 1);
  EXPECT_EQ(TempFolder(), u"/x/y/");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(TempFolder(), u"/tmp/");
  if (old) setenv("TMPDIR", old->c_str(), 1);
  else unsetenv("TMPDIR");
}

TEST(Paths, ForceDirectoriesAndExistence) {
  const fs::path root = testsupport::MakeTempDir("force");
  const std::u16string deep = U(root) + u"/\u00e4/\u20ac/c";
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_FALSE(FileExists(deep));
  EXPECT_TRUE(ForceDirectories(deep));  // already there

  testsupport::WriteFile(root / "file", "x");
  EXPECT_TRUE(FileExists(U(root / "file")));
  EXPECT_FALSE(DirectoryExists(U(root / "file")));
  EXPECT_FALSE(ForceDirectories(U(root / "file" / "sub")));
  EXPECT_FALSE(ForceDirectories(u""));
  EXPECT_FALSE(FileExists(U(root / "none")));
}

TEST(Paths, DeleteFolderTreeRemovesEverythingButFollowsNoLink) {
  const fs::path root = testsupport::MakeTempDir("tree");
  const fs::path outside = testsupport::MakeTempDir("outside");
  testsupport::WriteFile(outside / "keep.txt", "keep");
  testsupport::WriteFile(root / "a.txt", "a");
  testsupport::WriteFile(root / "sub" / "deeper" / "b.txt", "b");
  fs::create_directories(root / "sub" / "empty");
  fs::create_directory_symlink(outside, root / "sub" / "link");
  fs::permissions(root / "sub" / "deeper", fs::perms::owner_read | fs::perms::owner_exec);

  EXPECT_TRUE(DeleteFolderTree(U(root)));
  EXPECT_FALSE(fs::exists(root));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  EXPECT_FALSE(DeleteFolderTree(U(root)));  // nothing there any more
}

TEST(Paths, DeleteFolderTreeRefusesDangerousTargets) {
  const fs::path home = std::getenv("HOME");
  testsupport::WriteFile(home / "marker", "m");
  const fs::path file = testsupport::MakeTempDir("f") / "plain";
  testsupport::WriteFile(file, "x");
  const fs::path target = testsupport::MakeTempDir("target");
  testsupport::WriteFile(target / "t.txt", "t");
  const fs::path link = testsupport::MakeTempDir("l") / "link";
  fs::create_directory_symlink(target, link);

  for (const std::u16string& path : {std::u16string(), std::u16string(u"/"), U(home), U(home) + u"/",
                                     U(home) + u"/..", U(home / ".." / ".."), U(file), U(link)}) {
    EXPECT_FALSE(DeleteFolderTree(path)) << ToUtf8(path);
  }
  EXPECT_TRUE(fs::exists(home / "marker"));
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(fs::exists(target / "t.txt"));
}
