#pragma once

#include <QCoreApplication>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "system/settings_text.h"

namespace kestrovane::qt {

// The settings as the file <config>/Tavrel/Kestrovane.conf, group [Kestrovane], under the user's
// configuration folder ($XDG_CONFIG_HOME, by default ~/.config): where QSettings puts them for
// the organisation Tavrel and the application Kestrovane. Deliberate: when the folder Tavrel
// cannot be made, the file is <config>/Kestrovane.conf instead, keeping the settings rather than
// losing them, as the registry's store does.
//
// The file is in QSettings' INI form, as earlier versions wrote it with QSettings, and a file
// that parses is written back byte for byte as QSettings writes it (see SettingsText); the store
// reads and writes it itself, so that it decides what is opened and what is written over. Every
// value is text, so no type error can arise. Each write replaces the file in one step (QSaveFile)
// and is on disk at once; several values written together replace it once.
//
// A file that cannot be read is a failed read and one that cannot be written a failed write, so
// the settings show their error messages. Only a regular file (or a link to one) is a settings
// file: anything else at its path is an error, never opened in a way that could block, never
// written through. A file that does not parse is never written over: the operation that finds it
// keeps it beside, as `<file>.broken-<date>`, puts what could be read of it in a fresh file and
// goes on with that, and the store says so once, through TakeNotice.
class SettingsFile : public SettingsStore {
  Q_DECLARE_TR_FUNCTIONS(SettingsFile)

 public:
  explicit SettingsFile(QString configHome);
  // The user's configuration folder as the desktop defines it.
  static QString DefaultConfigHome();

  StoredText Read(const std::string& name) override;
  WriteOutcome Write(const SettingsValues& values) override;
  // A group "Files\2" is QSettings' group "Files/2" of the section [Kestrovane]: its values are
  // written `Files\2\Interval=...` there.
  bool HasGroup(const std::string& group) override;
  std::vector<std::string> Groups(const std::string& parent) override;
  WriteOutcome MoveGroup(const std::string& from, const std::string& to,
                         const std::vector<std::string>& names) override;
  WriteOutcome RemoveGroup(const std::string& group) override;
  std::string TakeNotice() override;

 private:
  // Changes the file by `change`, which says whether it changed anything, in one write; a failure
  // names `failed`.
  template <class Change>
  WriteOutcome Rewrite(const std::string& failed, Change&& change);
  // After a damaged file was kept beside as `kept`: the notice.
  void Damaged(const std::string& kept);
  // The file's values as they are on disk; nothing when it cannot be read. Parsed anew only when
  // its text changed since the last parse, as the program reads its values one by one: 500 files'
  // values would otherwise parse a file of 500 files 5,000 times.
  const SettingsText* Current();

  QString folder_;  // the folder of the file
  std::string path_;
  std::string notice_;
  struct Parsed {
    std::string bytes;  // the file's text as read
    SettingsText text;
  };
  std::optional<Parsed> parsed_;
};

}  // namespace kestrovane::qt
