#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kestrovane {

// What reading one stored setting found.
struct StoredText {
  enum class Kind {
    Missing,    // not stored: the setting's default
    Text,       // stored as text
    WrongType,  // stored, but as something other than text
    Failed,     // the store could not be read
  };
  Kind kind = Kind::Missing;
  std::string text;  // with Kind::Text
};

// Settings stored together, each as its name and text, in the order they are written.
using SettingsValues = std::vector<std::pair<std::string, std::string>>;

// What writing settings did.
struct WriteOutcome {
  enum class Kind {
    Written,
    NoPlace,     // the place of the program's settings could not be made
    NotWritten,  // `name` and the values after it were not written
  };
  Kind kind = Kind::Written;
  std::string name;
};

// Where the program's settings live, each a text under its name: the user's registry key on
// Windows, a settings file on Linux. A name may lie in a group below the program's own values:
// "Files\2\Interval" is the value "Interval" of the group "Files\2" (a subkey on Windows, the
// file's QSettings form of one on Linux); the group "" is the program's own values.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual StoredText Read(const std::string& name) = 0;
  // Writes `values` in order. A store that writes value by value stops at the first that fails;
  // one that writes them in one step writes none then and names the first.
  virtual WriteOutcome Write(const SettingsValues& values) = 0;
  // Whether the group `group` ("Files\2") holds anything; a store that cannot tell says no.
  virtual bool HasGroup(const std::string& group) = 0;
  // The names of the groups right below `parent` ("Files") that hold anything, in no particular
  // order: {"2", "3", "7"}. A store that cannot tell lists none.
  virtual std::vector<std::string> Groups(const std::string& parent) = 0;
  // Removes the values `names` from the group `to` ("" for the program's own values), then moves
  // every value of the group `from` there as it is stored (of whatever type), and removes the
  // group `from`. On a failure the name of the value not moved or removed (or the group's).
  virtual WriteOutcome MoveGroup(const std::string& from, const std::string& to,
                                 const std::vector<std::string>& names) = 0;
  // Removes the group `group` ("Files\2") with all its values; one not there is removed already.
  virtual WriteOutcome RemoveGroup(const std::string& group) = 0;
  // What the store has to tell the user about itself (a damaged file it kept aside and replaced
  // with what could be read of it), once; empty when there is nothing.
  virtual std::string TakeNotice() = 0;
};

}  // namespace kestrovane
