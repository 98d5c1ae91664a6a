#pragma once
// A test form's design: its class, caption, client size and controls; the rest as the toolkit has it.
#include <string>
#include <utility>
#include <vector>

#include "forms/Design.h"

namespace testing_support {

inline forms::TFormDesign TestDesign(std::string ClassName, std::string Caption, int ClientWidth, int ClientHeight,
                                     std::vector<forms::TControlDesign> Controls) {
  forms::TFormDesign d;
  d.ClassName = std::move(ClassName);
  d.Caption = std::move(Caption);
  d.ClientWidth = ClientWidth;
  d.ClientHeight = ClientHeight;
  d.Controls = std::move(Controls);
  return d;
}

}  // namespace testing_support
