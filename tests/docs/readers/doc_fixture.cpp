#include "tests/docs/readers/doc_fixture.h"

#include <algorithm>
#include <numeric>

#include "platform/rtl/codepage.h"

namespace doctest {

namespace {

constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;

void Put16(std::string& s, size_t at, uint32_t v) {
  if (s.size() < at + 2) s.resize(at + 2, '\0');
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}
void Add16(std::string& s, uint32_t v) { Put16(s, s.size(), v); }
void Add32(std::string& s, uint32_t v) { Put32(s, s.size(), v); }

std::string Utf16(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) Add16(out, c);
  return out;
}

}  // namespace

Cfb MakeCfb(const std::vector<Stream>& streams, uint32_t S) {
  // Sectors: big streams, the mini stream, the mini FAT, the directory,
  // the FAT.
  std::vector<std::string> sectors;
  std::vector<uint32_t> fat;
  auto chain = [&](const std::string& data) -> uint32_t {
    if (data.empty()) return kEnd;
    const uint32_t first = static_cast<uint32_t>(sectors.size());
    for (size_t at = 0; at < data.size(); at += S) {
      std::string s = data.substr(at, S);
      s.resize(S, '\0');
      sectors.push_back(s);
      fat.push_back(static_cast<uint32_t>(sectors.size()));
    }
    fat.back() = kEnd;
    return first;
  };
  std::string mini;
  std::vector<uint32_t> miniFat;
  std::vector<uint32_t> starts;
  for (const Stream& s : streams) {
    if (s.data.size() >= 4096) {
      starts.push_back(chain(s.data));
      continue;
    }
    if (s.data.empty()) {
      starts.push_back(kEnd);
      continue;
    }
    const uint32_t first = static_cast<uint32_t>(miniFat.size());
    for (size_t at = 0; at < s.data.size(); at += 64) {
      std::string part = s.data.substr(at, 64);
      part.resize(64, '\0');
      mini += part;
      miniFat.push_back(static_cast<uint32_t>(miniFat.size() + 1));
    }
    miniFat.back() = kEnd;
    starts.push_back(first);
  }
  const uint32_t miniStart = chain(mini);
  std::string miniFatBytes;
  for (uint32_t v : miniFat) Add32(miniFatBytes, v);
  const uint32_t miniFatStart = chain(miniFatBytes);
  const uint32_t miniFatSectors = static_cast<uint32_t>((miniFatBytes.size() + S - 1) / S);

  std::string dir;
  auto entry = [&](const std::u16string& name, uint8_t type, uint32_t right, uint32_t child, uint32_t start,
                   uint32_t size) {
    std::string e = Utf16(name);
    e.resize(64, '\0');
    Put16(e, 64, name.empty() ? 0 : static_cast<uint32_t>(2 * (name.size() + 1)));
    e.resize(128, '\0');
    e[66] = static_cast<char>(type);
    e[67] = 1;
    Put32(e, 68, kFree);
    Put32(e, 72, right);
    Put32(e, 76, child);
    Put32(e, 116, start);
    Put32(e, 120, size);
    dir += e;
  };
  entry(u"Root Entry", 5, kFree, streams.empty() ? kFree : 1, miniStart, static_cast<uint32_t>(mini.size()));
  for (size_t i = 0; i < streams.size(); ++i)
    entry(streams[i].name, 2, i + 1 < streams.size() ? static_cast<uint32_t>(i + 2) : kFree, kFree, starts[i],
          static_cast<uint32_t>(streams[i].data.size()));
  while (dir.size() % S) entry(u"", 0, kFree, kFree, 0, 0);
  Cfb out;
  out.sectorSize = S;
  out.directorySector = chain(dir);

  // The FAT covers itself too.
  uint32_t fatSectors = 1;
  while ((sectors.size() + fatSectors) * 4 > fatSectors * S) ++fatSectors;
  out.firstFatSector = static_cast<uint32_t>(sectors.size());
  for (uint32_t i = 0; i < fatSectors; ++i) fat.push_back(kFatSect);
  fat.resize(fatSectors * (S / 4), kFree);
  std::string fatBytes;
  for (uint32_t v : fat) Add32(fatBytes, v);
  for (uint32_t i = 0; i < fatSectors; ++i) sectors.push_back(fatBytes.substr(i * S, S));

  std::string header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  header.resize(512, '\0');
  Put16(header, 0x18, 0x3E);
  Put16(header, 0x1A, S == 4096 ? 4 : 3);
  Put16(header, 0x1C, 0xFFFE);
  Put16(header, 0x1E, S == 4096 ? 12 : 9);
  Put16(header, 0x20, 6);
  Put32(header, 0x2C, fatSectors);
  Put32(header, 0x30, out.directorySector);
  Put32(header, 0x38, 4096);
  Put32(header, 0x3C, miniFatSectors ? miniFatStart : kEnd);
  Put32(header, 0x40, miniFatSectors);
  Put32(header, 0x44, kEnd);
  for (uint32_t i = 0; i < 109; ++i) Put32(header, 0x4C + 4 * i, i < fatSectors ? out.firstFatSector + i : kFree);
  header.resize(S, '\0');
  out.bytes = header;
  for (const std::string& s : sectors) out.bytes += s;
  return out;
}

