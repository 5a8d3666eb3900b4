#pragma once
// The document model of the HTML renderer: sections, the cells that hold
// them, blocks, text sections and the section list at the root, with their
// layout (DrawLogic / DoLogic) and their painting band by band (Draw1 / Draw).
// Coordinates are pixels of the layout canvas, Y from the document's top.
#include <memory>
#include <string>
#include <vector>

#include "html/attributes.h"
#include "html/styles.h"
#include "html/types.h"
#include "html/utils.h"
#include "html/values.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/exceptions.h"

namespace gdi {
class Canvas;
}

namespace html {

class TSectionList;
class TBlock;
class TCellBasic;
class TImageObj;
class TFormControlObj;

// The link under a point, handed to the caller of a hit test.
struct TUrlTarget {
  std::u16string URL, Target, Attr;
  int ID = 0, TabIndex = 0, Start = -1, Last = -1;
};

// What a hit test found: a link, an image form control, a title.
using guResultType = uint8_t;
constexpr guResultType guUrl = 1, guControl = 2, guTitle = 4;

// A layout error of one section: the section is reported and dropped.
class EProcessError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// What the section list asks of the viewer that owns it.
class TSectionListOwner {
 public:
  virtual ~TSectionListOwner() = default;
  virtual void htProgress(int percent) = 0;
  virtual void ReportLayoutError(const std::u16string& message) = 0;
  virtual void BackgroundChanged() = 0;
  // A line for the conversion's notes.
  virtual void Note(const std::u16string& line) { (void)line; }
};

class TSectionBase : public TIDObject {
 public:
  explicit TSectionBase(TSectionList* master) : ParentSectionList(master) {}
  // Copy for another section list.
  TSectionBase(TSectionList* master, const TSectionBase& t);
  ~TSectionBase() override = default;
  TSectionBase(const TSectionBase&) = delete;
  TSectionBase& operator=(const TSectionBase&) = delete;

  virtual std::unique_ptr<TSectionBase> CreateCopy(TSectionList* master) const = 0;
  virtual int DrawLogic(gdi::Canvas& canvas, int x, int y, int xRef, int yRef, int aWidth, int aHeight, int blHt,
                        IndentManager& iMgr, int& maxWidth, int& curs);
  virtual int Draw1(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager& iMgr, int x, int xRef, int yRef);
  virtual void MinMaxWidth(gdi::Canvas& canvas, int& min, int& max);
  int YPosition() const override { return ContentTop; }

  // Queries of a laid-out section. The base answers negatively: the empty
  // set, false, -1; it copies nothing and lists itself.
  virtual void CopyToClipboard() {}
  virtual guResultType GetURL(gdi::Canvas& canvas, int x, int y, std::unique_ptr<TUrlTarget>& urlTarg,
                              TFormControlObj*& formControl, std::u16string& aTitle);
  virtual bool PtInObject(int x, int y, TImageObj*& obj, int& ix, int& iy);
  virtual int FindCursor(gdi::Canvas& canvas, int x, int y, int& xr, int& yr, int& caretHt, bool& inText);
  virtual int FindString(int from, const std::u16string& toFind, bool matchCase);
  virtual int FindStringR(int from, const std::u16string& toFind, bool matchCase);
  virtual int FindSourcePos(int docPos);
  virtual int FindDocPos(int sourcePos, bool prev);
  virtual bool CursorToXY(gdi::Canvas& canvas, int cursor, int& x, int& y);
  virtual bool GetChAtPos(int pos, char16_t& ch, TIDObject*& obj);
  virtual void AddSectionsToList();

  TBlock* MyBlock = nullptr;
  TSectionList* ParentSectionList;
  int SectionHeight = 0, DrawHeight = 0, StartCurs = 0, Len = 0, ZIndex = 0;
  int ContentTop = 999999999, ContentBot = 0, ContentLeft = 0, DrawTop = 0, DrawBot = 0, YDraw = 0;
};

// A list of sections that owns them.
class TCellBasic {
 public:
  explicit TCellBasic(TSectionList* master) : MasterList(master) {}
  TCellBasic(TSectionList* master, const TCellBasic& t2);
  virtual ~TCellBasic();
  TCellBasic(const TCellBasic&) = delete;
  TCellBasic& operator=(const TCellBasic&) = delete;

  // Finishes a text section still being filled; drops an empty one.
  void Add(std::unique_ptr<TSectionBase> item, int tagIndex);
  bool CheckLastBottomMargin();
  virtual int DoLogic(gdi::Canvas& canvas, int y, int width, int aHeight, int blHt, int& scrollWidth, int& curs);
  virtual void MinMaxWidth(gdi::Canvas& canvas, int& min, int& max);
  virtual int Draw(gdi::Canvas& canvas, const gdi::Rect& aRect, int clipWidth, int x, int y, int xRef, int yRef);
  int Count() const { return static_cast<int>(Items.size()); }

