#include "platform/system/folders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/rtl/unicode.h"
#include "scoped_env.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using sys::SpecialFolder;
using sys::SpecialFolderId;

namespace {

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

TEST(Folders, DocumentsFolderIsFoundAndCreated) {
  fs::path home = testsupport::MakeTempDir("home");
  fs::path config = testsupport::MakeTempDir("config");
  ScopedEnv h("HOME", home.string());
  ScopedEnv c("XDG_CONFIG_HOME", config.string());
  {
    // The variable wins, a trailing "/" is dropped, missing parents are made.
    ScopedEnv d("XDG_DOCUMENTS_DIR", (home / "deep/docs/").string());
    EXPECT_EQ(SpecialFolder(SpecialFolderId::Documents), U(home / "deep/docs"));
    EXPECT_TRUE(fs::is_directory(home / "deep/docs"));
  }
  ScopedEnv d("XDG_DOCUMENTS_DIR", std::nullopt);
  EXPECT_EQ(SpecialFolder(SpecialFolderId::Documents), U(home / "Documents"));
  EXPECT_TRUE(fs::is_directory(home / "Documents"));

  testsupport::WriteFile(config / "user-dirs.dirs",
                         "# written by xdg-user-dirs-update\n"
                         "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente mit \\\"Quote\\\"\"\n"
                         "XDG_DOCUMENTSX_DIR=\"/wrong\"\n");
  EXPECT_EQ(SpecialFolder(SpecialFolderId::Documents), U(home / "Dokumente mit \"Quote\""));
  testsupport::WriteFile(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" +
                                                        (home / "abs").string() + "\"\n");
  EXPECT_EQ(SpecialFolder(SpecialFolderId::Documents), U(home / "abs"));
}

TEST(Folders, DocumentsFolderThatCannotBeMadeIsEmpty) {
  fs::path file = testsupport::MakeTempDir() / "file";
  testsupport::WriteFile(file, "x");
  for (const fs::path& dir : {file, file / "docs"}) {
    ScopedEnv d("XDG_DOCUMENTS_DIR", dir.string());
    EXPECT_EQ(SpecialFolder(SpecialFolderId::Documents), u"") << dir;
  }
}

TEST(Folders, GhostscriptMustBeAnExecutableFileBesideTheProgram) {
  fs::path none = testsupport::MakeTempDir();
  fs::path plain = testsupport::MakeTempDir();
  testsupport::WriteFile(plain / "gs", "data");
  fs::path folder = testsupport::MakeTempDir();
  fs::create_directory(folder / "gs");
  fs::path good = testsupport::MakeTempDir();
  testsupport::WriteFile(good / "gs", "#!/bin/sh\n");
  fs::permissions(good / "gs", fs::perms::owner_exec, fs::perm_options::add);

  EXPECT_EQ(sys::GhostscriptProgram(U(none)), u"");
  EXPECT_EQ(sys::GhostscriptProgram(U(plain)), u"");
  EXPECT_EQ(sys::GhostscriptProgram(U(folder)), u"");
  EXPECT_EQ(sys::GhostscriptProgram(u""), u"");
  EXPECT_EQ(sys::GhostscriptProgram(U(good)), U(good / "gs"));
  EXPECT_EQ(sys::GhostscriptProgram(U(good) + u"/"), U(good / "gs"));
}

}  // namespace
