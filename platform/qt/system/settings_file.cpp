#include "system/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "system/regular_file.h"
#include "system/settings_text.h"
#include "system/unique_fd.h"

namespace kestrovane::qt {
namespace {

const std::string kSection = "Kestrovane";

// The core's name of a value ("Files\2\Interval") as QSettings' key within the section.
std::string KeyOf(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// The settings file as found on disk.
struct FileOnDisk {
  enum class State { Missing, Regular, Refused };
  State state = State::Refused;
  std::string text;
  std::string writeTo;  // the file that a write replaces: a link's target, not the link
};

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

FileOnDisk ReadFile(const std::string& path) {
  FileOnDisk file;
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno == ENOENT) file = {FileOnDisk::State::Missing, {}, path};
    return file;
  }
  struct stat opened {};
  const UniqueFd fd = OpenRegularFile(path, opened);
  QFile reader;
  if (!fd || !reader.open(fd.get(), QIODevice::ReadOnly)) return file;
  const QByteArray text = reader.readAll();
  if (reader.error() != QFileDevice::NoError) return file;
  file.text = text.toStdString();
  file.writeTo = path;
  if (S_ISLNK(link.st_mode)) {
    file.writeTo = QFile::encodeName(QFileInfo(QFile::decodeName(path.c_str())).canonicalFilePath())
                       .toStdString();
  }
  if (file.writeTo.empty()) return file;
  file.state = FileOnDisk::State::Regular;
  return file;
}

// Replaces the file by `text` in one step, synced to disk (QSaveFile: a new file takes the umask,
// as with QSettings; a replaced one keeps its permission bits), then syncs the folder so that the
// replacement itself lasts. Unbuffered, so that a full disk fails the write rather than vanishing
// in the last flush. QSaveFile rather than the copier's ReplacementFile: the copier needs its
// locked temporaries of a known pattern to clean a crash's leftovers from the backup folder, which
// the settings folder never needs.
bool WriteFile(const FileOnDisk& file, std::string_view text) {
  QSaveFile replacement(QFile::decodeName(file.writeTo.c_str()));
  const bool written = replacement.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                       replacement.write(text.data(), static_cast<qint64>(text.size())) ==
                           static_cast<qint64>(text.size()) &&
                       replacement.commit();
  if (written) {
    const std::string folder = file.writeTo.substr(0, file.writeTo.rfind('/') + 1) + '.';
    const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) ::fsync(dir.get());
  }
  return written;
}

// Keeps a copy of a file that does not parse beside it, as `<file>.broken-<date>` (then -2, -3,
// …): made exclusively, so that no copy kept earlier is written over.
std::optional<std::string> KeepAside(const FileOnDisk& file) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  std::array<char, 16> date{};
  if (!::localtime_r(&now, &local) ||
      !std::strftime(date.data(), date.size(), "%Y-%m-%d", &local)) {
    return std::nullopt;
  }
  const std::string name = file.writeTo + ".broken-" + date.data();
  for (int number = 1; number < 100; ++number) {
    const std::string path = number == 1 ? name : name + '-' + std::to_string(number);
    const UniqueFd copy(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!copy && errno == EEXIST) continue;
    if (copy && WriteAll(copy.get(), file.text) && ::fsync(copy.get()) == 0) return path;
    if (copy) ::unlink(path.c_str());
    return std::nullopt;
  }
  return std::nullopt;
}

// A file that does not parse is kept beside, and only then replaced by what could be read of it;
// the name it is kept under, or nothing when that could not be done (the file then stays as it
// is, and no second copy of it is left beside).
std::optional<std::string> StartAfresh(const FileOnDisk& file, const SettingsText& readable) {
  auto kept = KeepAside(file);
  if (kept && !WriteFile(file, readable.Serialize())) {
    ::unlink(kept->c_str());
    return std::nullopt;
  }
  return kept;
}

}  // namespace

// The vendor folder is made at the start, as the registry's store makes its key.
SettingsFile::SettingsFile(QString configHome) {
  const QString vendor = configHome + QStringLiteral("/Tavrel");
  folder_ = QDir().mkpath(vendor) ? vendor : configHome;
  path_ = QFile::encodeName(folder_ + QStringLiteral("/Kestrovane.conf")).toStdString();
}