  // Queries over the items: each asks them in turn and takes the first
  // answer. The hit tests ask only the items whose painted band holds Y.
  virtual guResultType GetURL(gdi::Canvas& canvas, int x, int y, std::unique_ptr<TUrlTarget>& urlTarg,
                              TFormControlObj*& formControl, std::u16string& aTitle);
  bool PtInObject(int x, int y, TImageObj*& obj, int& ix, int& iy);
  int FindCursor(gdi::Canvas& canvas, int x, int y, int& xr, int& yr, int& caretHt, bool& inText);
  int FindString(int from, const std::u16string& toFind, bool matchCase);
  int FindStringR(int from, const std::u16string& toFind, bool matchCase);
  int FindSourcePos(int docPos);
  int FindDocPos(int sourcePos, bool prev);
  bool CursorToXY(gdi::Canvas& canvas, int cursor, int& x, int& y);
  bool GetChAtPos(int pos, char16_t& ch, TIDObject*& obj);
  // The items that overlap the document's selection copy their text.
  void CopyToClipboard();
  void AddSectionsToList();

  std::vector<std::unique_ptr<TSectionBase>> Items;
  TSectionList* MasterList;
  int YValue = 0;
  IndentManager* IMgr = nullptr;
  int StartCurs = 0, Len = 0;
  bool BkGnd = false;
  Color BkColor = clNone;
  int tcContentBot = 0, tcDrawTop = 0, tcDrawBot = 0;
  std::u16string OwnersTag;
  TBlock* Owner = nullptr;
};

// A cell with an indent manager of its own; the root derives from it.
class TCell : public TCellBasic {
 public:
  explicit TCell(TSectionList* master);
  TCell(TSectionList* master, const TCell& t);
  ~TCell() override;
  int DoLogic(gdi::Canvas& canvas, int y, int width, int aHeight, int blHt, int& scrollWidth, int& curs) override;
  int Draw(gdi::Canvas& canvas, const gdi::Rect& aRect, int clipWidth, int x, int y, int xRef, int yRef) override;
  int DrawYY = 0;

 private:
  std::unique_ptr<IndentManager> own_;
};

// The content cell of a block.
class TBlockCell : public TCellBasic {
 public:
  using TCellBasic::TCellBasic;
  int DoLogicX(gdi::Canvas& canvas, int x, int y, int xRef, int yRef, int width, int aHeight, int blHt,
               int& scrollWidth, int& curs);
  int CellHeight = 0;
};

// One run of text in one font.
class TFontObj {
 public:
  TFontObj(std::shared_ptr<const TMyFont> f, int position);
  TFontObj(const TFontObj& t);
  void FontChanged();
  void ReplaceFont(std::shared_ptr<const TMyFont> f);

  std::u16string Title;
  int Pos;
  // Fonts never change once made, so runs and their copies share them.
  std::shared_ptr<const TMyFont> TheFont;
  int FontHeight = 0, tmHeight = 0, tmMaxCharWidth = 0, Overhang = 0, Descent = 0;
  AlignmentType SScript = ANone;
};

class TFontList {
 public:
  TFontList() = default;
  TFontList(const TFontList& t);
  TFontObj* GetFontObjAt(int posn, int& index) const;
  const TMyFont* GetFontAt(int posn, int& oHang) const;
  int GetFontCountAt(int posn, int leng) const;
  void Decrement(int n);
  std::vector<std::unique_ptr<TFontObj>> Items;
};

// What copies of a section share: the text, its break classes and font runs
// are written only while the section fills and only read after, so the
// section-list copies made for measuring and paging use the original's data
// instead of holding the document's text a second time. Edit() first makes
// the value the section's own when it is shared.
template <class T>
class TShared {
 public:
  TShared() : p_(std::make_shared<T>()) {}
  const T& operator*() const { return *p_; }
  const T* operator->() const { return p_.get(); }
  T& Edit() {
    if (p_.use_count() > 1) p_ = std::make_shared<T>(*p_);
    return *p_;
  }

