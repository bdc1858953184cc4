#pragma once
// Arguments handed to a panel when it is shown: a list of untyped values.
#include <any>
#include <string>
#include <vector>

using PanelArgs = std::vector<std::any>;

// The text form of one argument: texts as they are, numbers and bools written out,
// anything else (or nothing) empty.
std::string PanelArgText(const PanelArgs& args, std::size_t index);
