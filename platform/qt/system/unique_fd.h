#pragma once

#include <unistd.h>

#include <utility>

namespace kestrovane::qt {

// A file descriptor, closed when it goes out of scope.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Hands the descriptor to an owner that closes it (fdopendir's DIR).
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace kestrovane::qt
