#include "platform/gdi/truetype.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace gdi {
namespace {

const char* kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A font program opened by FreeType from memory; the bytes must outlive it.
class Face {
 public:
  Face(FT_Library lib, const std::string& bytes) {
    ok_ = FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()),
                             static_cast<FT_Long>(bytes.size()), 0, &face_) == 0;
  }
  ~Face() {
    if (ok_) FT_Done_Face(face_);
  }
  bool ok() const { return ok_; }
  FT_Face get() const { return face_; }
  // Outline points of a glyph with its components resolved; -1 when it fails to load.
  int Points(FT_UInt glyph) const {
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return -1;
    return face_->glyph->outline.n_points;
  }
  bool IsComposite(FT_UInt glyph) const {
    return FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) == 0 &&
           face_->glyph->format == FT_GLYPH_FORMAT_COMPOSITE;
  }

 private:
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

class TrueTypeSubset : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&lib_), 0); }
  void TearDown() override { FT_Done_FreeType(lib_); }
  FT_Library lib_ = nullptr;
};

TEST_F(TrueTypeSubset, KeepsUsedOutlinesWithTheirComponentsAndEmptiesTheRest) {
  const std::string font = testsupport::ReadFile(kSans);
  Face original(lib_, font);
  ASSERT_TRUE(original.ok());
  const FT_UInt h = FT_Get_Char_Index(original.get(), 'H');
  const FT_UInt aacute = FT_Get_Char_Index(original.get(), u'\u00C1');
  const FT_UInt z = FT_Get_Char_Index(original.get(), 'Z');
  ASSERT_TRUE(original.IsComposite(aacute));

  const std::string subset = BuildTrueTypeSubset(font, 0, {static_cast<uint16_t>(h), static_cast<uint16_t>(aacute)});
  ASSERT_FALSE(subset.empty());
  EXPECT_LT(subset.size(), font.size());
  Face sub(lib_, subset);
  ASSERT_TRUE(sub.ok());
  EXPECT_EQ(sub.get()->num_glyphs, original.get()->num_glyphs);
  EXPECT_EQ(FT_Get_Char_Index(sub.get(), 'H'), h);  // the character map stays whole
  for (FT_UInt g : {h, aacute}) EXPECT_EQ(sub.Points(g), original.Points(g)) << g;
  EXPECT_GT(original.Points(z), 0);
  EXPECT_EQ(sub.Points(z), 0);
}

TEST_F(TrueTypeSubset, FollowsCompositesWhoseComponentsAreComposite) {
  const std::string font = testsupport::ReadFile(kDejaVu);
  Face original(lib_, font);
  ASSERT_TRUE(original.ok());
  // Find a composite that refers to another composite.
  FT_UInt nested = 0;
  for (FT_UInt g = 1; g < static_cast<FT_UInt>(original.get()->num_glyphs) && nested == 0; ++g) {
    if (!original.IsComposite(g)) continue;
    const FT_GlyphSlot slot = original.get()->glyph;
    for (FT_UInt k = 0; k < slot->num_subglyphs; ++k) {
      FT_Int index = 0, arg1 = 0, arg2 = 0;
      FT_UInt flags = 0;
      FT_Matrix m;
      FT_Get_SubGlyph_Info(slot, k, &index, &flags, &arg1, &arg2, &m);
      if (original.IsComposite(static_cast<FT_UInt>(index))) { nested = g; break; }
      original.IsComposite(g);  // reload the outer glyph for the next component
    }
  }
  ASSERT_NE(nested, 0u) << "no nested composite in the face";
  const std::string subset = BuildTrueTypeSubset(font, 0, {static_cast<uint16_t>(nested)});
  ASSERT_FALSE(subset.empty());
  Face sub(lib_, subset);
  ASSERT_TRUE(sub.ok());
  EXPECT_GT(original.Points(nested), 0);
  EXPECT_EQ(sub.Points(nested), original.Points(nested));
}

