#pragma once
// WordprocessingML elements to the Word model: paragraph and run
// properties, tab stops and fonts; paragraphs, runs, text, breaks,
// alternate content and the containers whose runs are flattened into their
// paragraph; and the tree searches the parsers use.
//
// Tables with their rows, cells, borders, shading and margins; table,
// row and cell properties. Fields (simple ones and those spread over runs)
// become field items with their result runs.
//
// Drawings (DrawingML pictures and text boxes, VML pictures) are read in
// docx_drawings.cpp.
//
// The walks never recurse over the XML tree; the mapping itself nests only
// as deep as elements hold runs (or cells hold tables) that hold elements,
// and gives up past kMaxContentDepth with EDOCXNestingError.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docs/framework/errors.h"
#include "docs/framework/word_content.h"
#include "docs/framework/word_drawings.h"
#include "docs/framework/word_fields.h"
#include "docs/framework/word_mediator.h"
#include "docs/framework/word_properties.h"
#include "docs/framework/word_tables.h"
#include "platform/xml/simple_xml.h"

namespace readers {

class TgtDocXPackagePart;
class TgtDOCXPackage;

constexpr int kMaxContentDepth = 256;

// "The document nests its content deeper than 256 levels".
class EDOCXNestingError : public framework::ExgtException {
 public:
  EDOCXNestingError();
};

// Twips to pixels at 96 dots per inch, to the nearest with halves to even.
int32_t TwipsToPixels(int64_t ATwips);
// English metric units to pixels at 96 dots per inch, to the nearest.
int32_t EmuToPixels(int64_t AEmu);
// A decimal integer attribute value (ConvertError for anything else).
int32_t AttributeInt(const xml::TXmlNode* ANode, std::u16string_view AName);
// An on/off element: on when present without w:val or with a value other
// than "false", "0", "off" (and "none" where ANoneIsOff).
bool OnOff(const xml::TXmlNode* AElement, bool ANoneIsOff = false);

using TgtNodeList = std::vector<const xml::TXmlNode*>;

class TgtDOCXHelperFunctions {
 public:
  TgtDOCXHelperFunctions();
  ~TgtDOCXHelperFunctions();

  // Null for no element.
  std::unique_ptr<framework::TgtParagraphProperties> GetParagraphProperties(const xml::TXmlNode* APPr,
                                                                            framework::TgtDocumentMediator& AMediator);
  std::unique_ptr<framework::TgtRunProperties> GetRunProperties(const xml::TXmlNode* ARPr,
                                                                framework::TgtDocumentMediator& AMediator);
  std::optional<framework::TgtTab> GetTab(const xml::TXmlNode* ATab);
  // Null for no element. A colour that is not RRGGBB or a length that is
  // not a decimal integer raises rtl::ConvertError.
  std::unique_ptr<framework::TgtBorder> GetBorder(const xml::TXmlNode* ABorder);
  // w:tblPr, and the row exceptions w:tblPrEx.
  std::unique_ptr<framework::TgtTableProperties> GetTableProperties(const xml::TXmlNode* ATblPr);
  std::unique_ptr<framework::TgtTableRowProperties> GetRowProperties(const xml::TXmlNode* ATrPr);
  std::unique_ptr<framework::TgtTableCellProperties> GetCellProperties(const xml::TXmlNode* ATcPr);

  // A row of the table (null for an element other than w:tr), and a cell
  // of the row (null for an element other than w:tc). A failure inside
  // ends the row's or cell's mapping; what was read is kept.
  std::unique_ptr<framework::TgtTableRow> GetTableRow(const xml::TXmlNode* ATr, framework::TgtTable* ATable,
                                                      TgtDocXPackagePart* APart,
                                                      framework::TgtResourceCollection* AResources,
                                                      TgtDOCXPackage* APackage,
                                                      framework::TgtDocumentMediator& AMediator);
  std::unique_ptr<framework::TgtTableCell> GetTableCell(const xml::TXmlNode* ATc, framework::TgtTable* ATable,
                                                        TgtDocXPackagePart* APart,
                                                        framework::TgtResourceCollection* AResources,
                                                        TgtDOCXPackage* APackage,
                                                        framework::TgtDocumentMediator& AMediator,
                                                        framework::TgtTableRow* ARow);

  // The element and every element below it whose name is listed (every
  // element for an empty list), in document order, also inside matches.
  static void GetDescendants(const xml::TXmlNode* AElement, const std::vector<std::u16string_view>& ANames,
                             TgtNodeList& AResult);
  // The same, but not inside an element already taken.
  static void GetNodes(const xml::TXmlNode* AElement, const std::vector<std::u16string_view>& ANames,
                       TgtNodeList& AResult);
  // The direct child elements of that name (empty when none).
  static TgtNodeList GetElements(const xml::TXmlNode* AElement, std::u16string_view AName);

