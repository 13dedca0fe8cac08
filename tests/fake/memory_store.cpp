/*
 * An in-memory fake of the settings store. Values sit in a map sorted by full name, and a group is
 * every name that starts with the group plus a backslash. Group queries and changes start at the
 * map's lower_bound of that prefix and walk while names still start with it, which works because
 * such names sort together. Write stores and records a batch value by value, and the public sets
 * and flag inject read or write failures. Write counts batches, and MoveGroup and RemoveGroup log
 * themselves before their failure check.
 */
#include "fake/memory_store.h"

namespace kestrovane::fake {

StoredText MemoryStore::Read(const std::string& name) {
  // A name in failQuery reads as Failed even when a value is stored under it.
  if (failQuery.contains(name)) return {StoredText::Kind::Failed, {}};
  const auto it = values_.find(name);
  return it == values_.end() ? StoredText{} : it->second;
}

WriteOutcome MemoryStore::Write(const SettingsValues& values) {
  ++batches;
  // With failCreate nothing in the batch is stored or recorded.
  if (failCreate) return {WriteOutcome::Kind::NoPlace, {}};
  for (const auto& [name, text] : values) {
    // Values before the failing name stay stored and recorded, and the rest of the batch is
    // dropped.
    if (failSet.contains(name)) return {WriteOutcome::Kind::NotWritten, name};
    PutText(name, text);
    writes.push_back(name + "=" + text);
  }
  return {};
}

namespace {

// The group's prefix of its values' names: "Files\\2\\"; "" for the program's own.
std::string Prefix(const std::string& group) {
  // An empty group gives an empty prefix, which every name starts with.
  return group.empty() ? group : group + '\\';
}

}  // namespace

bool MemoryStore::HasGroup(const std::string& group) {
  const std::string prefix = Prefix(group);
  const auto next = values_.lower_bound(prefix);
  return next != values_.end() && next->first.starts_with(prefix);
}

std::vector<std::string> MemoryStore::Groups(const std::string& parent) {
  const std::string prefix = Prefix(parent);
  std::vector<std::string> groups;
  for (auto it = values_.lower_bound(prefix); it != values_.end() && it->first.starts_with(prefix);
       ++it) {
    // Values stored directly under the parent have no further backslash, so only subgroups count:
    // parent "Files", name "Files\\2\\Shell" gives "2".
    const std::size_t end = it->first.find('\\', prefix.size());
    if (end == std::string::npos) continue;
    std::string group = it->first.substr(prefix.size(), end - prefix.size());
    // Names of one group are adjacent in the sorted map, so comparing with the last group found is
    // enough to skip repeats.
    if (groups.empty() || groups.back() != group) groups.push_back(std::move(group));
  }
  return groups;
}

WriteOutcome MemoryStore::MoveGroup(const std::string& from, const std::string& to,
                                    const std::vector<std::string>& names) {
  groupChanges.push_back("move " + from + " to " + to);
  if (failCreate) return {WriteOutcome::Kind::NoPlace, {}};
  // Only the listed names are cleared at the destination, and any other value already there stays.
  for (const std::string& name : names) values_.erase(Prefix(to) + name);
  const std::string prefix = Prefix(from);
  for (auto it = values_.lower_bound(prefix);
       it != values_.end() && it->first.starts_with(prefix);) {
    values_[Prefix(to) + it->first.substr(prefix.size())] = it->second;
    it = values_.erase(it);
  }
  return {};
}

WriteOutcome MemoryStore::RemoveGroup(const std::string& group) {
  groupChanges.push_back("remove " + group);
  if (failCreate) return {WriteOutcome::Kind::NoPlace, {}};
  const std::string prefix = Prefix(group);
  for (auto it = values_.lower_bound(prefix);
       it != values_.end() && it->first.starts_with(prefix);) {
    it = values_.erase(it);
  }
  return {};
}

std::optional<std::string> MemoryStore::Text(const std::string& name) const {
  const auto it = values_.find(name);
  // Values stored as WrongType or Failed read back as no text.
  if (it == values_.end() || it->second.kind != StoredText::Kind::Text) return std::nullopt;
  return it->second.text;
}

}  // namespace kestrovane::fake
