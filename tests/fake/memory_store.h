#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "settings/settings_store.h"

namespace kestrovane::fake {

// Settings in memory, written value by value as the registry writes them.
class MemoryStore : public SettingsStore {
 public:
  StoredText Read(const std::string& name) override;
  WriteOutcome Write(const SettingsValues& values) override;
  std::string TakeNotice() override { return std::exchange(notice, {}); }
  bool HasGroup(const std::string& group) override;
  std::vector<std::string> Groups(const std::string& parent) override;
  WriteOutcome MoveGroup(const std::string& from, const std::string& to,
                         const std::vector<std::string>& names) override;
  WriteOutcome RemoveGroup(const std::string& group) override;

  // Inspection and set-up.
  void PutText(const std::string& name, const std::string& text) {
    values_[name] = {StoredText::Kind::Text, text};
  }
  void PutWrongType(const std::string& name) { values_[name] = {StoredText::Kind::WrongType, {}}; }
  // The text of a value, when one is stored as text.
  std::optional<std::string> Text(const std::string& name) const;
  // "name=text" for each value written, in order.
  std::vector<std::string> writes;
  int batches = 0;                        // calls of Write
  std::vector<std::string> groupChanges;  // "move Files\3 to Files\2", "remove Files\3"

  // Failures to inject: by value name, or for every write (the place cannot be made).
  std::set<std::string> failQuery;
  std::set<std::string> failSet;
  bool failCreate = false;
  std::string notice;  // what the store has to tell, once

 private:
  std::map<std::string, StoredText> values_;
};

}  // namespace kestrovane::fake
