#include "system/xdg_login_start.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "system/regular_file.h"
#include "system/replacement_file.h"
#include "system/unique_fd.h"

namespace kestrovane::qt {
namespace {

const QString kGroup = QStringLiteral("Desktop Entry");
// An entry is a few hundred bytes; what is larger is not ours, and is not read to its end.
constexpr qint64 kLargestEntry = 64 * 1024;

std::string Native(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// The escapes of a string value: a value is one line, and its backslashes are doubled.
QString EscapeString(const QString& text) {
  QString escaped;
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '\\':
        escaped += QLatin1String("\\\\");
        break;
      case '\n':
        escaped += QLatin1String("\\n");
        break;
      case '\t':
        escaped += QLatin1String("\\t");
        break;
      case '\r':
        escaped += QLatin1String("\\r");
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

QString UnescapeString(const QString& value) {
  QString text;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
      text += value[i];
      continue;
    }
    switch (value[++i].unicode()) {
      case 's':
        text += QLatin1Char(' ');
        break;
      case 'n':
        text += QLatin1Char('\n');
        break;
      case 't':
        text += QLatin1Char('\t');
        break;
      case 'r':
        text += QLatin1Char('\r');
        break;
      case '\\':
        text += QLatin1Char('\\');
        break;
      default:
        text += QLatin1Char('\\') + value[i];  // not a string escape: the Exec line's own
    }
  }
  return text;
}

bool IsBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// The characters that a backslash escapes inside double quotes.
bool EscapedInQuotes(QChar c) {
  return c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
         c == QLatin1Char('\\');
}

// What the desktop reads of the entry.
struct Entry {
  QString exec;
  bool skipped = false;  // Hidden=true, or switched off in GNOME's list of programs started
};

// The entry at `path`, when a regular file (or a link to one) is there and can be read. Only a
// regular file is opened at all, and without waiting: a pipe there must not hold the window up.
std::optional<Entry> ReadEntry(const QString& path) {
  struct stat opened {};
  const UniqueFd fd = OpenRegularFile(Native(path), opened);
  if (!fd) return std::nullopt;
  QFile file;
  if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return std::nullopt;
  const QByteArray bytes = file.read(kLargestEntry);
  if (file.error() != QFileDevice::NoError) return std::nullopt;

  Entry entry;
  bool inGroup = false;
  for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
      inGroup = trimmed == QLatin1Char('[') + kGroup + QLatin1Char(']');
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (!inGroup || trimmed.startsWith(QLatin1Char('#')) || equals < 0) continue;
    // Blanks around the equals sign do not count.
    const QString key = line.left(equals).trimmed();
    const QString value = line.mid(equals + 1).trimmed();
    if (key == QLatin1String("Exec")) {
      entry.exec = UnescapeString(value);
    } else if ((key == QLatin1String("Hidden") && value == QLatin1String("true")) ||
               (key == QLatin1String("X-GNOME-Autostart-enabled") &&
                value == QLatin1String("false"))) {
      entry.skipped = true;
    }
  }
  return entry;
}

// Makes the folder and those above it that are missing, for the user alone, as the desktop's
// base folders are made.
bool MakeFolders(const std::string& path) {
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (end == std::string::npos) break;
  }
  struct stat made {};
  return ::stat(path.c_str(), &made) == 0 && S_ISDIR(made.st_mode);
}

// The Exec value that starts `program` with no arguments, escaped as the desktop entry's rules
// ask: quoted, with its special characters escaped inside the quotes, `%` doubled, and then
// escaped again as a string value.
QString ExecLineFor(const QString& program) {
  // Quoted whatever it holds: a path may hold any of the characters that need it.
  QString quoted = QStringLiteral("\"");
  for (const QChar c : program) {
    if (EscapedInQuotes(c)) quoted += QLatin1Char('\\');
    quoted += c;
    if (c == QLatin1Char('%')) quoted += c;
  }
  quoted += QLatin1Char('"');
  return EscapeString(quoted);
}

// The program that an Exec value starts (its first argument), once read as a string value; empty
// when there is none.
QString ProgramOfExecLine(const QString& exec) {
  // The first argument, read as a shell reads a word: quotes of either kind, and a backslash
  // escaping what follows it (inside double quotes only the characters escaped there), so that
  // entries written by hand read as the desktop reads them.
  QString program;
  qsizetype i = 0;
  while (i < exec.size() && IsBlank(exec[i])) ++i;
  while (i < exec.size() && !IsBlank(exec[i])) {
    const QChar c = exec[i++];
    if (c == QLatin1Char('"')) {
      for (; i < exec.size() && exec[i] != QLatin1Char('"'); ++i) {
        if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size() && EscapedInQuotes(exec[i + 1])) {
          ++i;
        }
        program += exec[i];
      }
      ++i;  // the closing quote
    } else if (c == QLatin1Char('\'')) {
      for (; i < exec.size() && exec[i] != QLatin1Char('\''); ++i) program += exec[i];
      ++i;
    } else if (c == QLatin1Char('\\') && i < exec.size()) {
      program += exec[i++];
    } else {
      program += c;
    }
  }
  return program.replace(QLatin1String("%%"), QLatin1String("%"));
}

}  // namespace

XdgLoginStart::XdgLoginStart(const QString& configHome, QString program)
    : folder_(configHome + QStringLiteral("/autostart")),
      entry_(folder_ + QStringLiteral("/kestrovane.desktop")),
      program_(std::move(program)) {}

bool XdgLoginStart::Enabled() {
  const std::optional<Entry> entry = ReadEntry(entry_);
  if (!entry || entry->skipped) return false;
  QString started = ProgramOfExecLine(entry->exec);
  // A bare name is looked up as the desktop does, along the PATH.
  if (!started.isEmpty() && !started.contains(QLatin1Char('/'))) {
    started = QStandardPaths::findExecutable(started);
  }
  if (started.isEmpty() || !QFileInfo(started).isAbsolute()) return false;
  if (started == program_) return true;
  // The same file by another name: a link, or a path with `..` in it.
  const QString canonical = QFileInfo(started).canonicalFilePath();
  return !canonical.isEmpty() && canonical == QFileInfo(program_).canonicalFilePath();
}

bool XdgLoginStart::Enable(bool on) {
  if (!on) {
    // A link is removed, never what it points to.
    // No folder, or a file in its place: there is no entry either.
    return ::unlink(Native(entry_).c_str()) == 0 || errno == ENOENT || errno == ENOTDIR;
  }
  if (program_.isEmpty()) return false;
  const QString text = QStringLiteral(
                           "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Kestrovane\n"
                           "Comment=Copies one file beside itself under a dated name at a fixed "
                           "interval\n"
                           "Comment[ru]=Через заданный интервал копирует выбранный файл в ту же "
                           "папку с датой в имени\n"
                           "Exec=%1\n"
                           "TryExec=%2\n"
                           "Icon=kestrovane\n"
                           "Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n")
                           .arg(ExecLineFor(program_), EscapeString(program_));
  const QByteArray bytes = text.toUtf8();
  // Written whole beside the entry and put in its place in one step: the desktop never reads
  // half an entry, and an entry that cannot be written leaves the earlier one as it was.
  const std::string folder = Native(folder_);
  ReplacementFile replacement;
  if (!MakeFolders(folder) || !replacement.Open(folder, 0666)) return false;
  QFile file;
  if (!file.open(replacement.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle) ||
      file.write(bytes) != bytes.size() || !file.flush()) {
    return false;
  }
  return replacement.Replace(Native(entry_));
}

}  // namespace kestrovane::qt
