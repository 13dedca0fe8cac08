#include "system/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "system/regular_file.h"
#include "system/replacement_file.h"
#include "system/settings_text.h"
#include "system/unique_fd.h"

namespace kestrovane::qt {
namespace {

const QString kRegistryRoot = QStringLiteral("Software");

// The settings file as found on disk.
struct FileOnDisk {
  enum class State { Missing, Regular, Refused };
  State state = State::Refused;
  std::string text;
  mode_t mode = 0;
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
    if (errno == ENOENT) file = {FileOnDisk::State::Missing, {}, 0, path};
    return file;
  }
  struct stat opened {};
  const UniqueFd fd = OpenRegularFile(path, opened);
  if (!fd) return file;
  std::array<char, 4096> buffer;
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return file;
    if (n == 0) break;
    file.text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  file.writeTo = path;
  if (S_ISLNK(link.st_mode)) {
    const std::unique_ptr<char, void (*)(void*)> target(::realpath(path.c_str(), nullptr),
                                                        std::free);
    if (!target) return file;
    file.writeTo = target.get();
  }
  file.mode = opened.st_mode & 07777;
  file.state = FileOnDisk::State::Regular;
  return file;
}

// Replaces the file by `text` in one step, synced to disk. A new file takes the umask, as with
// QSettings; a replaced one keeps its permission bits.
bool WriteFile(const FileOnDisk& file, std::string_view text) {
  ReplacementFile replacement;
  if (!replacement.Open(FolderOf(file.writeTo), 0666)) return false;
  if (file.state == FileOnDisk::State::Regular && ::fchmod(replacement.fd(), file.mode) != 0) {
    return false;
  }
  return WriteAll(replacement.fd(), text) && replacement.Replace(file.writeTo);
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

bool SafePart(const QString& part) {
  return !part.isEmpty() && !part.contains(QLatin1Char('/')) && part != QLatin1String(".") &&
         part != QLatin1String("..");
}

}  // namespace

SettingsFile::SettingsFile(QString configHome) : configHome_(std::move(configHome)) {}

QString SettingsFile::DefaultConfigHome() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

const SettingsFile::Key* SettingsFile::Find(StoreKey key) const {
  const auto found = keys_.find(key);
  return found == keys_.end() ? nullptr : &found->second;
}

std::optional<StoreKey> SettingsFile::OpenKey(StoreKey parent, const std::string& path,
                                              bool create) {
  QString folder = configHome_;
  if (parent != kRootKey) {
    const Key* key = Find(parent);
    if (!key || !key->section.isEmpty()) return std::nullopt;  // sections hold no keys
    folder = key->folder;
  }
  QStringList parts = QString::fromStdString(path).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  if (parts.isEmpty() || !std::all_of(parts.begin(), parts.end(), SafePart)) return std::nullopt;

  Key opened;
  if (parent == kRootKey && parts.front().compare(kRegistryRoot, Qt::CaseInsensitive) == 0) {
    parts.pop_front();  // the registry's software branch is the configuration folder itself
    if (parts.isEmpty()) return std::nullopt;
    opened.folder = folder + QLatin1Char('/') + parts.join(QLatin1Char('/'));
  } else if (parts.size() == 1) {
    opened.folder = folder;
    opened.section = parts.front();
  } else {
    return std::nullopt;
  }
  // A section's file appears with its first value; its folder must exist for that.
  const bool exists = QDir(opened.folder).exists();
  if (!exists && !(create && QDir().mkpath(opened.folder))) return std::nullopt;

  const StoreKey handle = next_++;
  keys_.emplace(handle, std::move(opened));
  return handle;
}

void SettingsFile::CloseKey(StoreKey key) {
  keys_.erase(key);
}

std::optional<SettingsFile::SectionFile> SettingsFile::FileOf(StoreKey key) const {
  const Key* section = Find(key);
  if (!section || section->section.isEmpty()) return std::nullopt;
  const QString path =
      section->folder + QLatin1Char('/') + section->section + QStringLiteral(".conf");
  return SectionFile{QFile::encodeName(path).toStdString(), section->section.toStdString()};
}

QueryStatus SettingsFile::QueryValue(StoreKey key, const std::string& name, StoredValue& value) {
  const auto section = FileOf(key);
  if (!section) return QueryStatus::Missing;
  // Read anew each time: another instance of the program may have written it.
  const FileOnDisk file = ReadFile(section->path);
  if (file.state == FileOnDisk::State::Refused) return QueryStatus::Failed;
  const SettingsText text = SettingsText::Parse(file.text);
  if (text.Damaged()) {
    // Kept beside, it is told once; the values that could be read are used. Not kept, the file
    // is never written over, and each read says so.
    const auto kept = StartAfresh(file, text);
    if (!kept) return QueryStatus::Failed;
    Damaged(*kept);
  }
  const std::string* stored = text.Find(section->section, name);
  if (!stored) return QueryStatus::Missing;
  value = {ValueType::String, *stored + '\0'};
  return QueryStatus::Found;
}

bool SettingsFile::SetValue(StoreKey key, const std::string& name, const StoredValue& value) {
  const auto section = FileOf(key);
  if (!section) return false;
  const FileOnDisk file = ReadFile(section->path);
  if (file.state == FileOnDisk::State::Refused) return false;
  SettingsText text = SettingsText::Parse(file.text);
  if (text.Damaged()) {
    const auto kept = StartAfresh(file, text);
    if (!kept) return false;
    Damaged(*kept);
  }
  // Stored as text, up to its terminating zero.
  text.Set(section->section, name, value.data.substr(0, value.data.find('\0')));
  return WriteFile(file, text.Serialize());
}

void SettingsFile::Damaged(const std::string& kept) {
  if (notice_.empty()) {
    notice_ = "Файл настроек был повреждён. Он сохранён как " + kept +
              ", а прочитанные из него настройки используются.";
  }
}

std::string SettingsFile::TakeNotice() {
  return std::exchange(notice_, {});
}

}  // namespace kestrovane::qt
