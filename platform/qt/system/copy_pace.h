#pragma once

#include <cstddef>

namespace kestrovane::qt {

// Called by the copier after each chunk of a copy. The program users run goes straight on; test
// builds can slow copies down (see copy_pace_test_build.cpp), so that the end-to-end tests can
// act while a copy of several seconds runs without writing gigabytes.
void PaceCopy(std::size_t bytesCopied);

}  // namespace kestrovane::qt