std::string CharacterStyle(const std::u16string& name, const std::string& chpx, uint16_t base) {
  std::string out;
  for (uint32_t v : {0u, (uint32_t{base} << 4) | 2u, 0u, 0u, 0u}) Add16(out, v);
  Add16(out, static_cast<uint32_t>(name.size()));
  out += Utf16(name);
  Add16(out, 0);
  Add16(out, static_cast<uint32_t>(chpx.size()));
  out += chpx;
  if (chpx.size() % 2) out.push_back('\0');
  return out;
}

std::vector<Stream> DocStreams(const Doc& doc) {
  std::string word(1024, '\0');
  // The text, piece by piece in storage order, around a reserved page.
  std::vector<uint32_t> fcs(doc.pieces.size());
  std::vector<int> order = doc.storeOrder;
  if (order.empty()) {
    order.resize(doc.pieces.size());
    std::iota(order.begin(), order.end(), 0);
  }
  auto append = [&](const std::string& bytes) {
    for (char c : bytes) {
      if (doc.papxPage && word.size() == doc.papxPage * 512) word.resize(word.size() + 512, '\0');
      word.push_back(c);
    }
  };
  std::vector<Piece> pieces = doc.pieces;
  if (!doc.rawEightBit.empty()) pieces = {Piece{std::u16string(doc.rawEightBit.size(), u'x'), true}};
  if (!doc.rawEightBit.empty()) order = {0};
  fcs.resize(pieces.size());
  for (int i : order) {
    fcs[i] = static_cast<uint32_t>(word.size());
    if (!doc.rawEightBit.empty())
      append(doc.rawEightBit);
    else
      append(pieces[i].eightBit ? rtl::WideToMultiByte(1252, pieces[i].text) : Utf16(pieces[i].text));
  }
  const uint32_t fcMin = 1024, fcMac = static_cast<uint32_t>(word.size());
  uint32_t ccp = 0;
  for (const Piece& p : pieces) ccp += static_cast<uint32_t>(p.text.size());

  auto fkp = [&](bool paragraphs, const std::string& grpprl) {
    std::string page(512, '\0');
    Put32(page, 0, fcMin);
    Put32(page, 4, fcMac);
    page[8] = '\x80';  // the run's properties at 256
    std::string props;
    if (paragraphs) {
      std::string body("\0\0", 2);
      body += grpprl;
      if (body.size() % 2) {
        props.push_back(static_cast<char>((body.size() + 1) / 2));
      } else {
        props.push_back('\0');
        props.push_back(static_cast<char>(body.size() / 2));
      }
      props += body;
    } else {
      if (grpprl.empty()) page[8] = 0;
      props.push_back(static_cast<char>(grpprl.size()));
      props += grpprl;
    }
    page.replace(256, props.size(), props);
    page[511] = 1;
    return page;
  };
  // Paragraph runs of their own: FCs, then 13-byte entries, the property
  // lists from the page's end down.
  auto paraFkp = [&]() {
    std::string page(512, '\0');
    const size_t n = doc.paraRuns.size();
    const uint32_t width = pieces.front().eightBit ? 1 : 2;
    Put32(page, 0, fcMin);
    for (size_t i = 0; i < n; ++i)
      Put32(page, 4 * (i + 1), i + 1 == n ? fcMac : fcs[0] + width * doc.paraRuns[i].first);
    size_t top = 511;
    for (size_t i = 0; i < n; ++i) {
      std::string body("\0\0", 2);
      body += doc.paraRuns[i].second;
      std::string props;
      if (body.size() % 2) {
        props.push_back(static_cast<char>((body.size() + 1) / 2));
      } else {
        props.push_back('\0');
        props.push_back(static_cast<char>(body.size() / 2));
      }
      props += body;
      top = (top - props.size()) & ~size_t{1};
      page.replace(top, props.size(), props);
      page[4 * (n + 1) + 13 * i] = static_cast<char>(top / 2);
    }
    page[511] = static_cast<char>(n);
    return page;
  };
  while (word.size() % 512) word.push_back('\0');
  uint32_t papxPn = doc.papxPage;
  if (doc.papxPage) {
    word.replace(doc.papxPage * 512, 512, fkp(true, doc.papx));
  } else {
    papxPn = static_cast<uint32_t>(word.size() / 512);
    word += doc.paraRuns.empty() ? fkp(true, doc.papx) : paraFkp();
  }
  const uint32_t chpxPn = static_cast<uint32_t>(word.size() / 512);
  word += fkp(false, doc.chpx);
  const uint32_t fcSepx = static_cast<uint32_t>(word.size());
  Add16(word, static_cast<uint32_t>(doc.sepx.size()));
  word += doc.sepx;

  std::string table;
  // Style sheet: one root paragraph style, "Normal".
  const uint32_t fcStshf = 0;
  Add16(table, 18);
  for (uint32_t v : {uint32_t{doc.cstd}, 10u, 1u, 0u, 0u, 0u, 0u, 0u, 0u}) Add16(table, v);
  std::string std10;
  for (uint32_t v : {0u, (uint32_t{doc.normalBase} << 4) | 1u, 2u, 0u, 0u}) Add16(std10, v);
  Add16(std10, 6);
  std10 += Utf16(u"Normal");
  Add16(std10, 0);
  Add16(std10, 2);
  Add16(std10, 0);
  Add16(std10, static_cast<uint32_t>(doc.styleChpx.size()));
  std10 += doc.styleChpx;
  if (doc.styleChpx.size() % 2) std10.push_back('\0');
  Add16(table, static_cast<uint32_t>(std10.size()));
  table += std10;
  for (const std::string& more : doc.moreStyles) {
    Add16(table, static_cast<uint32_t>(more.size()));
    table += more;
  }
  const uint32_t lcbStshf = static_cast<uint32_t>(table.size());
  // Font table: Arial.
  const uint32_t fcFfn = static_cast<uint32_t>(table.size());
  Add16(table, 1);
  Add16(table, 0);
  std::string ffn(39, '\0');
  ffn += Utf16(u"Arial");
  Add16(ffn, 0);
  table.push_back(static_cast<char>(ffn.size()));
  table += ffn;
  const uint32_t lcbFfn = static_cast<uint32_t>(table.size()) - fcFfn;
  // Piece table.
  const uint32_t fcClx = static_cast<uint32_t>(table.size());
  table.push_back('\x02');
  Add32(table, static_cast<uint32_t>(4 * (pieces.size() + 1) + 8 * pieces.size()));
  uint32_t cp = 0;
  for (const Piece& p : pieces) {
    Add32(table, cp);
    cp += static_cast<uint32_t>(p.text.size());
  }
  Add32(table, cp);
  for (size_t i = 0; i < pieces.size(); ++i) {
    Add16(table, 0);
    Add32(table, pieces[i].eightBit ? (fcs[i] * 2) | 0x40000000 : fcs[i]);
    Add16(table, 0);
  }
  const uint32_t lcbClx = static_cast<uint32_t>(table.size()) - fcClx;
  auto bte = [&](uint32_t pn) {
    const uint32_t at = static_cast<uint32_t>(table.size());
    Add32(table, fcMin);
    Add32(table, fcMac);
    Add32(table, pn);
    return at;
  };
  const uint32_t fcPapx = bte(doc.papxPn ? doc.papxPn : papxPn), fcChpx = bte(chpxPn);
  const uint32_t fcSed = static_cast<uint32_t>(table.size());
  const std::vector<uint32_t> ends = doc.sectionEnds.empty() ? std::vector<uint32_t>{ccp} : doc.sectionEnds;
  Add32(table, 0);
  for (uint32_t end : ends) Add32(table, end);
  for (size_t i = 0; i < ends.size(); ++i) {
    Add16(table, 0);
    Add32(table, fcSepx);
    Add16(table, 0);
    Add32(table, 0xFFFFFFFF);
  }
  const uint32_t lcbSed = static_cast<uint32_t>(table.size()) - fcSed;
  const uint32_t fcDop = static_cast<uint32_t>(table.size());
  Add16(table, 0);
  const uint32_t fcHdd = static_cast<uint32_t>(table.size());
  for (uint32_t cp : doc.plcfHdd) Add32(table, cp);
  const uint32_t fcLst = static_cast<uint32_t>(table.size());
  table += doc.plfLst;
  const uint32_t fcLfo = static_cast<uint32_t>(table.size());
  table += doc.plfLfo;
  const uint32_t fcSpa = static_cast<uint32_t>(table.size());
  table += doc.plcSpaMom;
  const uint32_t fcTxbx = static_cast<uint32_t>(table.size());
  table += doc.plcftxbxTxt;
  const uint32_t fcDgg = static_cast<uint32_t>(table.size());
  table += doc.dggInfo;

  // The FIB: 14 16-bit values, 22 32-bit values, 93 offset pairs.
  Put16(word, 0, doc.ident);
  Put16(word, 2, doc.nFib);
  Put16(word, 0x0A, doc.flags);
  Put32(word, 0x18, fcMin);
  Put32(word, 0x1C, fcMac);
  Put16(word, 0x20, 14);
  Put16(word, 0x3E, 22);
  const uint32_t stories = doc.ccpHdd + doc.ccpTxbx;
  Put32(word, kCcpText, stories ? ccp - stories - 1 : ccp);
  Put32(word, kCcpText + 8, doc.ccpHdd);
  Put32(word, kCcpText + 24, doc.ccpTxbx);
  Put16(word, 0x98, 93);
  auto pair = [&](int index, uint32_t fc, uint32_t lcb) {
    Put32(word, 0x9A + 8 * index, fc);
    Put32(word, 0x9A + 8 * index + 4, lcb);
  };
  pair(1, fcStshf, lcbStshf);
  pair(6, fcSed, lcbSed);
  pair(12, fcChpx, 12);
  pair(13, fcPapx, 12);
  pair(15, fcFfn, lcbFfn);
  pair(31, fcDop, 2);
  pair(33, fcClx, lcbClx);
  if (!doc.plcfHdd.empty()) pair(11, fcHdd, static_cast<uint32_t>(4 * doc.plcfHdd.size()));
  // The list definitions' size leaves their levels out.
  if (!doc.plfLst.empty()) {
    const uint32_t count = static_cast<uint8_t>(doc.plfLst[0]) | static_cast<uint8_t>(doc.plfLst[1]) << 8;
    pair(73, fcLst, 2 + 28 * count);
  }
  if (!doc.plfLfo.empty()) pair(74, fcLfo, static_cast<uint32_t>(doc.plfLfo.size()));
  if (!doc.plcSpaMom.empty()) pair(40, fcSpa, static_cast<uint32_t>(doc.plcSpaMom.size()));
  if (!doc.dggInfo.empty()) pair(50, fcDgg, static_cast<uint32_t>(doc.dggInfo.size()));
  if (!doc.plcftxbxTxt.empty()) pair(56, fcTxbx, static_cast<uint32_t>(doc.plcftxbxTxt.size()));
  for (const auto& [at, value] : doc.fibPatches) Put32(word, at, value);
  std::vector<Stream> out{{u"WordDocument", word}, {(doc.flags & 0x0200) ? u"1Table" : u"0Table", table}};
  if (!doc.data.empty()) out.push_back({u"Data", doc.data});
  return out;
}

