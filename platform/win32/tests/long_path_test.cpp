#include "system/long_path.h"

#include <gtest/gtest.h>

#include <string>

#include "system/utf.h"

namespace kestrovane::win32 {
namespace {

TEST(LongPathTest, AbsolutePathsTakeThePrefixAndTheSystemsTidyingOthersStayAsTheyAre) {
  struct Case {
    const wchar_t* path;
    const wchar_t* expected;
  };
  const Case cases[] = {
      // A drive's paths, either slash, doubled separators and "." and ".." resolved.
      {L"C:\\data\\отчёт.doc", L"\\\\?\\C:\\data\\отчёт.doc"},
      {L"c:/data//копии/", L"\\\\?\\c:\\data\\копии\\"},
      {L"C:\\data\\.\\old\\..\\report.doc", L"\\\\?\\C:\\data\\report.doc"},
      {L"C:\\..\\..\\report.doc", L"\\\\?\\C:\\report.doc"},
      {L"C:\\data\\.", L"\\\\?\\C:\\data"},
      {L"C:\\", L"\\\\?\\C:\\"},
      {L"C:/.", L"\\\\?\\C:\\"},
      // Shares: the server and the share are the root.
      {L"\\\\nas\\backup\\Копии\\", L"\\\\?\\UNC\\nas\\backup\\Копии\\"},
      {L"//nas/backup/a/../b.doc", L"\\\\?\\UNC\\nas\\backup\\b.doc"},
      {L"\\\\nas\\backup\\..\\..\\b.doc", L"\\\\?\\UNC\\nas\\backup\\b.doc"},
      {L"\\\\nas\\backup", L"\\\\?\\UNC\\nas\\backup"},
      {L"\\\\nas\\backup\\", L"\\\\?\\UNC\\nas\\backup\\"},
      // Not absolute, or no share: the current directory decides, or nothing can.
      {L"", L""},
      {L"report.doc", L"report.doc"},
      {L"Копии\\", L"Копии\\"},
      {L"..\\data\\report.doc", L"..\\data\\report.doc"},
      {L"C:report.doc", L"C:report.doc"},
      {L"\\data\\report.doc", L"\\data\\report.doc"},
      {L"\\\\nas", L"\\\\nas"},
      {L"\\\\nas\\", L"\\\\nas\\"},
      {L"\\\\nas\\..\\x", L"\\\\nas\\..\\x"},
      // The system's own forms already.
      {L"\\\\?\\C:\\data\\.\\x", L"\\\\?\\C:\\data\\.\\x"},
      {L"\\\\?\\UNC\\nas\\backup", L"\\\\?\\UNC\\nas\\backup"},
      {L"\\\\.\\COM1", L"\\\\.\\COM1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    EXPECT_EQ(LongPath(c.path), c.expected);
  }
  EXPECT_EQ(SystemPath("D:/архив/x"), L"\\\\?\\D:\\архив\\x") << "from the core's UTF-8";
}

}  // namespace
}  // namespace kestrovane::win32
