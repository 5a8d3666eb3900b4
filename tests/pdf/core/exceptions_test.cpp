#include "pdf/core/exceptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(PdfExceptions, FixedTextsAndOneRoot) {
  using namespace pdf;
  const struct {
    std::function<void()> raise;
    const char16_t* text;
  } cases[] = {
      {[] { throw ExInvalidObject(); }, u"Invalid Object"},
      {[] { throw ExInvalidStream(); }, u"Invalid Stream"},
      {[] { throw ExOutofMemory(); }, u"Out of Memory"},
      {[] { throw ExOutOfMemory(kOutOfMemoryWriterText); }, u"Out of memory"},
      {[] { throw ExInvalidBuffer(); }, u"Invalid Buffer"},
      {[] { throw ExInvalidPassword(); }, u"Invalid password"},
      {[] { throw ExInvalidPassword(u"Signing cancelled!"); }, u"Signing cancelled!"},
      {[] { throw ExBadRootObj(); }, u"Catalog not found"},
      {[] { throw ExBadPage(); }, u"Bad Page object"},
      {[] { throw ExCompressionError(u"stream end"); }, u"Compression error stream end"},
      {[] { throw ExFileCreateError(u"denied"); }, u"File create error: denied"},
      {[] { throw PDModelException::ExFileCreateError(u"denied"); }, u"Error occured when creating the Filedenied"},
      {[] { throw PDModelException::ExPasswordRequired(); }, u"Encrypted PDF: Password required for loading"},
  };
  for (const auto& c : cases) {
    try {
      c.raise();
      ADD_FAILURE();
    } catch (const EPDFProcessor& e) {
      EXPECT_EQ(e.Message(), c.text);
    }
  }
  EXPECT_THROW(throw ExOutOfMemory(), rtl::Exception);
}

}  // namespace
