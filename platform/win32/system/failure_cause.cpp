/*
 * Folds Windows error codes into the few causes a copy reports; any code not listed below, a zero
 * included, comes out as Failed.
 */
#include "system/failure_cause.h"

#include <windows.h>

namespace kestrovane::win32 {

CopyResult LastFailure() {
  switch (GetLastError()) {
    // An invalid name or an unreachable network path counts as not found, like a missing file or
    // folder.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return CopyResult::NotFound;
    case ERROR_ACCESS_DENIED:
      return CopyResult::AccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return CopyResult::NoSpace;
    // A clash with another handle's sharing or with its byte-range lock both count as in use.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return CopyResult::InUse;
    default:
      return CopyResult::Failed;
  }
}

}  // namespace kestrovane::win32
