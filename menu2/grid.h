#pragma once
// A position in a grid menu: a line and an index within it.
namespace menu2 {

template <class Line, class Index>
struct GridT {
  Line line{};
  Index index{};
  bool operator==(const GridT&) const = default;
};

}  // namespace menu2
