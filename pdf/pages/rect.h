#pragma once
// The rectangle in which every box, annotation rectangle and bounding box is
// held: the four elements of a PDF rectangle array as Left, Top, Right and
// Bottom (elements 0 to 3, whatever the geometry), optionally kept in step
// with the array it was read from.
#include <memory>

#include "pdf/core/containers.h"

namespace pdf {

class TgtPDRect : public TgtObject {
 public:
  // Empty: all edges -1, no array, not valid.
  TgtPDRect() = default;
  // Reads elements 0 to 3 (an integer or a real; anything else, or a missing
  // element, leaves that edge 0) and keeps the array, which stays its
  // owner's. Not valid: only the setters make a rectangle valid.
  explicit TgtPDRect(TgtPDArray* ArrayObject);
  // Through the setters: valid, no array.
  TgtPDRect(double ALeft, double ATop, double ARight, double ABottom);

  // A page's boxes are made one by one as they are read: from the objects'
  // pool.
  static void* operator new(std::size_t size) { return TgtPDBaseObject::operator new(size); }
  static void operator delete(void* p, std::size_t size) noexcept { TgtPDBaseObject::operator delete(p, size); }

  double Left() const { return FLeft; }
  double Top() const { return FTop; }
  double Right() const { return FRight; }
  double Bottom() const { return FBottom; }
  // Each stores the edge, makes the rectangle valid and writes the value
  // into the backing array's element when there is one: a real takes it as
  // it is, an integer takes the nearest integer (halves to even).
  void SetLeft(double Value);
  void SetTop(double Value);
  void SetRight(double Value);
  void SetBottom(double Value);
  // Left, Top, Right, Bottom, in that order.
  void SetValues(double ALeft, double ATop, double ARight, double ABottom);
  // Copies the source's edges through the setters; nullptr is ignored.
  void Assign(const TgtObject* Source);
  // A free rectangle with the same edges.
  std::unique_ptr<TgtPDRect> Clone() const;
  TgtPDArray* GetArray() const { return FBaseObject; }
  bool IsValid() const { return FIsValid; }

 private:
  void WriteElement(int32_t Index, double Value);

  TgtPDArray* FBaseObject = nullptr;
  double FLeft = -1, FTop = -1, FRight = -1, FBottom = -1;
  bool FIsValid = false;
};

}  // namespace pdf
