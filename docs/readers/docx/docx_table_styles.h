#pragma once
// Table styles of a DOCX styles part: the style's own table and cell
// formatting and the formatting of its conditional regions (header row,
// banding, first and last column, corners, the whole table).
#include <memory>

#include "docs/framework/word_mediator.h"
#include "docs/framework/word_style.h"
#include "docs/readers/docx/docx_helper.h"
#include "platform/xml/simple_xml.h"

namespace readers {

// A w:style of type "table". The conditional formatting sits in
// w:tblStylePr elements below the style, one per region named by its
// w:type; unknown regions are skipped and a later element of a region
// replaces an earlier one.
std::unique_ptr<framework::TgtTableStyle> ParseTableStyle(const xml::TXmlNode* AStyle,
                                                          TgtDOCXHelperFunctions& AHelper,
                                                          framework::TgtDocumentMediator& AMediator);
// The formatting of one region (w:tblStylePr).
std::unique_ptr<framework::TgtConditionalTableStyle> ParseConditionalStyle(const xml::TXmlNode* AStylePr,
                                                                           TgtDOCXHelperFunctions& AHelper,
                                                                           framework::TgtDocumentMediator& AMediator);

}  // namespace readers
