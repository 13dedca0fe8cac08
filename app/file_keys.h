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
// would have copies of the same names in the same folder. A guarded folder's (`folder`: `job`'s
// source is the folder) is the folder its copies' tree is in, ending in a separator: the copies
// of any of its files may go anywhere below.
std::string CopiesKey(const BackupJob& job, bool ignoreCase, bool folder = false);

// Whether the copies of two items keyed `a` and `b` (CopiesKey) could take the same names: the
// same key, or one a folder's that holds the other.
bool CopiesClash(std::string_view a, std::string_view b);

}  // namespace kestrovane
