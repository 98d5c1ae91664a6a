#pragma once
// A static text.
#include <string>

#include "forms/Control.h"

namespace forms {

enum class TTextLayout { tlTop, tlCenter };

struct TLabelArgs {
  std::string Caption{};
  TBounds Bounds{};
  TTextLayout Layout = TTextLayout::tlTop;  // tlCenter centres one line vertically
};

class TLabel : public TControl {
public:
  TLabel(TForm& Form, std::string Name, HWND Parent, const TLabelArgs& Args);
};

}  // namespace forms