TEST_F(TrueTypeSubset, RecomputesChecksumsAndKeepsMetricsWhenNothingIsUsed) {
  const std::string font = testsupport::ReadFile(kSans);
  const std::string subset = BuildTrueTypeSubset(font, 0, {});
  ASSERT_FALSE(subset.empty());
  EXPECT_EQ(TableChecksum(subset), 0xB1B0AFBAu);

  const auto records = ReadTableDirectory(subset, 0);
  std::vector<std::string> tags;
  for (const auto& r : records) {
    tags.push_back(r.tag);
    std::string data(subset.substr(r.offset, r.length));
    if (r.tag == "head") data.replace(8, 4, 4, '\0');
    EXPECT_EQ(r.checksum, TableChecksum(data)) << r.tag;
    EXPECT_EQ(r.offset % 4, 0u) << r.tag;
  }
  for (const char* tag : {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp"})
    EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
  for (const char* tag : {"name", "post", "GSUB", "OS/2"})
    EXPECT_EQ(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
  EXPECT_EQ(FindTable(subset, 0, "hmtx"), FindTable(font, 0, "hmtx"));

  Face sub(lib_, subset);
  ASSERT_TRUE(sub.ok());
  for (FT_UInt g = 0; g < static_cast<FT_UInt>(sub.get()->num_glyphs); g += 97) EXPECT_EQ(sub.Points(g), 0) << g;
}

TEST(TrueType, DamagedDataGivesNoSubsetAndNoCrash) {
  const std::string font = testsupport::ReadFile(kSans);
  std::string badLoca = font;  // maxp claims more glyphs than loca holds
  const auto records = ReadTableDirectory(font, 0);
  for (const auto& r : records)
    if (r.tag == "maxp") badLoca.replace(r.offset + 4, 2, "\xFF\xFF", 2);
  std::string badDirectory = font;  // table offsets beyond the end of the data
  for (size_t i = 0; i < records.size(); ++i) badDirectory.replace(12 + i * 16 + 8, 4, "\x7F\xFF\xFF\xFF", 4);
  for (const std::string& data : {std::string(), std::string("garbage"), font.substr(0, 200),
                                   font.substr(0, font.size() / 2), badLoca, badDirectory})
    EXPECT_TRUE(BuildTrueTypeSubset(data, 0, {1, 2, 3}).empty());
  EXPECT_TRUE(BuildTrueTypeSubset(font, 0x7FFFFFF0u, {1}).empty());  // directory outside the data
}

TEST_F(TrueTypeSubset, LocaOffsetsPastTheEndLeaveThoseGlyphsEmpty) {
  const std::string font = testsupport::ReadFile(kSans);
  Face original(lib_, font);
  ASSERT_TRUE(original.ok());
  const FT_UInt a = FT_Get_Char_Index(original.get(), 'A'), b = FT_Get_Char_Index(original.get(), 'B'),
                c = FT_Get_Char_Index(original.get(), 'Z');
  std::string bad = font;  // A's outline ends, B's starts and ends far past glyf
  for (const auto& r : ReadTableDirectory(font, 0)) {
    if (r.tag != "loca") continue;
    for (FT_UInt entry : {a + 1, b, b + 1}) bad.replace(r.offset + entry * 4, 4, "\x7F\xFF\xFF\xF0", 4);
  }
  const std::string subset = BuildTrueTypeSubset(bad, 0, {static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c)});
  ASSERT_FALSE(subset.empty());
  Face sub(lib_, subset);
  ASSERT_TRUE(sub.ok());
  EXPECT_LE(sub.Points(a), 0);
  EXPECT_LE(sub.Points(b), 0);
  EXPECT_GT(original.Points(c), 0);
  EXPECT_EQ(sub.Points(c), original.Points(c));
}

// A collection of two members, each a directory with only a name table whose
// first PostScript name record holds `psName`.
std::string Collection(const std::string& first, const std::string& second) {
  auto be16 = [](std::string& s, uint16_t v) { s.push_back(char(v >> 8)); s.push_back(char(v & 0xFF)); };
  auto be32 = [&](std::string& s, uint32_t v) { be16(s, uint16_t(v >> 16)); be16(s, uint16_t(v & 0xFFFF)); };
  std::string out = "ttcf";
  be32(out, 0x00010000);
  be32(out, 2);
  const uint32_t memberSize = 12 + 16 + 6 + 24 + 32;
  be32(out, 20);
  be32(out, 20 + memberSize);
  for (const std::string& ps : {first, second}) {
    const uint32_t base = static_cast<uint32_t>(out.size());
    std::string name;
    be16(name, 0);
    be16(name, 2);
    be16(name, 6 + 24);
    for (uint16_t id : {4, 6}) {  // a full name record first: only name id 6 counts
      be16(name, 1); be16(name, 0); be16(name, 0); be16(name, id);
      be16(name, static_cast<uint16_t>(ps.size()));
      be16(name, 0);
    }
    name += ps;
    name.resize(6 + 24 + 32, '\0');
    be32(out, 0x00010000);
    be16(out, 1);
    out.append(6, '\0');
    out += "name";
    be32(out, 0);
    be32(out, base + 28);
    be32(out, static_cast<uint32_t>(name.size()));
    out += name;
  }
  return out;
}

TEST(TrueType, FindsTheCollectionMemberByItsPostScriptName) {
  const std::string ttc = Collection("Face-One", "Face-Two");
  const uint32_t second = 20 + 12 + 16 + 6 + 24 + 32;
  struct Case { std::u16string face; uint32_t offset; };
  for (const Case& c : {Case{u"Face One", 20}, Case{u"Face Two", second}, Case{u"Face-Two", 0}, Case{u"Face", 0}})
    EXPECT_EQ(FindCollectionMember(ttc, c.face), c.offset);
  EXPECT_EQ(FindCollectionMember(ttc.substr(0, 40), u"Face Two"), 0u);
  EXPECT_EQ(FindCollectionMember(testsupport::ReadFile(kSans), u"Liberation Sans"), 0u);
}

TEST(TrueType, GivesACollectionMemberOffsetByIndex) {
  const std::string ttc = Collection("Face-One", "Face-Two");
  EXPECT_EQ(CollectionMemberOffset(ttc, 0), 20u);
  EXPECT_EQ(CollectionMemberOffset(ttc, 1), 20u + 12 + 16 + 6 + 24 + 32);
  EXPECT_EQ(CollectionMemberOffset(ttc, 2), 0u);               // no such member
  EXPECT_EQ(CollectionMemberOffset(ttc.substr(0, 19), 1), 0u);  // its offset cut
  EXPECT_EQ(CollectionMemberOffset(testsupport::ReadFile(kSans), 0), 0u);
}

TEST(TrueType, ExtractsACollectionMemberAsAFontOfItsOwn) {
  const std::string ttc = Collection("Face-One", "Face-Two");
  const std::string member = ExtractCollectionMember(ttc, 1);
  ASSERT_FALSE(member.empty());
  EXPECT_EQ(member.substr(0, 4), std::string("\0\1\0\0", 4));
  const auto records = ReadTableDirectory(member, 0);
  ASSERT_EQ(records.size(), 1u);
  const std::string_view name = FindTable(member, 0, "name");
  EXPECT_EQ(name, FindTable(ttc, CollectionMemberOffset(ttc, 1), "name"));
  EXPECT_EQ(records[0].checksum, TableChecksum(name));
  EXPECT_EQ(records[0].offset % 4, 0u);
  EXPECT_TRUE(ExtractCollectionMember(ttc, 2).empty());                       // no such member
  EXPECT_TRUE(ExtractCollectionMember(testsupport::ReadFile(kSans), 0).empty());  // no collection
  EXPECT_TRUE(ExtractCollectionMember(ttc.substr(0, 40), 1).empty());          // its directory cut
}

// Whole font files as the members of one collection: each file placed as it
// is, its directory's offsets moved by where the file now starts.
std::string CollectionOf(const std::vector<std::string>& fonts, std::vector<uint32_t>& members) {
  auto put32 = [](std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  std::string out = "ttcf";
  out.resize(12 + 4 * fonts.size(), '\0');
  put32(out, 4, 0x00010000);
  put32(out, 8, static_cast<uint32_t>(fonts.size()));
  members.clear();
  for (size_t m = 0; m < fonts.size(); ++m) {
    const uint32_t base = static_cast<uint32_t>(out.size());
    members.push_back(base);
    put32(out, 12 + 4 * m, base);
    std::string font = fonts[m];
    const size_t tables = static_cast<uint8_t>(font[4]) << 8 | static_cast<uint8_t>(font[5]);
    for (const auto& r : ReadTableDirectory(fonts[m], 0)) {
      for (size_t i = 0; i < tables; ++i)
        if (font.compare(12 + i * 16, 4, r.tag) == 0) put32(font, 12 + i * 16 + 8, r.offset + base);
    }
    out += font;
    out.resize((out.size() + 3) & ~size_t{3}, '\0');
  }
  return out;
}

TEST_F(TrueTypeSubset, CollectionOfRealFacesFindsAndExtractsItsMembers) {
  const std::string sans = testsupport::ReadFile(kSans);
  const std::string monoBold = testsupport::ReadFile("/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf");
  // Its first PostScript name record is a Windows one, in UTF-16BE.
  const std::string droid = testsupport::ReadFile("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf");
  std::vector<uint32_t> members;
  const std::string ttc = CollectionOf({sans, monoBold, droid}, members);

  struct Case { std::u16string face; uint32_t offset; };
  for (const Case& c : {Case{u"LiberationSans", members[0]}, Case{u"LiberationMono Bold", members[1]},
                        Case{u"DroidSansFallback", members[2]}, Case{u"Liberation Mono Bold", 0},
                        Case{u"LiberationMono-Bold", 0}, Case{u"liberationsans", 0}})
    EXPECT_EQ(FindCollectionMember(ttc, c.face), c.offset) << std::string(c.face.begin(), c.face.end());

  // Full embedding of a member takes that member alone.
  const std::string member = ExtractCollectionMember(ttc, 1);
  ASSERT_FALSE(member.empty());
  EXPECT_LT(member.size(), monoBold.size() + 64);
  EXPECT_EQ(TableChecksum(member), 0xB1B0AFBAu);
  for (const auto& r : ReadTableDirectory(monoBold, 0)) {
    if (r.tag == "head") continue;  // its checksum adjustment is the new file's
    EXPECT_EQ(FindTable(member, 0, r.tag), FindTable(monoBold, 0, r.tag)) << r.tag;
  }
  Face face(lib_, member);
  ASSERT_TRUE(face.ok());
  EXPECT_STREQ(face.get()->family_name, "Liberation Mono");
  EXPECT_STREQ(face.get()->style_name, "Bold");
  const FT_UInt w = FT_Get_Char_Index(face.get(), 'W');
  Face original(lib_, monoBold);
  EXPECT_EQ(face.Points(w), original.Points(w));
}

}  // namespace
}  // namespace gdi