 private:
  std::shared_ptr<T> p_;
};

struct LineRec {
  int Start = 0;  // index of the line's first character in the section's text
  int SpaceBefore = 0, SpaceAfter = 0, LineHt = 0, LineImgHt = 0, Ln = 0, Descent = 0, LineIndent = 0;
  int DrawXX = 0, DrawWidth = 0, DrawY = 0, Spaces = 0, Extra = 0;
  bool Shy = false;
};

// A section's characters, the break class of each position (y, n, a or s),
// its font runs, and where its characters came from in the source: the
// source index of each while filling (XP), then the start of each stretch
// of consecutive indexes (SIndexList).
struct TSectionText {
  std::u16string BuffS;
  std::string Brk;
  TFontList Fonts;
  std::vector<int32_t> XP;
  struct IndexObj {
    int Pos, Index;
  };
  std::vector<IndexObj> SIndexList;
};

// Placeholder characters of the text buffer.
constexpr char16_t FmCtl = 2, ImgPan = 4, BrkCh = 8;

// A run of inline content broken into lines.
class TSection : public TSectionBase {
 public:
  TSection(TSectionList* master, TProperties& prop, TCellBasic* cell, bool firstItem);
  TSection(TSectionList* master, const TSection& t);
  std::unique_ptr<TSectionBase> CreateCopy(TSectionList* master) const override;

  void AddTokenObj(const TokenObj& t, bool noBreak);
  void ChangeFont(TProperties& prop);
  // A break is allowed after the last character so far, without a hyphen.
  void AddOpBrk() {
    if (!Text->Brk.empty()) Text.Edit().Brk.back() = 'a';
  }
  virtual void ProcessText(int tagIndex);
  void Finish();
  bool Filling() const { return filling_; }
  virtual bool IsPreformatted() const { return false; }

  int FindCountThatFits1(gdi::Canvas& canvas, int start, int max, int x, int y, IndentManager& iMgr, int& imgHt);
  int FindTextWidth(gdi::Canvas& canvas, int start, int n, bool removeSpaces);
  void MinMaxWidth(gdi::Canvas& canvas, int& min, int& max) override;
  int DrawLogic(gdi::Canvas& canvas, int x, int y, int xRef, int yRef, int aWidth, int aHeight, int blHt,
                IndentManager& iMgr, int& maxWidth, int& curs) override;
  int Draw1(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager& iMgr, int x, int xRef, int yRef) override;

  int SectionNumber = 0, ThisCycle = 0;
  TShared<TSectionText> Text;
  std::vector<LineRec> Lines;
  JustifyType Justify = Left;
  ClearAttrType ClearAttr = clrNone;
  int LineHeight = -1, DrawWidth = 0;
  std::u16string AnchorName;
  int StoredMin = 0, StoredMax = 0;
  int FirstLineIndent = 0, FLPercent = 0;
  bool BreakWord = false;

 protected:
  void DeleteChar(int i);
  // Lays the lines out from the start pointer on.
  int LayoutLines(gdi::Canvas& canvas, int x, int y, int aWidth, IndentManager& iMgr, int& maxWidth, bool oneLine);
  void FinishLine(gdi::Canvas& canvas, int start, int n, int x, int& y, IndentManager& iMgr, bool first, bool last,
                  int imgHt, int& lowest);
  void DrawTheText(gdi::Canvas& canvas, const LineRec& line, IndentManager& iMgr, int x, int y);
  bool filling_ = true;
  // The first line break at or after nextBrkFrom_ (-1: none).
  int nextBrkFrom_ = 0x7FFFFFFF, nextBrkAt_ = -1;
};

// Pre-formatted text: lines end only at line ends.
class TPreFormated : public TSection {
 public:
  using TSection::TSection;
  TPreFormated(TSectionList* master, const TPreFormated& t) : TSection(master, t) {}
  std::unique_ptr<TSectionBase> CreateCopy(TSectionList* master) const override;
  bool IsPreformatted() const override { return true; }
  void ProcessText(int tagIndex) override;
  void MinMaxWidth(gdi::Canvas& canvas, int& min, int& max) override;
  int DrawLogic(gdi::Canvas& canvas, int x, int y, int xRef, int yRef, int aWidth, int aHeight, int blHt,
                IndentManager& iMgr, int& maxWidth, int& curs) override;
};

// A CSS box around a cell of sections.
class TBlock : public TSectionBase {
 public:
  // Without `collapse` the top margin is left for the caller to collapse.
  TBlock(TSectionList* master, TProperties& prop, TCellBasic* anOwnerCell, bool collapse = true);
  TBlock(TSectionList* master, const TBlock& t2);
  ~TBlock() override;
  std::unique_ptr<TSectionBase> CreateCopy(TSectionList* master) const override;
  // Registers the block under the ID in its document; it is taken out again
  // when the block goes.
  void RegisterId(const std::u16string& id);

