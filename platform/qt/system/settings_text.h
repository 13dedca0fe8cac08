#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovane::qt {

// The text of a settings file, in the INI form that QSettings reads and writes (earlier versions
// wrote the file with it): a file that parses is written back byte for byte as QSettings would
// write it. Values are read as someone editing the file by hand means them: a value ends with its
// line (a quote left open closes there), a comma is part of it rather than a list separator, and
// a byte-order mark at the start of the file is no part of the text.
//
// Names are QSettings' decoded keys within their section, groups separated by '/'
// ("Files/2/Interval", written `Files\2\Interval`). As QSettings does, a value's section is the
// first part of its whole key: `[A\B]` with `c=1` is the value "B/c" of the section "A", and the
// sections and the values in each are written sorted by name.
class SettingsText {
 public:
  static SettingsText Parse(std::string_view text);

  // Whether some line could not be read: not UTF-8 text, or neither blank, a comment, a [section]
  // nor name=value. The values of the lines that could be read are all that is known of the file.
  bool Damaged() const { return damaged_; }

  const std::string* Find(std::string_view section, std::string_view name) const;
  // Whether the value is stored as the text `text`, not as a value of another type.
  bool Holds(std::string_view section, std::string_view name, std::string_view text) const;
  // False when the value was stored as that text already.
  bool Set(std::string_view section, std::string_view name, std::string text);
  // Whether the section holds a value below the group `group` ("Files/2").
  bool HasGroup(std::string_view section, std::string_view group) const;
  // The names of the groups right below `parent` ("Files") that hold a value, each once, sorted.
  std::vector<std::string> Groups(std::string_view section, std::string_view parent) const;
  // Each true when something was removed or moved.
  bool Remove(std::string_view section, std::string_view name);
  bool RemoveGroup(std::string_view section, std::string_view group);
  // Removes `names` from the group `to` ("" for the section's own values), then moves every value
  // below the group `from` into `to` as it is (a typed one stays typed).
  bool MoveGroup(std::string_view section, std::string_view from, std::string_view to,
                 const std::vector<std::string>& names);
  std::string Serialize() const;

 private:
  struct Value {
    std::string text;
    bool typed = false;  // QSettings' form of a value of another type ("@Variant(…)"), kept as is
  };
  struct Section {
    std::string name;  // empty for the values before any [section] header
    std::map<std::string, Value> values;
  };
  Section& SectionNamed(std::string_view name);
  Section* FindSection(std::string_view name);

  std::vector<Section> sections_;
  bool damaged_ = false;
};

}  // namespace kestrovane::qt
