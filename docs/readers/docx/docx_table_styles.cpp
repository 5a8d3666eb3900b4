#include "docs/readers/docx/docx_table_styles.h"

#include <string_view>
#include <utility>

#include "docs/readers/xml/xml_parser.h"

namespace readers {

using namespace framework;
using xml::TXmlNode;

std::unique_ptr<TgtConditionalTableStyle> ParseConditionalStyle(const TXmlNode* AStylePr,
                                                                TgtDOCXHelperFunctions& AHelper,
                                                                TgtDocumentMediator& AMediator) {
  auto style = std::make_unique<TgtConditionalTableStyle>();
  style->ParagraphProperties = AHelper.GetParagraphProperties(FindChild(AStylePr, u"w:pPr"), AMediator);
  style->RunProperties = AHelper.GetRunProperties(FindChild(AStylePr, u"w:rPr"), AMediator);
  style->TableProperties = AHelper.GetTableProperties(FindChild(AStylePr, u"w:tblPr"));
  style->TableRowProperties = AHelper.GetRowProperties(FindChild(AStylePr, u"w:trPr"));
  style->TableCellProperties = AHelper.GetCellProperties(FindChild(AStylePr, u"w:tcPr"));
  return style;
}

std::unique_ptr<TgtTableStyle> ParseTableStyle(const TXmlNode* AStyle, TgtDOCXHelperFunctions& AHelper,
                                               TgtDocumentMediator& AMediator) {
  std::u16string id = GetAttribute(AStyle, u"w:styleId");
  if (id.empty()) id = u"Normal";
  auto style = std::make_unique<TgtTableStyle>(id);
  if (!GetAttribute(AStyle, u"w:default").empty()) style->SetDefaultStyle(true);
  style->SetBasedOn(GetAttribute(FindChild(AStyle, u"w:basedOn"), u"w:val"));
  style->SetStyleName(GetAttribute(FindChild(AStyle, u"w:name"), u"w:val"));
  style->SetNext(GetAttribute(FindChild(AStyle, u"w:next"), u"w:val"));
  style->SetLink(GetAttribute(FindChild(AStyle, u"w:link"), u"w:val"));
  style->SetParagraphProperties(AHelper.GetParagraphProperties(FindChild(AStyle, u"w:pPr"), AMediator));
  style->SetRunProperties(AHelper.GetRunProperties(FindChild(AStyle, u"w:rPr"), AMediator));
  style->SetTableProperties(AHelper.GetTableProperties(FindChild(AStyle, u"w:tblPr")));
  style->SetTableCellProperties(AHelper.GetCellProperties(FindChild(AStyle, u"w:tcPr")));

  static const std::pair<std::u16string_view, TgtTableRegions> kRegions[] = {
      {u"band1Vert", trBandedColumns}, {u"band2Vert", trEvenColumnBanding}, {u"band1Horz", trBandedRows},
      {u"band2Horz", trEvenRowBanding}, {u"firstRow", trFirstRow},           {u"lastRow", trLastRow},
      {u"firstCol", trFirstColumn},     {u"lastCol", trLastColumn},           {u"nwCell", trTopLeft},
      {u"neCell", trTopRight},          {u"swCell", trBottomLeft},            {u"seCell", trBottomRight},
      {u"wholeTable", trWholeTable}};
  // Producers write the element with its namespace prefix like every
  // other WordprocessingML element.
  TgtNodeList regions;
  TgtDOCXHelperFunctions::GetDescendants(AStyle, {u"w:tblStylePr"}, regions);
  for (const TXmlNode* node : regions) {
    if (!node->HasAttribute(u"w:type")) continue;
    const std::u16string type = GetAttribute(node, u"w:type");
    for (const auto& [name, region] : kRegions) {
      if (type != name) continue;
      style->ConditionalStyles().insert_or_assign(
          region, std::shared_ptr<TgtConditionalTableStyle>(ParseConditionalStyle(node, AHelper, AMediator)));
      break;
    }
  }
  return style;
}

}  // namespace readers
