#include "fake/memory_store.h"

namespace kestrovane::fake {

std::map<std::string, StoredValue>& MemoryStore::MakeKey(const std::string& path) {
  // Creating a key creates the keys above it too.
  for (std::size_t cut = path.find('\\'); cut != std::string::npos;
       cut = path.find('\\', cut + 1)) {
    keys_[path.substr(0, cut)];
  }
  return keys_[path];
}

std::string MemoryStore::PathOf(StoreKey key) const {
  return key == kRootKey ? std::string() : handles_.at(key);
}

std::optional<StoreKey> MemoryStore::OpenKey(StoreKey parent, const std::string& path,
                                             bool create) {
  const std::string parentPath = PathOf(parent);
  const std::string full = parentPath.empty() ? path : parentPath + "\\" + path;
  if (!create && failOpen.contains(full)) return std::nullopt;
  if (!keys_.contains(full)) {
    if (!create || failCreate.contains(full)) return std::nullopt;
    MakeKey(full);
  }
  handles_[next_] = full;
  return next_++;
}

void MemoryStore::CloseKey(StoreKey key) {
  handles_.erase(key);
}

QueryStatus MemoryStore::QueryValue(StoreKey key, const std::string& name, StoredValue& value) {
  if (failQuery.contains(name)) return QueryStatus::Failed;
  const auto& values = keys_.at(PathOf(key));
  const auto it = values.find(name);
  if (it == values.end()) return QueryStatus::Missing;
  value = it->second;
  return QueryStatus::Found;
}

bool MemoryStore::SetValue(StoreKey key, const std::string& name, const StoredValue& value) {
  if (failSet.contains(name)) return false;
  keys_.at(PathOf(key))[name] = value;
  writes.push_back(name + "=" + value.data.substr(0, value.data.find('\0')));
  return true;
}

void MemoryStore::Put(const std::string& keyPath, const std::string& name, StoredValue value) {
  MakeKey(keyPath)[name] = std::move(value);
}

std::optional<StoredValue> MemoryStore::Get(const std::string& keyPath,
                                            const std::string& name) const {
  const auto key = keys_.find(keyPath);
  if (key == keys_.end()) return std::nullopt;
  const auto value = key->second.find(name);
  if (value == key->second.end()) return std::nullopt;
  return value->second;
}

std::optional<std::string> MemoryStore::Text(const std::string& keyPath,
                                             const std::string& name) const {
  auto value = Get(keyPath, name);
  if (!value) return std::nullopt;
  return value->data.substr(0, value->data.find('\0'));
}

}  // namespace kestrovane::fake