  void CollapseMargins();
  void MinMaxWidth(gdi::Canvas& canvas, int& min, int& max) override;
  virtual int FindWidth(gdi::Canvas& canvas, int aWidth, int aHeight, int autoCount);
  int DrawLogic(gdi::Canvas& canvas, int x, int y, int xRef, int yRef, int aWidth, int aHeight, int blHt,
                IndentManager& iMgr, int& maxWidth, int& curs) override;
  void DrawSort();
  int Draw1(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager& iMgr, int x, int xRef, int yRef) override;
  void DrawBlock(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager& iMgr, int x, int y, int xRef, int yRef);
  void DrawTheList(gdi::Canvas& canvas, const gdi::Rect& aRect, int clipWidth, int x, int xRef, int yRef);
  virtual void PaintBoxBorder(gdi::Canvas& canvas, const gdi::Rect& oRect, const gdi::Rect& iRect);
  virtual bool IsBody() const { return false; }

  // A block with display:none answers every query negatively. The hit
  // tests that pick one object ask the topmost painted item first.
  void CopyToClipboard() override;
  guResultType GetURL(gdi::Canvas& canvas, int x, int y, std::unique_ptr<TUrlTarget>& urlTarg,
                      TFormControlObj*& formControl, std::u16string& aTitle) override;
  bool PtInObject(int x, int y, TImageObj*& obj, int& ix, int& iy) override;
  int FindCursor(gdi::Canvas& canvas, int x, int y, int& xr, int& yr, int& caretHt, bool& inText) override;
  int FindString(int from, const std::u16string& toFind, bool matchCase) override;
  int FindStringR(int from, const std::u16string& toFind, bool matchCase) override;
  int FindSourcePos(int docPos) override;
  int FindDocPos(int sourcePos, bool prev) override;
  bool CursorToXY(gdi::Canvas& canvas, int cursor, int& x, int& y) override;
  bool GetChAtPos(int pos, char16_t& ch, TIDObject*& obj) override;
  void AddSectionsToList() override;
  // A text outline of the block tree, for diagnostics: per block its tag and
  // class with its top and bottom margins, per text section its first ten
  // characters, "----" for any other section.
  std::u16string FormTree(const std::u16string& indent) const;

  TMarginArray MargArray{};
  std::unique_ptr<TBlockCell> MyCell;
  int EmSize = 0, ExSize = 0;
  Color FGColor = 0;
  BorderStyleType BorderStyle = bssNone;
  AlignmentType FloatLR = ANone;
  ClearAttrType ClearAttr = clrNone;
  PositionType Positioning = posStatic;
  VisibilityType Visibility = viVisible;
  bool BottomAuto = false, BreakBefore = false, BreakAfter = false, KeepIntact = false, DisplayNone = false;
  bool HideOverflow = false;
  JustifyType Justify = Left;
  TVMarginArray MargArrayO;
  TCellBasic* OwnerCell = nullptr;
  std::u16string TagClass;
  int NewWidth = 0, ClearAddon = 0, Indent = 0, TopP = 0, LeftP = 0, ClientContentBot = 0;
  std::vector<TSectionBase*> DrawList;
  gdi::Rect MyRect{};
  std::u16string BlockTitle;
  IndentManager* RefIMgr = nullptr;

 protected:
  // After a layout: whether the paint order is the flow order, every section
  // below the one before it.
  void CheckFlowOrder();
  std::unique_ptr<IndentManager> ownIMgr_;
  bool flowOrdered_ = false;
  std::u16string registeredId_;
};

// A horizontal rule.
class THorzLine : public TSectionBase {
 public:
  // Reads the rule's attributes and writes its width, height and colour into
  // the properties.
  THorzLine(TSectionList* master, TProperties& prop, int width, bool widthPercent, int size, bool hasColor,
            Color color, const std::u16string& align, bool noShade);
  THorzLine(TSectionList* master, const THorzLine& t);
  std::unique_ptr<TSectionBase> CreateCopy(TSectionList* master) const override;
  int DrawLogic(gdi::Canvas& canvas, int x, int y, int xRef, int yRef, int aWidth, int aHeight, int blHt,
                IndentManager& iMgr, int& maxWidth, int& curs) override;
  int Draw1(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager& iMgr, int x, int xRef, int yRef) override;
  // A rule copies as a line break.
  void CopyToClipboard() override;

  int VSize = 2;
  Color RuleColor = clNone;  // clNone: the 3-D look
  JustifyType Align = Centered;
  bool NoShade = false;
  int Width = 0, Indent = 0;
};

// The block around a horizontal rule.
class THRBlock : public TBlock {
 public:
  using TBlock::TBlock;
  THRBlock(TSectionList* master, const THRBlock& t2) : TBlock(master, t2), Align(t2.Align) {}
  std::unique_ptr<TSectionBase> CreateCopy(TSectionList* master) const override;
  int FindWidth(gdi::Canvas& canvas, int aWidth, int aHeight, int autoCount) override;

