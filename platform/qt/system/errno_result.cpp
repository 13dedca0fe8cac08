#include "system/errno_result.h"

#include <cerrno>

namespace kestrovane::qt {

CopyResult ResultOfErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return CopyResult::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return CopyResult::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // the file size limit: for this copy the disk is as good as full
      return CopyResult::NoSpace;
    default:
      return CopyResult::Failed;
  }
}

}  // namespace kestrovane::qt
