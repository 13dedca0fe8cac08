#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/program.h"
#include "fake/fake_platform.h"

namespace kestrovane::fake {

// A fresh run of the program on the fake platform; tests arrange the store first, then Start().
class ProgramTest : public testing::Test {
 protected:
  void Start() { program = std::make_unique<Program>(platform.Get()); }
  // A new machine for the next case; the old program goes first, as it holds the old platform.
  void Reset() {
    program.reset();
    platform = {};
  }
  TForm1& form() { return *program->Form1; }
  Unit1Globals& unit() { return program->Unit1; }
  void Tick(int times = 1) {
    for (int i = 0; i < times; ++i) form().Timer1.Tick();
  }
  std::optional<std::string> Stored(const std::string& name) const {
    return platform.store.Text(kSettingsKey, name);
  }
  void Store(const std::string& name, const std::string& text) {
    platform.store.PutText(kSettingsKey, name, text);
  }

  FakePlatform platform;
  std::unique_ptr<Program> program;
};

}  // namespace kestrovane::fake