  JustifyType Align = Left;
  THorzLine* MyHRule = nullptr;  // none in copies
};

enum ListTypeType : uint8_t { ltNone, ltOrdered, ltUnordered, ltDefinition, ltAlone };

// A list item: paints its bullet or number left of its first line.
class TBlockLI : public TBlock {
 public:
  // listKind: the enclosing list's tag ("ol", "ul", "dir", "menu", "dl"), or
  // empty for an item outside any list.
  TBlockLI(TSectionList* master, TProperties& prop, TCellBasic* anOwnerCell, const std::u16string& listKind,
           bool plain, char16_t indexType, int listNumb, int listLevel);
  TBlockLI(TSectionList* master, const TBlockLI& t2);
  std::unique_ptr<TSectionBase> CreateCopy(TSectionList* master) const override;
  int DrawLogic(gdi::Canvas& canvas, int x, int y, int xRef, int yRef, int aWidth, int aHeight, int blHt,
                IndentManager& iMgr, int& maxWidth, int& curs) override;
  int Draw1(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager& iMgr, int x, int xRef, int yRef) override;
  // The text painted for a numbered item: at most 7 characters, the point
  // dropped when there is no room.
  static std::u16string NumberText(ListBulletType type, int number);

  ListTypeType ListType = ltNone;
  int ListNumb = 0;
  ListBulletType ListStyleType = lbBlank;
  std::shared_ptr<const TMyFont> ListFont;
  int FirstLineHt = 0;
};

// An empty section that ends a printed page.
class TPage : public TSectionBase {
 public:
  using TSectionBase::TSectionBase;
  TPage(TSectionList* master, const TPage& t) : TSectionBase(master, t) {}
  std::unique_ptr<TSectionBase> CreateCopy(TSectionList* master) const override;
  int Draw1(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager& iMgr, int x, int xRef, int yRef) override;
};

// The BODY element's block: spans the whole layout width.
class TBodyBlock : public TBlock {
 public:
  TBodyBlock(TSectionList* master, TProperties& prop, TCellBasic* anOwnerCell);
  TBodyBlock(TSectionList* master, const TBodyBlock& t2) : TBlock(master, t2) {}
  std::unique_ptr<TSectionBase> CreateCopy(TSectionList* master) const override;
  int DrawLogic(gdi::Canvas& canvas, int x, int y, int xRef, int yRef, int aWidth, int aHeight, int blHt,
                IndentManager& iMgr, int& maxWidth, int& curs) override;
  int Draw1(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager& iMgr, int x, int xRef, int yRef) override;
  bool IsBody() const override { return true; }
};

// --- tables

enum TRowType : uint8_t { THead, TBody, TFoot };

// The part of a table crossing page ends that is drawn next: the head rows
// at a page's top, the body below them, the foot rows below the cut body.
enum class TablePartType : uint8_t { Normal, DoHead, DoBody1, DoBody2, DoBody3, DoFoot };

// What a table that repeats its head and foot rows tells the page loop:
// which part to draw next, from which document Y (PartStart) and how high,
// and the room the body leaves for the foot at the page's bottom.
struct TTablePartRec {
  TablePartType TablePart = TablePartType::Normal;
  int PartStart = 0, PartHeight = 0, FootHeight = 0;
  // Head and foot leave no room for a body row on a page: the table is
  // drawn plainly and cut at page ends.
  bool Plain = false;
};

// The content cell of a table cell: it knows the box it was last drawn in,
// the element's title and the cell's own link.
class TCellObjCell : public TCell {
 public:
  explicit TCellObjCell(TSectionList* master) : TCell(master) {}
  TCellObjCell(TSectionList* master, const TCellObjCell& t)
      : TCell(master, t), MyRect(t.MyRect), Title(t.Title), Url(t.Url), Target(t.Target) {}
  guResultType GetURL(gdi::Canvas& canvas, int x, int y, std::unique_ptr<TUrlTarget>& urlTarg,
                      TFormControlObj*& formControl, std::u16string& aTitle) override;
  gdi::Rect MyRect{};
  std::u16string Title, Url, Target;
};

// One grid position of a table row: a cell, or a filler (ColSpan 0) that a
// spanning cell covers.
class TCellObj {
 public:
  TCellObj(TSectionList* master, AlignmentType aVAlign, const TAttributeList* attr, TProperties* prop);
  TCellObj(TSectionList* master, const TCellObj& t);
  static std::unique_ptr<TCellObj> Filler(TSectionList* master, int rowSpan);
  void ApplyTableDefaults(int cellPadding, bool border);
  void LayoutContent(gdi::Canvas& canvas, int y, int cellSpacing, int& curs);
  void DrawCellBox(gdi::Canvas& canvas, const gdi::Rect& aRect, int x, int y, int cellSpacing, bool border,
                   Color light, Color dark);

