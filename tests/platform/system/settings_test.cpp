#include "platform/system/settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/rtl/unicode.h"
#include "scoped_env.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using sys::SettingsStore;
using namespace std::string_literals;

namespace {

const std::u16string kKey = u"\\Software\\quirelle";

// Each test gets a config home of its own.
class Settings : public testing::Test {
 protected:
  fs::path config_ = testsupport::MakeTempDir("config");
  ScopedEnv env_{"XDG_CONFIG_HOME", config_.string()};
  fs::path file_ = config_ / "quirelle" / "settings";
};

TEST_F(Settings, ValuesRoundTripThroughTheFileIntoANewStore) {
  const std::pair<std::u16string, std::u16string> values[] = {
      {u"lang", u"de"},
      {u"outdir", u"/home/u/Документы/Quirelle 日本"},
      {u"a=b", u"x=y=z"},
      {u"lines", u"one\ntwo\r\nthree\n"},
      {u"slashes", u"\\\\server\\share\\n\\"},
      {u"[notakey]", u"[also not]"},
      {u"emoji", u"\U0001F600"},
      {u"", u"default value"},
      {u"empty", u""},
  };
  {
    SettingsStore store;
    EXPECT_EQ(store.FilePath(), file_.string());
    ASSERT_TRUE(store.CreateKey(kKey));
    ASSERT_TRUE(store.OpenKey(kKey, false));
    for (const auto& [name, value] : values) store.WriteString(name, value);
    // Readable before the key is closed, written only then.
    EXPECT_EQ(store.ReadString(u"lang"), u"de");
    EXPECT_TRUE(store.CloseKey());
  }
  SettingsStore store;
  ASSERT_TRUE(store.OpenKey(kKey, false));
  for (const auto& [name, value] : values) {
    EXPECT_TRUE(store.ValueExists(name));
    EXPECT_EQ(store.ReadString(name), value) << rtl::ToUtf8(name);
  }
  EXPECT_FALSE(store.ValueExists(u"missing"));
  EXPECT_EQ(store.ReadString(u"missing"), u"");
  // Only the settings file is left in the folder: no temporary siblings.
  EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), {}), 1);
}

TEST(SettingsLocation, FallsBackToDotConfigWithoutAnAbsoluteConfigHome) {
  ScopedEnv home("HOME", "/home/someone");
  for (const char* value : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv config("XDG_CONFIG_HOME",
                     value ? std::optional<std::string>(value) : std::nullopt);
    EXPECT_EQ(SettingsStore().FilePath(), "/home/someone/.config/quirelle/settings");
  }
}

TEST_F(Settings, KeysExistOnlyWhenMadeAndOpenWithoutCreateMakesNothing) {
  SettingsStore store;
  EXPECT_FALSE(store.KeyExists(kKey));
  EXPECT_FALSE(store.OpenKey(kKey, false));
  EXPECT_FALSE(fs::exists(file_));

  ASSERT_TRUE(store.OpenKey(kKey, true));
  EXPECT_TRUE(fs::exists(file_));
  store.CloseKey();
  EXPECT_TRUE(store.KeyExists(kKey));
  EXPECT_TRUE(store.KeyExists(u"Software\\quirelle\\"));  // no open key: absolute
  EXPECT_TRUE(store.KeyExists(u"\\Software"));            // parents exist
  EXPECT_FALSE(store.KeyExists(u"\\Soft"));
  EXPECT_FALSE(store.KeyExists(u"\\Software\\quirelle\\sub"));

  // Relative to the open key.
  ASSERT_TRUE(store.OpenKey(u"\\Software", false));
  EXPECT_TRUE(store.KeyExists(u"quirelle"));
  EXPECT_FALSE(store.KeyExists(u"Software"));

  // Unusable names are refused rather than written.
  EXPECT_FALSE(store.CreateKey(u"\\"));
  EXPECT_FALSE(store.CreateKey(u"\\bad\nkey"));
}

TEST_F(Settings, ClosingMergesWithChangesOfAnotherStore) {
  SettingsStore a, b;
  ASSERT_TRUE(a.OpenKey(kKey, true));
  a.WriteString(u"lang", u"fr");
  ASSERT_TRUE(b.OpenKey(kKey, false));
  b.WriteString(u"outdir", u"/data/out");
  ASSERT_TRUE(b.CloseKey());
  ASSERT_TRUE(b.CreateKey(u"\\Software\\other"));
  ASSERT_TRUE(a.CloseKey());

  SettingsStore c;
  ASSERT_TRUE(c.OpenKey(kKey, false));
  EXPECT_EQ(c.ReadString(u"lang"), u"fr");
  EXPECT_EQ(c.ReadString(u"outdir"), u"/data/out");
  EXPECT_TRUE(c.KeyExists(u"\\Software\\other"));
}

TEST_F(Settings, UnwritableFolderAnswersFalseWithoutThrowing) {
  // A regular file where the config folder should be: nothing can be made
  // below it, whatever the user's rights.
  fs::path blocker = config_ / "blocker";
  testsupport::WriteFile(blocker, "x");
  ScopedEnv env("XDG_CONFIG_HOME", blocker.string());
  SettingsStore store;
  EXPECT_FALSE(store.KeyExists(kKey));
  EXPECT_FALSE(store.CreateKey(kKey));
  EXPECT_FALSE(store.OpenKey(kKey, true));
  EXPECT_THROW(store.WriteString(u"lang", u"de"), sys::SettingsError);
}

TEST_F(Settings, FailedWriteBackAtCloseIsReported) {
  SettingsStore store;
  ASSERT_TRUE(store.OpenKey(kKey, true));
  store.WriteString(u"lang", u"de");
  fs::remove_all(config_ / "quirelle");
  testsupport::WriteFile(config_ / "quirelle", "not a folder");
  EXPECT_FALSE(store.CloseKey());
}

TEST_F(Settings, DamagedFileKeepsItsGoodLinesAndWarns) {
  testsupport::WriteFile(file_,
                         "stray=before any key\n"
                         "[Software\\quirelle]\r\n"
                         "lang=it\r\n"
                         "no separator\n"
                         "bad=escape\\q\n"
                         "[unclosed\n"
                         "lost=value\n"
                         "[Software\\quirelle]\n"
                         "outdir=/x\n"
                         "\xFF\xFE\x00\x01=\xC3\n"
                         "trailing=\\"s);
  testing::internal::CaptureStderr();
  SettingsStore store;
  ASSERT_TRUE(store.OpenKey(kKey, false));
  std::string warning = testing::internal::GetCapturedStderr();
  EXPECT_NE(warning.find("damaged"), std::string::npos) << warning;
  EXPECT_EQ(store.ReadString(u"lang"), u"it");
  EXPECT_EQ(store.ReadString(u"outdir"), u"/x");
  EXPECT_FALSE(store.ValueExists(u"lost"));
  EXPECT_FALSE(store.ValueExists(u"stray"));
  EXPECT_EQ(store.ReadString(std::u16string(u"\uFFFD\uFFFD\0\x01", 4)), u"\uFFFD");

  // Writing back leaves a clean file.
  store.WriteString(u"lang", u"es");
  ASSERT_TRUE(store.CloseKey());
  testing::internal::CaptureStderr();
  EXPECT_TRUE(SettingsStore().KeyExists(kKey));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
