#pragma once
// The PDF writer's XML documents (XMP metadata) are the platform's small
// XML document model; its names are kept here as the writer knows them.
#include "platform/xml/simple_xml.h"

namespace pdfwriter {

using xml::TXmlNodeType;
using xml::ntElement;
using xml::ntText;
using xml::ntCData;
using xml::ntProcessingInstr;
using xml::ntComment;
using xml::ntDocument;
using xml::ntDocType;
using xml::ntXmlDecl;
using xml::TXmlNodeTypes;
using xml::TXmlAttributeType;
using xml::atValue;
using xml::atSingle;
using xml::TXmlOption;
using xml::doNodeAutoIndent;
using xml::doCompact;
using xml::doParseProcessingInstr;
using xml::doPreserveWhiteSpace;
using xml::doCaseInsensitive;
using xml::doWriteBOM;
using xml::TXmlOptions;
using xml::TExtractTextOption;
using xml::etoDeleteStopChar;
using xml::etoStopString;
using xml::TExtractTextOptions;
using xml::TXmlAttribute;
using xml::TXmlAttributeList;
using xml::TXmlNode;
using xml::TXmlNodeList;
using xml::TXmlSimpleDocument;

}  // namespace pdfwriter