  // The model item for a block or inline element, or null: w:p a
  // paragraph (resolved at once), w:tbl a table, w:r a run,
  // mc:AlternateContent its first choice that maps to something, else its
  // fallback; any other container its runs (flattened), w:fldSimple a
  // field; w:drawing, w:pict and w:object a picture or text box.
  std::unique_ptr<framework::TgtDocItem> GetParsedDocItem(const xml::TXmlNode* AElement,
                                                          framework::TgtDocumentMediator& AMediator,
                                                          framework::TgtTableCell* ACell, framework::TgtTableRow* ARow,
                                                          framework::TgtTable* ATable, TgtDocXPackagePart* APart,
                                                          framework::TgtResourceCollection* AResources,
                                                          TgtDOCXPackage* APackage);

 private:
  struct Context {
    framework::TgtDocumentMediator& mediator;
    framework::TgtTableCell* cell;
    framework::TgtTableRow* row;
    framework::TgtTable* table;
    TgtDocXPackagePart* part;
    framework::TgtResourceCollection* resources;
    TgtDOCXPackage* package;
  };

 public:
  // The picture of a w:drawing (null for another element): floating with
  // its anchor's position, wrap and distances, or inline; its data from the
  // a:blip's relationship in the drawing's part.
  std::unique_ptr<framework::TgtWordImage> GetImageRun(const xml::TXmlNode* ADrawing, const Context& AContext);
  // The picture of a VML v:shape or v:rect with v:imagedata (null
  // otherwise), sized and placed by its style (lengths with units).
  std::unique_ptr<framework::TgtWordImage> GetImageRunFromShapeVML(const xml::TXmlNode* AShape,
                                                                   const Context& AContext);
  // The text box of a VML shape with v:textbox content (null otherwise).
  std::unique_ptr<framework::TgtTextBox> GetTextBoxFromShapeVML(const xml::TXmlNode* AShape, const Context& AContext);
  // The text box of a w:drawing (null for another element), its content
  // mapped like the body's.
  std::unique_ptr<framework::TgtTextBox> GetTextBox(const xml::TXmlNode* ADrawing, const Context& AContext);
  // wp:effectExtent in pixels; zero for no element or another element.
  static gdi::Rect GetEffectExtent(const xml::TXmlNode* AExtent);
  // Six hexadecimal digits RRGGBB (ConvertError otherwise).
  static framework::TgtRGBColor ColorFromHex(const std::u16string& AValue);

 private:
  // The resource name of the picture a relationship of the drawing's part
  // names, read into the collection once; empty when it names nothing.
  std::u16string PictureResource(const std::u16string& ARelId, const Context& AContext);
  // A w:drawing, w:pict or w:object as a picture or text box, or null.
  std::unique_ptr<framework::TgtDocItem> MapDrawing(const xml::TXmlNode* AElement, const Context& AContext);
  // The drawing element of a run (w:drawing, the drawing of its alternate
  // content, w:pict, w:object), or null.
  static const xml::TXmlNode* RunDrawing(const xml::TXmlNode* ARun);
  std::unique_ptr<framework::TgtDocItem> Map(const xml::TXmlNode* AElement, const Context& AContext);
  std::unique_ptr<framework::TgtDocItem> MapParagraph(const xml::TXmlNode* AElement, const Context& AContext);
  std::unique_ptr<framework::TgtDocItem> MapRun(const xml::TXmlNode* AElement, const Context& AContext);
  std::unique_ptr<framework::TgtDocItem> MapAlternateContent(const xml::TXmlNode* AElement, const Context& AContext);
  std::unique_ptr<framework::TgtDocItem> MapTable(const xml::TXmlNode* AElement, const Context& AContext);
  std::unique_ptr<framework::TgtDocItem> Flatten(const xml::TXmlNode* AElement, const Context& AContext);
  std::unique_ptr<framework::TgtDocItem> MapSimpleField(const xml::TXmlNode* AElement, const Context& AContext);
  // Reads the field whose begin mark is AElements[ABegin] into the
  // paragraph; answers the index of the last element it used.
  size_t ScanComplexField(const std::vector<const xml::TXmlNode*>& AElements, size_t ABegin,
                          framework::TgtParagraph& AParagraph, const Context& AContext);
  std::unique_ptr<framework::TgtFieldResult> ResultRuns(const std::vector<const xml::TXmlNode*>& AElements,
                                                        size_t AFrom, size_t ATo, const Context& AContext);
  static void RegisterField(framework::TgtField& AField, const Context& AContext);
  // Fields go in through the paragraph's tag, which notes them.
  static void AddToParagraph(framework::TgtParagraph& AParagraph, std::unique_ptr<framework::TgtDocItem> AItem);
  void GetRunFonts(const xml::TXmlNode* ARFonts, framework::TgtRunProperties& AProps,
                   framework::TgtDocumentMediator& AMediator);
  static void GetCnfStyles(const xml::TXmlNode* ACnfStyle, std::map<framework::TgtTableRegions, bool>& ARegions);
  static std::unique_ptr<framework::TgtMargin> GetMargins(const xml::TXmlNode* AMargins);

  std::map<std::u16string, framework::TgtRGBColor, std::less<>> FHighLightColorMap;
  int FDepth = 0;
};

}  // namespace readers
