#pragma once
// A page's width and height, shared by the page views and the document
// components.

namespace pdf {

// Width, then height, in points.
struct TgtPageSize {
  double Width = 0, Height = 0;
};

}  // namespace pdf