  int ColSpan = 1, RowSpan = 1, Wd = 0, Ht = 0, VSize = 0, SpecHt = 0, SpecHtPercent = 0, YIndent = 0;
  AlignmentType VAlign = AMiddle;
  int WidthAttr = 0;
  bool AsPercent = false;
  int EmSize = 0, ExSize = 0;
  int PadTop = 0, PadRight = 0, PadBottom = 0, PadLeft = 0;
  int BrdTop = 0, BrdRight = 0, BrdBottom = 0, BrdLeft = 0;
  int HzSpace = 0, VrSpace = 0;
  BorderStyleType BorderStyle = bssNone;
  std::unique_ptr<TCellObjCell> Cell;
  // The box values resolved once when the cell is made (the unresolved
  // ones are not kept: a table of many cells would hold them all twice).
  TMarginArray MargArray{};
  bool BreakBefore = false, BreakAfter = false, KeepIntact = false;
};

// A table row: its cells (fillers included) and what it was measured at.
class TCellList {
 public:
  TCellList(const TAttributeList* attr, TProperties* prop);
  TCellList(TSectionList* master, const TCellList& t);
  void Add(std::unique_ptr<TCellObj> cellObj);
  // The row's colour to each cell without its own.
  void InitializeRow();
  // The content height of the cells that span `span` rows (cells spanning
  // more set `more`), their desired height and whether one has a
  // specified height.
  int DrawLogic1(gdi::Canvas& canvas, const std::vector<int>& widths, int span, int cellSpacing,
                 int availableHeight, int rowCount, int& desired, bool& heightGiven, bool& more);
  void DrawLogic2(gdi::Canvas& canvas, int y, int cellSpacing, int& curs);
  int Draw(gdi::Canvas& canvas, TSectionList& list, const gdi::Rect& aRect, const std::vector<int>& widths, int x,
           int y, int yOffset, int cellSpacing, bool border, Color light, Color dark);

  std::vector<std::unique_ptr<TCellObj>> Items;
  int RowHeight = 0, SpecRowHeight = 0, SpecRowHeightPercent = 0, RowSpanHeight = 0;
  bool BkGnd = false;
  Color BkColor = clNone;
  bool BreakBefore = false, BreakAfter = false, KeepIntact = false;
  TRowType RowType = TBody;
};

// COL and COLGROUP information for one column.
struct TColObj {
  int colWidth = 0;  // pixels, or per mille with colAsPercent
  bool colAsPercent = false;
  std::u16string colAlign;
  AlignmentType colVAlign = ANone;
};

// One HTML table: completes the grid, chooses the column widths, measures
// the rows and places every cell's content.
class ThtmlTable : public TSectionBase {
 public:
  ThtmlTable(TSectionList* master, const TAttributeList& attr, TProperties& prop);
  ThtmlTable(TSectionList* master, const ThtmlTable& t);
  std::unique_ptr<TSectionBase> CreateCopy(TSectionList* master) const override;

  void DoColumns(int width, bool asPercent, AlignmentType vAlign, const std::u16string& align);
  void AddDummyCells();
  void GetMinMaxAbs(gdi::Canvas& canvas, int& totalMinWidth, int& totalMaxWidth);
  void GetWidths(gdi::Canvas& canvas, int& totalMinWidth, int& totalMaxWidth, int theWidth);
  void GetWidthsAbs(gdi::Canvas& canvas, int theWidth);
  void TableSpecifiedAndWillFit(int theWidth);
  void TableNotSpecifiedAndWillFit(int totalMinWidth, int totalMaxWidth, int theWidth);
  void ComputeRowHeights(gdi::Canvas& canvas, int aHeight);
  void MinMaxWidth(gdi::Canvas& canvas, int& min, int& max) override;
  int DrawLogic(gdi::Canvas& canvas, int x, int y, int xRef, int yRef, int aWidth, int aHeight, int blHt,
                IndentManager& iMgr, int& maxWidth, int& curs) override;
  int Draw1(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager& iMgr, int x, int xRef, int yRef) override;
  void DrawAllRows(gdi::Canvas& canvas, const gdi::Rect& aRect, int y, int x);
  // The outermost table with head or foot rows on a printed page: the part
  // its record names, handed to the page loop while the table goes on.
  void DrawPagedPart(gdi::Canvas& canvas, const gdi::Rect& aRect, int y, int x);
  // The height of the first body row with the head and the foot.
  int HeadFootAndFirstRow() const;

