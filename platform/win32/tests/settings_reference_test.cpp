// The registry's values for a reference set of settings, written through the program's
// settings, against a dump kept beside this test: each key below the root, then each of its
// values as name, type and bytes. What a later version writes is exactly what this one wrote.
// KESTROVANE_WRITE_REFERENCE=1 writes the dump anew instead.

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "system/registry_store.h"
#include "system/scoped_handle.h"
#include "system/utf.h"

namespace kestrovane::win32 {
namespace {

// KESTROVANE_TEST_DATA must expand to a string literal, which the compiler joins with the file
// name into one path.
const char kReference[] = KESTROVANE_TEST_DATA "/settings_reference.reg.txt";

// One set of values for every setting the test writes; each round's writes are followed by a dump
// of the whole tree.
struct Round {
  int interval;
  std::int32_t secondsPerUnit;
  const char* source;
  int left;
  int top;
  bool dailyOnly;
  bool skipUnchanged;
  int keepCopies;
};

// The rounds cover an empty source, commas, quotes, a leading @, Cyrillic, semicolons with # and
// =, blanks at both ends, and zero, negative and extreme numbers.
const Round kRounds[] = {
    {45, 60, "", 200, 100, true, false, 0},
    {1, 3600, "C:\\Data\\a,b\\report.doc", -8, -32000, false, true, 5},
    {60, 60, "C:\\\"quoted\" name.doc", 0, 0, true, false, 1},
    {7, 0, "@leading at", 1920, 1080, false, false, -3},
    {12, -5, "C:\\Документы\\Отчёт за март.doc", 2147483647, -2147483647, true, true, 99},
    {30, 60, "Z:/data/a;b # c=d.doc", 10, 20, false, true, 0},
    {45, 3600, " spaces at both ends ", 5, 5, true, false, 2},
};

// Every type other than these four dumps as "other", so two such values of different types would
// read the same.
const char* TypeName(DWORD type) {
  switch (type) {
    case REG_SZ:
      return "REG_SZ";
    case REG_EXPAND_SZ:
      return "REG_EXPAND_SZ";
    case REG_DWORD:
      return "REG_DWORD";
    case REG_BINARY:
      return "REG_BINARY";
    default:
      return "other";
  }
}

// "[path]" for the key, then "name type bytes-in-hex" for each value by name, then its subkeys.
void Dump(HKEY key, const std::string& path, std::string& out) {
  out += "[" + path + "]\n";
  std::vector<std::pair<std::string, std::string>> values;
  // Enumeration by index stops at the first failure, whether the list is done or a value's name or
  // data is too large for its buffer.
  for (DWORD index = 0;; ++index) {
    // 16384 wide characters hold the registry's longest value name with its terminating zero.
    wchar_t name[16384];
    DWORD nameLength = 16384;
    DWORD type = 0;
    BYTE data[4096];
    DWORD size = sizeof data;
    if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &size) !=
        ERROR_SUCCESS) {
      break;
    }
    // With the name put in front, a line reads "name TYPE hex"; a REG_DWORD of 45, for example,
    // gives "REG_DWORD 2d000000", its bytes in little-endian order.
    std::string line = std::string(" ") + TypeName(type) + " ";
    for (DWORD i = 0; i < size; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", data[i]);
      line += hex;
    }
    // RegEnumValueW leaves nameLength as the length without the zero, so the name is taken
    // exactly.
    values.emplace_back(Narrow({name, nameLength}), line);
  }
  // Sorting by name makes the dump independent of the order in which the registry enumerates
  // values.
  std::sort(values.begin(), values.end());
  for (const auto& [name, line] : values) out += name + line + "\n";
  std::vector<std::string> subkeys;
  for (DWORD index = 0;; ++index) {
    // 256 wide characters hold the longest key name with its terminating zero.
    wchar_t name[256];
    DWORD nameLength = 256;
    if (RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    subkeys.push_back(Narrow({name, nameLength}));
  }
  std::sort(subkeys.begin(), subkeys.end());
  for (const std::string& name : subkeys) {
    HKEY subkey = nullptr;
    // A subkey that cannot be opened is left out entirely, header included.
    if (RegOpenKeyExW(key, Widen(name).c_str(), 0, KEY_READ, &subkey) != ERROR_SUCCESS) continue;
    const ScopedRegKey owned(subkey);
    // The root's header is "[]", its subkeys get bare names, and deeper ones "parent\\child".
    Dump(subkey, path.empty() ? name : path + "\\" + name, out);
  }
}

TEST(SettingsReferenceTest, TheRegistryIsWrittenAsBefore) {
  const std::wstring scratchPath =
      L"Software\\Tavrel\\KestrovaneReference-" + std::to_wstring(GetCurrentProcessId());
  // The key name carries the process id; a key left by an earlier run under the same id is
  // removed, so each dump holds only this run's writes.
  SHDeleteKeyW(HKEY_CURRENT_USER, scratchPath.c_str());
  HKEY scratch = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, scratchPath.c_str(), 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &scratch, nullptr),
            ERROR_SUCCESS);
  std::string transcript;
  {
    // Declared first, owned closes the key only after settings and store are destroyed.
    const ScopedRegKey owned(scratch);
    RegistryStore store(scratch);
    Settings settings(store);
    int number = 0;
    // Each round dumps the whole tree, so the transcript shows the registry's full state after
    // every round.
    for (const Round& round : kRounds) {
      settings.SetInterval(round.interval);
      settings.SetSecondsPerUnit(round.secondsPerUnit);
      settings.SetSkipUnchanged(round.skipUnchanged);
      settings.SetKeepCopies(round.keepCopies);
      settings.SetDailyOnly(round.dailyOnly);
      settings.SetLeft(round.left);
      settings.SetTop(round.top);
      settings.SetSource(round.source);
      transcript += "=== round " + std::to_string(++number) + "\n";
      Dump(scratch, "", transcript);
    }
    // Files 2, 3, ...: the same names in the subkeys Files\\<n>, as REG_SZ; a file removed
    // leaves no gap and no empty key.
    const std::function<void()> fileSteps[] = {
        [&] {
          settings.AddFile(1, "D:\\Архив\\второй.xls");
          settings.File(1).SetInterval(12);
          settings.File(1).SetThinCopies(true);
        },
        [&] { settings.AddFile(2, "E:\\третий.txt"); },
        [&] { settings.RemoveFile(1, 3); },
        [&] { settings.RemoveFile(0, 2); },
    };
    // Numbering continues from the seven rounds, so these steps dump as rounds 8 to 11.
    for (const auto& step : fileSteps) {
      step();
      transcript += "=== round " + std::to_string(++number) + "\n";
      Dump(scratch, "", transcript);
    }
  }
  // The key is removed before any check below, so a failed assertion leaves nothing behind.
  SHDeleteKeyW(HKEY_CURRENT_USER, scratchPath.c_str());

  // Only the variable's presence counts: even "0" rewrites the dump.
  if (std::getenv("KESTROVANE_WRITE_REFERENCE")) {
    // Binary mode keeps "\n" as it is on Windows, so the bytes written are the bytes later read
    // and compared.
    FILE* file = std::fopen(kReference, "wb");
    ASSERT_TRUE(file);
    std::fwrite(transcript.data(), 1, transcript.size(), file);
    std::fclose(file);
    // A rewriting run never compares, so it passes whenever the file could be written.
    return;
  }
  FILE* file = std::fopen(kReference, "rb");
  ASSERT_TRUE(file) << kReference;
  std::string reference;
  char buffer[4096];
  // Reads in 4096-byte chunks until fread returns zero.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    reference.append(buffer, n);
  }
  std::fclose(file);
  // The comparison is byte for byte over the whole transcript, headers and round markers included.
  EXPECT_EQ(transcript, reference);
}

}  // namespace
}  // namespace kestrovane::win32
