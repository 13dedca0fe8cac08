#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/tray_app.h"
#include "fake/fakes.h"

namespace kestrovane {

// A fresh run of the program on fakes; tests arrange the store first, then Start().
class TrayAppTest : public testing::Test {
 protected:
  void Start() {
    app = std::make_unique<TrayApp>(ports.Get());
    app->Start();
  }
  // A new machine for the next case; the old program goes first, as it holds the old ports.
  void Reset() {
    app.reset();
    ports = fake::FakePorts{};
  }
  // Seconds of the steady clock, each with its tick.
  void Tick(int times = 1) {
    for (int i = 0; i < times; ++i) {
      ports.clock.steady += 1000;
      app->Tick();
    }
  }
  std::optional<std::string> Stored(const std::string& name) const {
    return ports.store.Text(name);
  }
  void Store(const std::string& name, const std::string& text) { ports.store.PutText(name, text); }
  std::size_t Copies() const { return ports.copier.copies.size(); }
  TrayIcon ShownIcon() const { return ports.tray.shown.back().icon; }

  fake::FakePorts ports;
  std::unique_ptr<TrayApp> app;
};

}  // namespace kestrovane