  void CopyToClipboard() override;
  guResultType GetURL(gdi::Canvas& canvas, int x, int y, std::unique_ptr<TUrlTarget>& urlTarg,
                      TFormControlObj*& formControl, std::u16string& aTitle) override;
  bool PtInObject(int x, int y, TImageObj*& obj, int& ix, int& iy) override;
  int FindCursor(gdi::Canvas& canvas, int x, int y, int& xr, int& yr, int& caretHt, bool& inText) override;
  int FindString(int from, const std::u16string& toFind, bool matchCase) override;
  int FindStringR(int from, const std::u16string& toFind, bool matchCase) override;
  int FindSourcePos(int docPos) override;
  int FindDocPos(int sourcePos, bool prev) override;
  bool CursorToXY(gdi::Canvas& canvas, int cursor, int& x, int& y) override;
  bool GetChAtPos(int pos, char16_t& ch, TIDObject*& obj) override;

  // The HTML limits: a larger span is cut to these before the grid is made.
  static constexpr int kMaxColSpan = 1000, kMaxRowSpan = 65534;

  int HeaderHeight = 0, HeaderRowCount = 0, FootHeight = 0, FootStartRow = -1, FootOffset = 0, BodyBreak = 0;
  bool HeadOrFoot = false;
  // Each copy starts with nothing pending.
  TTablePartRec TablePartRec;
  std::vector<std::unique_ptr<TCellList>> Rows;
  bool ListsProcessed = false;
  int Indent = 0, Border = 0;
  bool Float = false;
  int NumCols = 0, TableWidth = 0, tblWidthAttr = 0;
  bool UseAbsolute = false;
  int TableHeight = 0, CellPadding = 1, CellSpacing = 2, HSpace = 0, VSpace = 0;
  Color BorderColorLight = clBtnHighlight, BorderColorDark = clBtnShadow;
  bool EndList = false;
  int DrawX = 0, DrawY = 0;
  bool BkGnd = false;
  Color BkColor = clNone;
  std::unique_ptr<std::vector<TColObj>> ColInfo;
  std::vector<int> Widths, MaxWidths, MinWidths, Percents, Heights;

 private:
  // Each cell with the canvas X of its column, row by row, until `visit`
  // returns true.
  template <class Visit>
  bool ForCellsAt(Visit visit);
  // Rows [first, last) drawn from document Y `y` down.
  void DrawRows(gdi::Canvas& canvas, const gdi::Rect& aRect, int y, size_t first, size_t last);
  // The widths of the owning block's top and bottom border.
  void BlockBorders(int& topB, int& bottomB) const;
  // Whether a page holds the head, the foot and every body row that must
  // move whole to the next page.
  bool RoomForBody(int pageH, int topB, int bottomB) const;
  // Each row's top from the table's top, and the lowest bottom of it and
  // the rows above it (spans included), from the last layout.
  std::vector<long long> rowTop_, rowReach_;
  // The width range, kept for one layout cycle and one width attribute.
  int minMaxCycle_ = -1, minMaxFor_ = 0, minCached_ = 0, maxCached_ = 0;
};

// The block around a table: the table's attributes as box values, its
// width and its 3-D frame.
class TTableBlock : public TBlock {
 public:
  TTableBlock(TSectionList* master, TProperties& prop, TCellBasic* anOwnerCell, ThtmlTable* aTable,
              const TAttributeList& tableAttr, int tableLevel);
  TTableBlock(TSectionList* master, const TTableBlock& t2);
  std::unique_ptr<TSectionBase> CreateCopy(TSectionList* master) const override;
  void MinMaxWidth(gdi::Canvas& canvas, int& min, int& max) override;
  int FindWidth(gdi::Canvas& canvas, int aWidth, int aHeight, int autoCount) override;
  int FindWidth1(gdi::Canvas& canvas, int aWidth, int extMarg);
  int DrawLogic(gdi::Canvas& canvas, int x, int y, int xRef, int yRef, int aWidth, int aHeight, int blHt,
                IndentManager& iMgr, int& maxWidth, int& curs) override;
  int Draw1(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager& iMgr, int x, int xRef, int yRef) override;
  void PaintBoxBorder(gdi::Canvas& canvas, const gdi::Rect& oRect, const gdi::Rect& iRect) override;
  void AddSectionsToList() override;

