#pragma once
// The second writer's annotations, actions and custom document information
// are the main writer's; these are their names here. It writes no
// annotation flags, so an annotation's preferences change nothing in it.
#include "pdfwriter/annotations.h"

namespace variant {

using pdfwriter::TgtAnnotActionType;
using pdfwriter::aaGoTo;
using pdfwriter::aaGoToR;
using pdfwriter::aaJavaScript;
using pdfwriter::aaLaunch;
using pdfwriter::aaNamed;
using pdfwriter::aaURI;

using pdfwriter::TgtAnnotAction;
using pdfwriter::TgtAnnotGoToAction;
using pdfwriter::TgtAnnotGoToRAction;
using pdfwriter::TgtAnnotJavaScriptAction;
using pdfwriter::TgtAnnotLaunchAction;
using pdfwriter::TgtAnnotNamedAction;
using pdfwriter::TgtAnnotURIAction;
using pdfwriter::TgtDocEventJSAction;
using pdfwriter::TgtPageEventAction;

using pdfwriter::TgtAnnotBrush;
using pdfwriter::TgtAnnotCaret;
using pdfwriter::TgtAnnotCircle;
using pdfwriter::TgtAnnotFileAttachment;
using pdfwriter::TgtAnnotFreeText;
using pdfwriter::TgtAnnotInk;
using pdfwriter::TgtAnnotLine;
using pdfwriter::TgtAnnotLink;
using pdfwriter::TgtAnnotMarkup;
using pdfwriter::TgtAnnotPoints;
using pdfwriter::TgtAnnotPolygon;
using pdfwriter::TgtAnnotPolyLine;
using pdfwriter::TgtAnnotSquare;
using pdfwriter::TgtAnnotStamp;
using pdfwriter::TgtAnnotText;
using pdfwriter::TgtPDFAnnot;

using pdfwriter::CustomDocInfoNamespace;
using pdfwriter::CustomDocInfoPrefix;
using pdfwriter::TgtCustomDocInfoSchema;
using pdfwriter::TgtPDFCustomDocInfo;
using pdfwriter::schAdobePDF;
using pdfwriter::schBasic;
using pdfwriter::schDublinCore;
using pdfwriter::schJobTicket;
using pdfwriter::schPagedText;
using pdfwriter::schRightsManagement;

}  // namespace variant
