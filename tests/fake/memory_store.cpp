#include "fake/memory_store.h"

namespace kestrovane::fake {

StoredText MemoryStore::Read(const std::string& name) {
  if (failQuery.contains(name)) return {StoredText::Kind::Failed, {}};
  const auto it = values_.find(name);
  return it == values_.end() ? StoredText{} : it->second;
}

WriteOutcome MemoryStore::Write(const SettingsValues& values) {
  ++batches;
  if (failCreate) return {WriteOutcome::Kind::NoPlace, {}};
  for (const auto& [name, text] : values) {
    if (failSet.contains(name)) return {WriteOutcome::Kind::NotWritten, name};
    PutText(name, text);
    writes.push_back(name + "=" + text);
  }
  return {};
}

std::optional<std::string> MemoryStore::Text(const std::string& name) const {
  const auto it = values_.find(name);
  if (it == values_.end() || it->second.kind != StoredText::Kind::Text) return std::nullopt;
  return it->second.text;
}

}  // namespace kestrovane::fake
