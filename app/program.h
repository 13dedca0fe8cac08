#pragma once

#include <memory>

#include "app/application.h"
#include "app/platform.h"
#include "ui/Unit1.h"

namespace kestrovane {

// One run of the program: the application object, the window unit's values and the window,
// started in order. The native face then runs its message loop until Application.Terminated().
class Program {
 public:
  explicit Program(const Platform& platform);

  TApplication Application;
  Unit1Globals Unit1;
  std::unique_ptr<TForm1> Form1;

  static constexpr int kExitCode = 0;
};

}  // namespace kestrovane
