#include "richtext/import/rtf_keywords.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace richtext {
namespace {

constexpr TRVRTFsymbol Ch(const char* k, int b) { return {k, 0, false, rtf_kwd_Char, b, rtf_af_None}; }
constexpr TRVRTFsymbol Wide(const char* k, int code, int b) { return {k, code, false, rtf_kwd_WideChar, b, rtf_af_None}; }
constexpr TRVRTFsymbol Dest(const char* k, int d) { return {k, 0, false, rtf_kwd_Dest, d, rtf_af_None}; }
constexpr TRVRTFsymbol Spec(const char* k, int s) { return {k, 0, false, rtf_kwd_Spec, s, rtf_af_None}; }
// A property whose value comes from the parameter when one is given.
constexpr TRVRTFsymbol P(const char* k, int def, int prop, TRVRTFKeywordAffect a = rtf_af_None) {
  return {k, def, false, rtf_kwd_Prop, prop, a};
}
// A property whose value is always the table's.
constexpr TRVRTFsymbol F(const char* k, int def, int prop, TRVRTFKeywordAffect a = rtf_af_None) {
  return {k, def, true, rtf_kwd_Prop, prop, a};
}
constexpr auto C = rtf_af_CharProp;
constexpr auto Pa = rtf_af_ParaProp;

TRVRTFsymbol table[] = {
    Ch("par", 10), Ch("sect", 10), Ch("\n", 10), Ch("\r", 10), Ch("line", 13), Ch("tab", 9), Ch("\\", 92),
    Ch("{", 123), Ch("}", 125), Ch("~", 160),
    Wide("zwnj", 0x200C, 0), Wide("zwj", 0x200D, 0), Wide("emspace", 0x2003, 32), Wide("enspace", 0x2002, 32),
    Wide("qmspace", 0x2005, 32), Wide("_", 0x2011, 45), Wide("lquote", 0x2018, 145), Wide("rquote", 0x2019, 146),
    Wide("ldblquote", 0x201C, 147), Wide("rdblquote", 0x201D, 148), Wide("bullet", 0x2022, 149),
    Wide("endash", 0x2013, 150), Wide("emdash", 0x2014, 151), Wide("-", 0x00AD, 173),
    Spec("bin", 0), Spec("'", 1), Spec("*", 2),
    Dest("shppict", 1), Dest("nonshppict", 2), Dest("pict", 3), Dest("buptim", 4), Dest("comment", 4),
    Dest("creatim", 4), Dest("ftncn", 4), Dest("ftnsep", 4), Dest("ftnsepc", 4), Dest("keywords", 4),
    Dest("listtext", 4), Dest("nonesttables", 4), Dest("operator", 4), Dest("pntext", 4), Dest("printim", 4),
    Dest("private1", 4), Dest("revtim", 4), Dest("rxe", 4), Dest("subject", 4), Dest("tc", 4),
    Dest("fonttbl", 5), Dest("stylesheet", 6), Dest("colortbl", 7), Dest("bkmkstart", 12), Dest("info", 13),
    Dest("author", 14), Dest("title", 15), Dest("doccomm", 16), Dest("field", 17), Dest("fldinst", 18),
    Dest("fldrslt", 19), Dest("nesttableprops", 20), Dest("header", 21), Dest("footer", 22), Dest("headerl", 23),
    Dest("footerl", 24), Dest("headerr", 25), Dest("footerr", 26), Dest("headerf", 27), Dest("footerf", 28),
    Dest("footnote", 29), Dest("pntxta", 30), Dest("pntxtb", 31), Dest("pn", 32), Dest("listtable", 34),
    Dest("list", 35), {"listname", 1, false, rtf_kwd_Dest, 36, rtf_af_None}, Dest("listlevel", 37),
    Dest("leveltext", 38), Dest("levelnumbers", 39), Dest("listoverridetable", 40), Dest("listoverride", 41),
    Dest("lfolevel", 42), Dest("object", 43), Dest("objdata", 44), Dest("result", 45), Dest("upr", 46),
    Dest("ud", 47),
    P("b", 1, 0, C), P("i", 1, 1, C), P("strike", 1, 2, C), P("ul", 1, 3, C), F("ulnone", 0, 3, C),
    P("uld", 3, 4, C), P("uldash", 5, 4, C), P("uldashd", 9, 4, C), P("uldashdd", 11, 4, C), P("uldb", 2, 4, C),
    P("ulldash", 7, 4, C), P("ulth", 1, 4, C), P("ulthd", 4, 4, C), P("ulthdash", 6, 4, C),
    P("ulthdashd", 10, 4, C), P("ulthdashdd", 12, 4, C), P("ulthldash", 8, 4, C), P("ulc", 0, 5, C),
    F("ltrch", 1, 6, C), F("rtlch", 2, 6, C), P("charscalex", 100, 7, C), P("expndtw", 0, 8, C),
    F("sub", 1, 9, C), F("super", 2, 9, C), F("nosupersub", 0, 9, C), P("up", 6, 10, C), P("dn", 6, 11, C),
    P("caps", 1, 12, C), P("fs", 24, 13, C), P("cf", 0, 14, C), P("chcbpat", 0, 15, C), P("highlight", 0, 16, C),
    P("lang", 0, 17, C), P("deflang", 0, 18), P("sl", 240, 19, Pa), P("slmult", 1, 20, Pa), P("pagebb", 1, 21, Pa),
    P("li", 0, 22, Pa), P("ri", 0, 23, Pa), P("fi", 0, 24, Pa), P("cols", 1, 25), P("pgnx", 0, 26),
    P("pgny", 0, 27), P("headery", 720, 28), P("footery", 720, 29), P("widowctrl", 1, 30), P("titlepg", 1, 31),
    P("paperw", 12240, 32), P("paperh", 15840, 33), P("margl", 1800, 34), P("margr", 1800, 35),
    P("margt", 1440, 36), P("margb", 1440, 37), P("pgnstart", 1, 38), F("sbknone", 0, 39), F("sbkcol", 1, 39),
    F("sbkeven", 2, 39), F("sbkodd", 3, 39), F("sbkpage", 4, 39), F("pgndec", 0, 40), F("pgnucrm", 1, 40),
    F("pgnlcrm", 2, 40), F("pgnucltr", 3, 40), F("pgnlcltr", 4, 40), F("facingp", 1, 41), F("margmirror", 1, 42),
    F("landscape", 1, 43), P("viewscale", 100, 44), P("viewzk", 0, 45), F("qc", 2, 46, Pa), F("ql", 0, 46, Pa),
    F("qr", 1, 46, Pa), F("qj", 3, 46, Pa), F("qd", 4, 46, Pa), F("ltrpar", 1, 47, Pa), F("rtlpar", 2, 47, Pa),
    P("pard", 0, 48, Pa), P("plain", 0, 49, C), P("sectd", 0, 50), P("f", 0, 51, C), P("af", 0, 52, C),
    P("deff", 0, 53), P("sb", 0, 54, Pa), P("sa", 0, 55, Pa), F("chbrdr", 0, 56),
    F("brdrnone", 0, 57, Pa), F("brdrs", 1, 57, Pa), F("brdrth", 2, 57, Pa), F("brdrsh", 3, 57, Pa),
    F("brdrdb", 4, 57, Pa), F("brdrdot", 5, 57, Pa), F("brdrdash", 6, 57, Pa), F("brdrhair", 7, 57, Pa),
    F("brdrdashsm", 8, 57, Pa), F("brdrdashd", 9, 57, Pa), F("brdrdashdd", 10, 57, Pa), F("brdrtriple", 11, 57, Pa),
    F("brdrtnthsg", 12, 57, Pa), F("brdrthtnsg", 13, 57, Pa), F("brdrtnthtnsg", 14, 57, Pa),
    F("brdrtnthmg", 15, 57, Pa), F("brdrthtnmg", 16, 57, Pa), F("brdrtnthtnmg", 17, 57, Pa),
    F("brdrtnthlg", 18, 57, Pa), F("brdrthtnlg", 19, 57, Pa), F("brdrtnthtnlg", 20, 57, Pa),
    F("brdrwavy", 21, 57, Pa), F("brdrwavydb", 22, 57, Pa), F("brdrdashdotstr", 23, 57, Pa),
    F("brdremboss", 24, 57, Pa), F("brdrengrave", 25, 57, Pa), F("brdrinset", 26, 57, Pa),
    F("brdroutset", 27, 57, Pa), F("brdrl", 0, 58, Pa), F("brdrt", 1, 58, Pa), F("brdrr", 2, 58, Pa),
    F("brdrb", 3, 58, Pa), P("brdrw", 1, 59, Pa), P("brdrcf", 0, 60, Pa), P("brsp", 0, 61, Pa),
    P("cbpat", 0, 62, Pa), P("cfpat", 0, 63, Pa), P("shading", 0, 64, Pa), P("outlinelevel", -1, 65, Pa),
    P("ansicpg", 0, 66), P("u", 0, 67), P("uc", 1, 68, C), P("page", 0, 69), P("v", 1, 70, C),
    F("keep", 1, 71, Pa), F("keepn", 1, 72, Pa), F("nowidctlpar", 2, 73, Pa), F("widctlpar", 1, 73, Pa),
    P("tx", 0, 74, Pa), F("tqr", 1, 75, Pa), F("tqc", 2, 75, Pa), F("tqdec", 3, 75, Pa), F("tldot", 1, 76, Pa),
    F("tlhyph", 3, 76, Pa), F("tlul", 4, 76, Pa), F("tlth", 4, 76, Pa), F("tleq", 5, 76, Pa),
    F("tlmdot", 2, 76, Pa), P("jclisttab", 0, 77, Pa), P("red", 0, 78), P("green", 0, 79), P("blue", 0, 80),
    F("fnil", 0, 81), F("froman", 1, 81), F("fswiss", 2, 81), F("fmodern", 3, 81), F("fscript", 4, 81),
    F("fdecor", 5, 81), F("ftech", 6, 81), F("fbidi", 7, 81), P("fcharset", 0, 82, C), P("s", 0, 83),
    P("cs", 0, 84), P("ts", 0, 85), P("ds", 0, 86), P("sbasedon", 0, 87), P("slink", 0, 88), P("snext", 0, 89),
    P("additive", 0, 90), P("shidden", 0, 91), P("sqformat", 0, 92), P("picw", 0, 93), P("pich", 0, 94),
    P("picscalex", 100, 95), P("picscaley", 100, 96), P("picwgoal", 0, 97), P("pichgoal", 0, 98),
    P("wbmwidthbytes", 0, 99), P("wbmbitspixel", 1, 100), P("wbmplanes", 1, 101), F("emfblip", 0, 102),
    F("pngblip", 1, 102), F("jpegblip", 2, 102), F("macpict", 3, 102), F("pmmetafile", 4, 102),
    F("dibitmap", 6, 102), F("wbitmap", 7, 102), P("wmetafile", 1, 103), P("picbmp", 1, 104),
    F("objemb", 0, 105), F("objlink", 1, 105), F("objautlink", 2, 105), F("objsub", 3, 105), F("objpub", 4, 105),
    F("objicemb", 5, 105), F("objhtml", 6, 105), F("objocx", 7, 105), P("objw", 0, 106), P("objh", 0, 107),
    P("pnlvl", 1, 108), F("pnlvlblt", 11, 108), F("pnlvlbody", 10, 108), P("pnhang", 1, 109), F("pndec", 1, 110),
    F("pnucltr", 3, 110), F("pnucrm", 5, 110), F("pnlcltr", 2, 110), F("pnlcrm", 4, 110), P("pnb", 1, 111),
    P("pni", 1, 112), P("pnuldash", 1, 113), P("pnuldashd", 1, 113), P("pnuldashdd", 1, 113),
    P("pnulhair", 1, 113), P("pnulth", 1, 113), P("pnulwave", 1, 113), P("pnul", 1, 113), P("pnuld", 1, 113),
    P("pnuldb", 1, 113), P("pnulw", 1, 113), F("pnulnone", 0, 113), P("pnstrike", 1, 114), P("pncf", 0, 115),
    P("pnf", 0, 116), P("pnfs", 0, 117), P("pnindent", 0, 118), P("pnsp", 0, 119), F("pnqc", 2, 120),
    F("pnql", 0, 120), F("pnqr", 1, 120), P("pnstart", 1, 121), P("pnseclvl", 1, 122), P("listid", 0, 123),
    P("listsimple", 1, 125), P("levelstartat", 1, 127), P("levelnfc", 0, 128), P("leveljc", 0, 129),
    P("levelold", 1, 130), P("levelindent", 0, 131), P("levelspace", 0, 132), P("levelfollow", 0, 133),
    P("levellegal", 1, 134), P("levelnorestart", 1, 135), P("listoverridecount", 0, 136), P("ls", 1, 137, Pa),
    P("listoverridestartat", 1, 138), P("ilvl", 1, 139, Pa), P("ftnalt", 0, 140), P("chftn", 0, 141),
    F("ftnrstcont", 0, 142), F("ftnrestart", 0, 142), F("ftnrstpg", 1, 142), F("row", 0, 143), F("nestrow", 1, 143),
    F("cell", 0, 144), F("nestcell", 1, 144), P("intbl", 0, 145), P("itap", 1, 146), F("lastrow", 0, 147),
    P("trowd", 0, 148), F("trql", 0, 149), F("trqr", 1, 149), F("trqc", 2, 149), P("trgaph", 0, 150),
    P("trleft", 0, 151), P("trrh", 0, 152), P("trhdr", 1, 153), P("trpaddl", 0, 154), P("trpaddr", 0, 155),
    P("trpaddt", 0, 156), P("trpaddb", 0, 157), P("trpaddfl", 0, 158), P("trpaddfr", 0, 159),
    P("trpaddft", 0, 160), P("trpaddfb", 0, 161), P("trspdl", 0, 162), P("trspdr", 0, 163), P("trspdt", 0, 164),
    P("trspdb", 0, 165), P("trspdfl", 0, 166), P("trspdfr", 0, 167), P("trspdft", 0, 168), P("trspdfb", 0, 169),
    P("trwWidth", 0, 170), P("trftsWidth", 0, 171), P("trkeep", 0, 172), F("clvmrg", 2, 173), F("clvmgf", 1, 173),
    F("clmrg", 2, 174), F("clmgf", 1, 174), F("cltxtbrl", 1, 175), F("cltxbtlr", 2, 175), P("clwWidth", 0, 176),
    P("clftsWidth", 0, 177), P("clcbpat", 0, 178), P("clcbpatraw", 0, 178), P("clcfpat", 0, 179),
    P("clshdng", 0, 180), F("clvertalt", 0, 181), F("clvertalc", 2, 181), F("clvertalb", 1, 181),
    P("cellx", 0, 182), F("trbrdrl", 0, 183, Pa), F("trbrdrt", 1, 183, Pa), F("trbrdrr", 2, 183, Pa),
    F("trbrdrb", 3, 183, Pa), F("trbrdrh", 0, 184, Pa), F("trbrdrv", 0, 184, Pa), F("clbrdrl", 0, 185, Pa),
    F("clbrdrt", 1, 185, Pa), F("clbrdrr", 2, 185, Pa), F("clbrdrb", 3, 185, Pa), P("absnoovrlp", 0, 186, Pa),
    P("duvozarecbw", 0, 188), P("duvozarecbh", 0, 189), P("duvozaretbw", 0, 190), P("duvozarecbwtw", 0, 191),
    P("duvozarecbhtw", 0, 192), P("duvozaretbwtw", 0, 193), P("cpg", 0, 194, C),
};
constexpr int kCount = sizeof(table) / sizeof(table[0]);
std::once_flag sorted;

bool Less(const TRVRTFsymbol& a, const TRVRTFsymbol& b) { return std::strcmp(a.Keyword, b.Keyword) < 0; }

void SortOnce() {
  std::call_once(sorted, [] { std::stable_sort(table, table + kCount, Less); });
}

}  // namespace

const TRVRTFsymbol* FindKeyword(std::string_view keyword) {
  SortOnce();
  const TRVRTFsymbol* end = table + kCount;
  const TRVRTFsymbol* it = std::lower_bound(static_cast<const TRVRTFsymbol*>(table), end, keyword, [](const TRVRTFsymbol& s, std::string_view k) {
    return std::string_view(s.Keyword) < k;
  });
  return it != end && keyword == it->Keyword ? it : nullptr;
}

const TRVRTFsymbol* KeywordTable(int& count) {
  SortOnce();
  count = kCount;
  return table;
}

}  // namespace richtext
