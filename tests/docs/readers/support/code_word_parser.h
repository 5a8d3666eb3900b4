#pragma once
// A Word parser whose document is built in code: sections and paragraphs
// of text, tabs and breaks, resolved through the style property updater as
// a reader resolves them. It lets the layout and the Word document class
// be tested without a file format.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "docs/framework/word_content.h"
#include "docs/framework/word_mediator.h"
#include "docs/framework/word_sections.h"
#include "docs/readers/word_parser.h"

namespace codeword {

using namespace framework;

struct Piece {
  enum Kind { Text, Tab, Line, Page } kind = Text;
  std::u16string text;
};
inline Piece T(std::u16string text) { return {Piece::Text, std::move(text)}; }
inline Piece Tab() { return {Piece::Tab, {}}; }
inline Piece LineBreak() { return {Piece::Line, {}}; }
inline Piece PageBreak() { return {Piece::Page, {}}; }

class MainParser : public readers::TgtMainDocumentParser {
 public:
  std::vector<TgtDocItem*> Body;
  std::optional<std::vector<TgtSection*>> SectionList{std::in_place};

  std::vector<TgtDocItem*> GetEnumerator() override { return Body; }
  std::vector<TgtDocItem*> Paragraphs() override {
    std::vector<TgtDocItem*> out;
    for (TgtDocItem* item : Body)
      if (dynamic_cast<TgtParagraph*>(item)) out.push_back(item);
    return out;
  }
  std::optional<std::vector<TgtSection*>> Sections() override { return SectionList; }
};

class Parser : public readers::TgtWordParser {
 public:
  explicit Parser(TgtDocumentMediator& AMediator) : readers::TgtWordParser(AMediator) {}

  readers::TgtStyleParser* GetStylesParser() override { return nullptr; }
  readers::TgtMainDocumentParser* GetDocumentParser() override { return &Main; }
  readers::TgtNumberParser* GetNumberParser() override { return nullptr; }
  readers::TgtThemeParser* GetThemeParser() override { return nullptr; }
  readers::TgtSettingsParser* GetSettingsParser() override { return nullptr; }

  // An A4 page (794 x 1123 pixels) with 1-inch margins unless changed.
  TgtSection* Section(TgtSectionType AType = stNextPage, int32_t AWidth = 794, int32_t AHeight = 1123,
                      int32_t AMargin = 96) {
    auto section = std::make_unique<TgtSection>();
    section->SetPageWidth(AWidth);
    section->SetPageHeight(AHeight);
    section->PageMargin()->Left = section->PageMargin()->Right = AMargin;
    section->PageMargin()->Top = section->PageMargin()->Bottom = AMargin;
    section->SetSectionType(AType);
    TgtSection* raw = Main.KeepAs(std::move(section));
    Main.SectionList->push_back(raw);
    return raw;
  }

  // One run of Arial at the size given (points), with the direct paragraph
  // properties the callback sets; resolved at once.
  TgtParagraph* Paragraph(const std::vector<Piece>& APieces,
                          const std::function<void(TgtParagraphProperties&)>& AProps = {}, int32_t ASize = 12) {
    if (Main.SectionList && Main.SectionList->empty()) Section();
    auto paragraph = std::make_unique<TgtParagraph>();
    auto run = std::make_unique<TgtRun>();
    run->RunProperties()->SetFontName(u"Arial");
    run->RunProperties()->SetFontSize(ASize);
    for (const Piece& piece : APieces) {
      switch (piece.kind) {
        case Piece::Text:
          run->Add(std::make_unique<TgtTextitem>(piece.text, nullptr));
          break;
        case Piece::Tab:
          run->Add(std::make_unique<TgtBreak>(btTab));
          break;
        case Piece::Line:
          run->Add(std::make_unique<TgtBreak>(btLine));
          break;
        case Piece::Page:
          run->Add(std::make_unique<TgtBreak>(btPage));
          break;
      }
    }
    paragraph->AddTextRun(std::move(run));
    if (AProps) AProps(*paragraph->ParagraphProperties());
    TgtParagraph* raw = Main.KeepAs(std::move(paragraph));
    ParsedDocumentElements().WordStyles().StylePropertyUpdater().ApplyStyleHierarchy(
        raw, ParsedDocumentElements(), nullptr, nullptr, nullptr);
    Main.Body.push_back(raw);
    return raw;
  }

  MainParser Main;
};

}  // namespace codeword
