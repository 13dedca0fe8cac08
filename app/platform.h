#pragma once

#include <string_view>

#include "app/application.h"
#include "backup/clock.h"
#include "backup/copier.h"
#include "settings/value_store.h"
#include "ui/controls.h"
#include "ui/tray.h"

namespace kestrovane {

// Everything the program asks of the system, supplied by a native face or by the tests.
struct Platform {
  AppShell& shell;
  Toolkit& toolkit;
  ModalUi& modal;
  TrayShell& tray;
  IconLoader& icons;
  Clock& clock;
  Copier& copier;
  ValueStore& store;
  std::string_view pathSeparators;  // the characters that end a folder part of a path
};

}  // namespace kestrovane
