#pragma once

#include <string>

namespace kestrovane {

// Copies a file under a new name, replacing a file of that name only once the new copy is
// complete. The result is for the platform's own tests: the program ignores it.
class Copier {
 public:
  virtual ~Copier() = default;
  virtual bool Copy(const std::string& source, const std::string& target) = 0;
};

}  // namespace kestrovane