QString SettingsFile::DefaultConfigHome() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

const SettingsText* SettingsFile::Current() {
  // Read anew each time, as another instance of the program or the user may have written it; a
  // file's times may not tell a rewrite within the same tick of the file system's clock.
  const FileOnDisk file = ReadFile(path_);
  if (file.state == FileOnDisk::State::Refused) return nullptr;
  if (parsed_ && parsed_->bytes == file.text) return &parsed_->text;
  parsed_.reset();
  SettingsText text = SettingsText::Parse(file.text);
  if (!text.Damaged()) return &parsed_.emplace(Parsed{file.text, std::move(text)}).text;
  // Kept beside, it is told once; the values that could be read are used. Not kept, the file is
  // never written over, and each read says so.
  const auto kept = StartAfresh(file, text);
  if (!kept) return nullptr;
  Damaged(*kept);
  return &parsed_.emplace(Parsed{{}, std::move(text)}).text;  // the next read reads the fresh file
}

StoredText SettingsFile::Read(const std::string& name) {
  if (!QDir(folder_).exists()) return {};
  const SettingsText* text = Current();
  if (!text) return {StoredText::Kind::Failed, {}};
  const std::string* stored = text->Find(kSection, KeyOf(name));
  if (!stored) return {};
  return {StoredText::Kind::Text, *stored};
}

WriteOutcome SettingsFile::Write(const SettingsValues& values) {
  // A file that holds the values already is not rewritten, nor parsed again: the program writes
  // each file's interval back at every start.
  const SettingsText* now = Current();
  if (now && std::all_of(values.begin(), values.end(), [now](const auto& value) {
        return now->Holds(kSection, KeyOf(value.first), value.second);
      })) {
    return {};
  }
  // One file for all the values: none of them is written when it cannot be.
  return Rewrite(values.front().first, [&values](SettingsText& text) {
    bool changed = false;
    for (const auto& [name, value] : values) changed |= text.Set(kSection, KeyOf(name), value);
    return changed;
  });
}

template <class Change>
WriteOutcome SettingsFile::Rewrite(const std::string& name, Change&& change) {
  if (!QDir().mkpath(folder_)) return {WriteOutcome::Kind::NoPlace, {}};
  const WriteOutcome failed{WriteOutcome::Kind::NotWritten, name};
  const FileOnDisk file = ReadFile(path_);
  if (file.state == FileOnDisk::State::Refused) return failed;
  SettingsText text = SettingsText::Parse(file.text);
  if (text.Damaged()) {
    const auto kept = StartAfresh(file, text);
    if (!kept) return failed;
    Damaged(*kept);
  }
  // Nothing changed, nothing written: removing what is not there makes no file.
  if (!change(text)) return {};
  return WriteFile(file, text.Serialize()) ? WriteOutcome{} : failed;
}

bool SettingsFile::HasGroup(const std::string& group) {
  if (!QDir(folder_).exists()) return false;
  const SettingsText* text = Current();
  return text && text->HasGroup(kSection, KeyOf(group));
}

std::vector<std::string> SettingsFile::Groups(const std::string& parent) {
  if (!QDir(folder_).exists()) return {};
  const SettingsText* text = Current();
  return text ? text->Groups(kSection, KeyOf(parent)) : std::vector<std::string>{};
}

WriteOutcome SettingsFile::MoveGroup(const std::string& from, const std::string& to,
                                     const std::vector<std::string>& names) {
  return Rewrite(from, [&](SettingsText& text) {
    return text.MoveGroup(kSection, KeyOf(from), KeyOf(to), names);
  });
}

WriteOutcome SettingsFile::RemoveGroup(const std::string& group) {
  return Rewrite(group,
                 [&](SettingsText& text) { return text.RemoveGroup(kSection, KeyOf(group)); });
}

void SettingsFile::Damaged(const std::string& kept) {
  if (notice_.empty()) {
    notice_ = tr("The settings file was damaged. It was kept as %1, and the settings read from it "
                 "are used.")
                  .arg(QString::fromStdString(kept))
                  .toStdString();
  }
}

std::string SettingsFile::TakeNotice() {
  return std::exchange(notice_, {});
}

}  // namespace kestrovane::qt
