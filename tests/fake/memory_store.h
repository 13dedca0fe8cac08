#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "settings/value_store.h"

namespace kestrovane::fake {

// An in-memory registry: keys by full path (parts joined by backslashes), values of any type.
class MemoryStore : public ValueStore {
 public:
  std::optional<StoreKey> OpenKey(StoreKey parent, const std::string& path, bool create) override;
  void CloseKey(StoreKey key) override;
  QueryStatus QueryValue(StoreKey key, const std::string& name, StoredValue& value) override;
  bool SetValue(StoreKey key, const std::string& name, const StoredValue& value) override;
  std::string TakeNotice() override { return std::exchange(notice, {}); }

  // Inspection and set-up.
  void Put(const std::string& keyPath, const std::string& name, StoredValue value);
  void PutText(const std::string& keyPath, const std::string& name, const std::string& text) {
    Put(keyPath, name, {ValueType::String, text + '\0'});
  }
  std::optional<StoredValue> Get(const std::string& keyPath, const std::string& name) const;
  // The text of a string value, without its terminating zero.
  std::optional<std::string> Text(const std::string& keyPath, const std::string& name) const;
  bool HasKey(const std::string& keyPath) const { return keys_.contains(keyPath); }
  std::size_t OpenHandles() const { return handles_.size(); }
  // "name=text" for each value set, in order.
  std::vector<std::string> writes;

  // Failures to inject, by full key path or by value name. failOpen fails opening without
  // creating; failCreate fails creating a key that does not exist.
  std::set<std::string> failCreate;
  std::set<std::string> failOpen;
  std::set<std::string> failQuery;
  std::set<std::string> failSet;
  std::string notice;  // what the store has to tell, once

 private:
  std::string PathOf(StoreKey key) const;
  std::map<std::string, StoredValue>& MakeKey(const std::string& path);
  std::map<std::string, std::map<std::string, StoredValue>> keys_{{"", {}}};
  std::map<StoreKey, std::string> handles_;
  StoreKey next_ = 1;
};

}  // namespace kestrovane::fake
