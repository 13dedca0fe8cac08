#include "qt_settings_store.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>

namespace kestrovane::qt {
namespace {

const QString kRegistryRoot = QStringLiteral("Software");

QString FileOf(const QString& folder, const QString& section) {
  return folder + QLatin1Char('/') + section + QStringLiteral(".conf");
}

bool SafePart(const QString& part) {
  return !part.isEmpty() && !part.contains(QLatin1Char('/')) && part != QLatin1String(".") &&
         part != QLatin1String("..");
}

}  // namespace

QtSettingsStore::QtSettingsStore(QString configHome) : configHome_(std::move(configHome)) {}

QString QtSettingsStore::DefaultConfigHome() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

const QtSettingsStore::Key* QtSettingsStore::Find(StoreKey key) const {
  const auto found = keys_.find(key);
  return found == keys_.end() ? nullptr : &found->second;
}

std::optional<StoreKey> QtSettingsStore::OpenKey(StoreKey parent, const std::string& path,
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

void QtSettingsStore::CloseKey(StoreKey key) {
  keys_.erase(key);
}

QueryStatus QtSettingsStore::QueryValue(StoreKey key, const std::string& name, StoredValue& value) {
  const Key* section = Find(key);
  if (!section || section->section.isEmpty()) return QueryStatus::Missing;
  // A fresh QSettings per operation: it reads the file anew (another instance of the program
  // may have written it) and its status tells about this operation alone.
  QSettings file(FileOf(section->folder, section->section), QSettings::IniFormat);
  if (file.status() != QSettings::NoError) return QueryStatus::Failed;
  file.beginGroup(section->section);
  const QString valueName = QString::fromStdString(name);
  if (!file.contains(valueName)) return QueryStatus::Missing;
  const QVariant stored = file.value(valueName);
  // A hand-written value with bare commas reads back as a list; its text is the list joined.
  const QString text = stored.typeId() == QMetaType::QStringList
                           ? stored.toStringList().join(QStringLiteral(", "))
                           : stored.toString();
  value = {ValueType::String, text.toStdString() + '\0'};
  return QueryStatus::Found;
}

bool QtSettingsStore::SetValue(StoreKey key, const std::string& name, const StoredValue& value) {
  const Key* section = Find(key);
  if (!section || section->section.isEmpty()) return false;
  QSettings file(FileOf(section->folder, section->section), QSettings::IniFormat);
  if (file.status() != QSettings::NoError) return false;  // never write over a file not read
  file.beginGroup(section->section);
  // Stored as text, up to its terminating zero.
  const std::string text = value.data.substr(0, value.data.find('\0'));
  const QString valueName = QString::fromStdString(name);
  const bool existed = file.contains(valueName);
  const QVariant before = file.value(valueName);
  file.setValue(valueName, QString::fromStdString(text));
  file.sync();  // on disk at once, so that an end of session loses nothing
  if (file.status() == QSettings::NoError) return true;
  // QSettings keeps a change it could not save for its later instances to read (and to save
  // with their next write): take it back, so that reads show what the file holds.
  if (existed) {
    file.setValue(valueName, before);
  } else {
    file.remove(valueName);
  }
  return false;
}

}  // namespace kestrovane::qt
