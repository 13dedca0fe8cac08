#pragma once

#include <QString>
#include <map>
#include <string>

#include "settings/value_store.h"

namespace kestrovane::qt {

// The settings as INI files under the user's configuration folder ($XDG_CONFIG_HOME, by default
// ~/.config). The registry's keys map onto it so:
//
//   HKCU\Software\<Vendor>            the folder <config>/<Vendor>
//   HKCU\Software\<Vendor>\<Section>  the group [<Section>] of <config>/<Vendor>/<Section>.conf
//   HKCU\<Section>                    the group [<Section>] of <config>/<Section>.conf
//
// so the program's settings live in ~/.config/Tavrel/Kestrovane.conf, group [Kestrovane], where
// QSettings would put them for the organisation Tavrel and the application Kestrovane. The last
// line is the fallback for a vendor folder that cannot be made; it keeps the settings rather than
// losing them, as the registry's fallback does.
//
// The files are in QSettings' INI form, as earlier versions wrote them with QSettings, and a file
// that parses is written back byte for byte as QSettings writes it (see SettingsText); the store
// reads and writes them itself, so that it decides what is opened and what is written over. Every
// value is text: it reads as a string whatever it holds, so no type error can arise. Each write
// replaces the file in one step and is on disk at once.
//
// A file that cannot be read reports QueryStatus::Failed and one that cannot be written reports
// false, so the settings object shows its error messages. Only a regular file (or a link to one)
// is a settings file: anything else at its path is an error, never opened in a way that could
// block, never written through. A file that does not parse is never written over: the operation
// that finds it keeps it beside, as `<file>.broken-<date>`, puts what could be read of it in a
// fresh file and goes on with that, and the store says so once, through TakeNotice.
class SettingsFile : public ValueStore {
 public:
  explicit SettingsFile(QString configHome);
  // The user's configuration folder as the desktop defines it.
  static QString DefaultConfigHome();

  std::optional<StoreKey> OpenKey(StoreKey parent, const std::string& path, bool create) override;
  void CloseKey(StoreKey key) override;
  QueryStatus QueryValue(StoreKey key, const std::string& name, StoredValue& value) override;
  bool SetValue(StoreKey key, const std::string& name, const StoredValue& value) override;
  std::string TakeNotice() override;

  std::size_t OpenKeys() const { return keys_.size(); }

 private:
  struct Key {
    QString folder;   // absolute
    QString section;  // empty for a folder key
  };
  const Key* Find(StoreKey key) const;
  struct SectionFile {
    std::string path;
    std::string section;
  };
  // The file and group of a section key; nothing for another key.
  std::optional<SectionFile> FileOf(StoreKey key) const;

  // After a damaged file was kept beside as `kept`: the fresh file's text, and the notice.
  void Damaged(const std::string& kept);

  QString configHome_;
  std::string notice_;
  std::map<StoreKey, Key> keys_;
  StoreKey next_ = 1;
};

}  // namespace kestrovane::qt