  ThtmlTable* Table = nullptr;
  int WidthAttr = 0;
  bool AsPercent = false;
  Color BkColor = clNone;
  bool BkGnd = false;
  int HSpace = 0, VSpace = 0;
  bool HasCaption = false, TableBorder = false;
  int TableIndent = 0;
};

// The block that holds a table block and its caption.
class TTableAndCaptionBlock : public TBlock {
 public:
  TTableAndCaptionBlock(TSectionList* master, TProperties& prop, TCellBasic* anOwnerCell,
                        const TAttributeList& attr, TTableBlock* aTableBlock);
  TTableAndCaptionBlock(TSectionList* master, const TTableAndCaptionBlock& t2);
  std::unique_ptr<TSectionBase> CreateCopy(TSectionList* master) const override;
  void SetCaptionBlock(TBlock* caption);
  void MinMaxWidth(gdi::Canvas& canvas, int& min, int& max) override;
  int FindWidth(gdi::Canvas& canvas, int aWidth, int aHeight, int autoCount) override;
  int FindDocPos(int sourcePos, bool prev) override;

  bool TopCaption = true;
  TTableBlock* TableBlock = nullptr;
  TBlock* CaptionBlock = nullptr;
  std::u16string TableID;
};

// The root of one laid-out document.
class TSectionList : public TCell {
 public:
  explicit TSectionList(TSectionListOwner* owner);
  // The copy for measuring and paging; shares nothing it must outlive but
  // the owner.
  explicit TSectionList(const TSectionList& t);
  ~TSectionList() override;

  void Clear();
  void SetFonts(const std::u16string& name, const std::u16string& preName, int aSize, Color aColor, Color aHotSpot,
                Color aVisitedColor, Color aActiveColor, Color aBackground, bool lnksActive, bool linkUnderLine,
                uint8_t aCharSet, int marginHeight, int marginWidth);
  void SetBackground(Color aBackground);
  int DoLogic(gdi::Canvas& canvas, int y, int width, int aHeight, int blHt, int& scrollWidth, int& curs) override;
  int Draw(gdi::Canvas& canvas, const gdi::Rect& aRect, int clipWidth, int x, int y, int xRef, int yRef) override;
  void SetYOffset(int y);
  void ReportLayoutError(const std::u16string& message);
  void Note(const std::u16string& line);
  void Progress(int percent);

  // The selected text: its length, or the text written into a buffer of
  // bufSize characters (the count returned includes the terminating zero).
  int GetSelLength();
  int GetSelTextBuf(std::u16string& buffer, int bufSize);
  // The cell's answer, or the document's length when none.
  int FindDocPos(int sourcePos, bool prev);
  // A cursor at or past the end stands 15 pixels right of the last character.
  bool CursorToXY(gdi::Canvas& canvas, int cursor, int& x, int& y);

  bool ShowImages = true, Printing = false;
  int YOff = 0;
  bool YOffChange = false, NoPartialLine = false;
  int SelB = 0, SelE = 0;
  std::u16string PreFontName;
  Color LinkVisitedColor = 0, LinkActiveColor = 0, HotSpotColor = 0;
  bool PrintTableBackground = false, PrintBackground = false, PrintMonoBlack = false;
  TSectionListOwner* TheOwner;
  Color BackGround = 0;
  int PageBottom = 0;
  bool PageShortened = false;
  bool LinksActive = false, ShowDummyCaret = false;
  std::unique_ptr<TStyleList> Styles;
  int* FirstLineHtPtr = nullptr;
  int SectionCount = 0, CycleNumber = 0, ProgressStart = 0;
  bool IsCopy = false, NoOutput = false;
  bool FirstPageItem = false, StopTab = false;
  // Ids and anchor names of the document.
  TIDNameList IDNameList{this};
  int TableNestLevel = 0;
  bool InLogic2 = false;
  ThtmlTable* PrintingTable = nullptr;
  // The record of the table whose parts the page loop draws; the loop
  // clears it before the first page.
  TTablePartRec* TablePartRec = nullptr;
  // The height of a printed page (0: that of the rectangle drawn into).
  int PageHeight = 0;
  // Set while a table's head or foot is drawn again on a later page: only
  // the table and the blocks around it draw, not what stands beside it.
  bool TablePartOnly = false;
  bool OutsideTablePart() const { return TablePartOnly && TableNestLevel == 0; }
  int LinkPage = 0;
  double ScaleX = 1.0, ScaleY = 1.0;
  bool SkipDraw = false;
  // The sink of the selection operations while they run.
  SelTextCount* CB = nullptr;
  // Every section in document order, listed after the first layout of a
  // document (not of its copies).
  std::vector<TSectionBase*> PositionList;
};

}  // namespace html
