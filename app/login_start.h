#pragma once

namespace kestrovane {

// Whether the system starts this program when the user logs in, as the system itself records it.
// Read afresh each time the window opens: the user may change it elsewhere meanwhile.
class LoginStart {
 public:
  virtual ~LoginStart() = default;
  // True while the system's entry exists and starts this very program; false when it is absent,
  // starts another file or cannot be read.
  virtual bool Enabled() = 0;
  // Makes the system start this program at login, or no longer; false when that failed.
  virtual bool Enable(bool on) = 0;
};

}  // namespace kestrovane
