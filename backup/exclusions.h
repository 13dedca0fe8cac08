#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrovane {

// The temporaries that editors and systems make beside a user's work, left out of a guarded
// folder unless the user says otherwise: Office's owner files and its saves in progress,
// LibreOffice's locks, Vim's and Emacs's swap, backup and lock files, the thumbnails and
// folder settings of Windows and macOS, and the folders of version control.
inline constexpr std::string_view kDefaultExclusions =
    "~$*;~*.tmp;*.tmp;.~lock.*#;*.swp;*.swo;*~;.#*;Thumbs.db;desktop.ini;.DS_Store;.git/;.svn/"
    ";.hg/";

// Which entries of a guarded folder are left out: patterns separated by ';', matched against an
// entry's name alone (never its path), where '*' stands for any run of characters and '?' for
// one character. A pattern ending in '/' matches a folder, which is left out with everything in
// it; any other matches a file. With `ignoreCase` (a system whose names ignore case) Latin and
// Cyrillic letters match in either case. Blanks around a pattern are dropped, and an empty one
// matches nothing.
class Exclusions {
 public:
  Exclusions(std::string_view patterns, bool ignoreCase);

  bool LeavesOutFile(std::string_view name) const { return Matches(files_, name); }
  bool LeavesOutFolder(std::string_view name) const { return Matches(folders_, name); }

 private:
  bool Matches(const std::vector<std::string>& patterns, std::string_view name) const;

  std::vector<std::string> files_;
  std::vector<std::string> folders_;
  bool ignoreCase_;
};

}  // namespace kestrovane
