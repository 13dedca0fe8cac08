#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrovane {

// A hash of bytes read in pieces (64-bit FNV-1a): it tells two reads of the same part of a file
// apart when a write between them changed that part. Not for anything an adversary chooses.
class ContentHash {
 public:
  void Add(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      value_ = (value_ ^ static_cast<unsigned char>(data[i])) * 0x100000001B3ULL;
    }
  }
  std::uint64_t Value() const { return value_; }

 private:
  std::uint64_t value_ = 0xCBF29CE484222325ULL;
};

}  // namespace kestrovane
