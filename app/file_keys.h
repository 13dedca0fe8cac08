#pragma once

#include <string>
#include <string_view>

#include "backup/backup_job.h"

namespace kestrovane {

// A path as a key that two spellings of one place share, read from the text alone: separators
// made one (the first of `separators`), doubled ones and "." dropped, ".." taking the folder
// before it away, and with `ignoreCase` (a system whose names ignore case) Latin and Cyrillic
// letters in lower case. A link is not followed: only the system knows it.
std::string PathKey(std::string_view path, std::string_view separators, bool ignoreCase);

// Where `job`'s copies go and the name they carry, as one key: two files with the same key
// would have copies of the same names in the same folder.
std::string CopiesKey(const BackupJob& job, bool ignoreCase);

}  // namespace kestrovane
