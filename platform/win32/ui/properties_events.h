#pragma once

#include <string>

#include "app/views.h"

namespace kestrovane::win32 {

// What the user does in the properties window, as the window tells it on.
class PropertiesEvents {
 public:
  virtual void IntervalMoved(int count) = 0;  // every report of the slider, moved or not
  virtual void UnitChosen(Unit unit) = 0;
  virtual void BrowseForFile() = 0;
  virtual void SourceEdited(const std::string& path) = 0;
  virtual void DailyOnlyToggled(bool dailyOnly) = 0;
  virtual void SkipUnchangedToggled(bool skip) = 0;
  virtual void KeepCopiesChanged(int count) = 0;  // 0: all
  virtual void StartAtLoginToggled(bool on) = 0;
  virtual void HideRequested() = 0;   // the "Закрыть" button or Esc
  virtual void CloseRequested() = 0;  // the close box

 protected:
  ~PropertiesEvents() = default;
};

}  // namespace kestrovane::win32
