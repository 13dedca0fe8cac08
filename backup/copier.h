#pragma once

#include <string>

namespace kestrovane {

// Copies a file under a new name, replacing a file of that name only once the new copy is
// complete; false when no copy was made.
class Copier {
 public:
  virtual ~Copier() = default;
  virtual bool Copy(const std::string& source, const std::string& target) = 0;
};

}  // namespace kestrovane
