// The inherited-attributes holder over one tree node: what it creates and
// keeps, references resolved, and nothing read above its own node.
#include <gtest/gtest.h>

#include "pdf/core/inherited_property.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/rect.h"
#include "pdf/pages/resource.h"
#include "tests/pdf/content/pdf_objects.h"

namespace {

using namespace pdf;

struct Node {
  testobjects::Objects objects;
  TgtPDDocument doc;
  TgtPDDictionary* parent;
  TgtPDDictionary* node;
  std::unique_ptr<TgtPDInheritedProperty> parentHolder, holder;

  explicit Node(const std::string& entries) {
    parent = static_cast<TgtPDDictionary*>(
        objects.Add(1, "<< /Type /Pages /MediaBox [0 0 1 1] /Rotate 180 /T (up) /Resources << >> >>"));
    node = static_cast<TgtPDDictionary*>(objects.Add(2, "<< /Type /Pages /Parent 1 0 R " + entries + " >>"));
    objects.Add(3, "[1 2.5 (x) 4]");
    objects.Add(4, "<< /Font << >> >>");
    objects.Add(5, "270");
    objects.Add(6, "(d3)");
    parentHolder = std::make_unique<TgtPDInheritedProperty>(&doc, parent, nullptr);
    holder = std::make_unique<TgtPDInheritedProperty>(&doc, node, parentHolder.get());
  }
};

TEST(InheritedProperty, NodeWithoutAttributesAnswersNoneAndNeverClimbs) {
  Node n("");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(n.holder->GetMediaBox(), nullptr);
    EXPECT_EQ(n.holder->GetCropBox(), nullptr);
    EXPECT_EQ(n.holder->GetResource(), nullptr);
    EXPECT_EQ(n.holder->GetRotate(), 0);
    EXPECT_EQ(n.holder->GetFormFiledName(), nullptr);
    EXPECT_EQ(n.holder->GetFormFieldType(), nullptr);
  }
  EXPECT_EQ(n.node->GetLength(), 2);
}

TEST(InheritedProperty, ReferencesResolveAndTheRectangleTakesElementsInOrder) {
  Node n("/MediaBox 3 0 R /CropBox [0 0 5 6] /Resources 4 0 R /Rotate 5 0 R");
  TgtPDRect* box = n.holder->GetMediaBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Left(), 1);
  EXPECT_EQ(box->Top(), 2.5);
  EXPECT_EQ(box->Right(), 0);  // a string element leaves the side 0
  EXPECT_EQ(box->Bottom(), 4);
  EXPECT_FALSE(box->IsValid());
  EXPECT_EQ(n.holder->GetMediaBox(), box);
  EXPECT_EQ(n.holder->GetCropBox()->Bottom(), 6);
  TgtPDResource* res = n.holder->GetResource();
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res, n.holder->GetResource());
  EXPECT_EQ(res->BaseObject(), n.objects.doc.GetObject(4));
  // The resource view hangs below the holder's parent, not the holder.
  EXPECT_EQ(res->ParentElement(), n.parentHolder.get());
  EXPECT_NE(res->GetSubDictionary(resFont), nullptr);
  EXPECT_EQ(n.holder->GetRotate(), 270);
}

TEST(InheritedProperty, CachingRules) {
  Node n("/Rotate 90 /T (name) /DV (d1) /FT /Tx /Ff 2");
  EXPECT_EQ(n.holder->GetRotate(), 90);
  n.node->Remove("Rotate");
  EXPECT_EQ(n.holder->GetRotate(), 90);
  n.node->Add("Rotate", std::make_unique<TgtPDReal>(180.0));
  EXPECT_EQ(n.holder->GetRotate(), 90);

  TgtPDBaseObject* name = n.holder->GetFormFiledName();
  ASSERT_TRUE(name && name->IsString());
  EXPECT_EQ(static_cast<TgtPDString*>(name)->GetString(), "name");
  EXPECT_EQ(static_cast<TgtPDString*>(n.holder->GetFormFieldDefaultValue())->GetString(), "d1");

  // /V is looked up until found; /DV, /FT and /Ff on every call, and a
  // missing /DV leaves the last one found.
  EXPECT_EQ(n.holder->GetFormFieldValue(), nullptr);
  n.node->Add("V", std::make_unique<TgtPDString>("v", false));
  TgtPDBaseObject* value = n.holder->GetFormFieldValue();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(n.holder->GetFormFieldValue(), value);
  n.node->SetKeyValue("DV", std::make_unique<TgtPDString>("d2", false));
  n.node->SetKeyValue("FT", std::make_unique<TgtPDName>("Btn"));
  EXPECT_EQ(static_cast<TgtPDString*>(n.holder->GetFormFieldDefaultValue())->GetString(), "d2");
  EXPECT_TRUE(n.holder->GetFormFieldType()->IsName("Btn"));
  n.node->SetKeyValue("DV", std::make_unique<TgtPDIndirectRef>(6, 0));
  TgtPDBaseObject* dv = n.holder->GetFormFieldDefaultValue();
  EXPECT_EQ(dv, n.objects.doc.GetObject(6));
  n.node->Remove("DV");
  n.node->Remove("Ff");
  EXPECT_EQ(n.holder->GetFormFieldDefaultValue(), dv);
  EXPECT_EQ(n.holder->GetFormFieldFlag(), nullptr);
}

// Under AddressSanitizer: the holder frees what it made and nothing it
// borrowed; the node, its parent and the objects stay usable.
TEST(InheritedProperty, DestroyingFreesOnlyWhatItMade) {
  Node n("/MediaBox [0 0 1 1] /CropBox [0 0 1 1] /Resources << /Font << >> >>");
  n.holder->GetMediaBox();
  n.holder->GetCropBox();
  n.holder->GetResource();
  n.parentHolder->GetResource();
  n.holder.reset();
  n.parentHolder.reset();
  EXPECT_NE(n.node->LookUp("Resources"), nullptr);
  EXPECT_TRUE(n.parent->IsDict("Pages"));
  EXPECT_EQ(static_cast<TgtPDArray*>(n.node->LookUp("MediaBox"))->GetLength(), 4);
}

}  // namespace
