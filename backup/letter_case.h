#pragma once

#include <string>
#include <string_view>

namespace kestrovane {

// `text` (UTF-8) with its Latin and Cyrillic capitals made small, as a system that ignores case
// in names treats them alike.
std::string Lowered(std::string_view text);

}  // namespace kestrovane