std::string MakeDoc(const Doc& doc) { return MakeCfb(DocStreams(doc)).bytes; }

std::string Lstf(int32_t lsid, bool simple) {
  std::string out;
  Add32(out, static_cast<uint32_t>(lsid));
  Add32(out, 0);
  for (int i = 0; i < 9; ++i) Add16(out, 0x0FFF);
  out.push_back(simple ? '\x01' : '\0');
  out.push_back('\0');
  return out;
}

std::string Lvl(int32_t start, uint8_t nfc, const std::vector<uint8_t>& positions, const std::u16string& text) {
  std::string out;
  Add32(out, static_cast<uint32_t>(start));
  out.push_back(static_cast<char>(nfc));
  out.push_back('\0');
  for (size_t i = 0; i < 9; ++i) out.push_back(static_cast<char>(i < positions.size() ? positions[i] : 0));
  out.push_back('\0');                  // a tab follows
  out += std::string(8, '\0');          // indent kept, reserved
  out += std::string(4, '\0');          // no property lists, no restart limit
  Add16(out, static_cast<uint32_t>(text.size()));
  out += Utf16(text);
  return out;
}

std::string Lfo(int32_t lsid) {
  std::string out;
  Add32(out, static_cast<uint32_t>(lsid));
  out += std::string(12, '\0');
  return out;
}

}  // namespace doctest
