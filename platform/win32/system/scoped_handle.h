#pragma once

#include <windows.h>

#include <utility>

namespace kestrovane::win32 {

// Owns one Windows handle and closes it on every way out of the scope that holds it.
template <typename Traits>
class Scoped {
 public:
  using Handle = typename Traits::Handle;

  Scoped() = default;
  explicit Scoped(Handle handle) : handle_(handle) {}
  ~Scoped() { Reset(); }
  Scoped(Scoped&& other) noexcept : handle_(other.Release()) {}
  Scoped& operator=(Scoped&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != Traits::Invalid(); }
  Handle Release() { return std::exchange(handle_, Traits::Invalid()); }
  void Reset(Handle handle = Traits::Invalid()) {
    if (handle_ != Traits::Invalid()) Traits::Close(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = Traits::Invalid();
};

// CreateFile reports failure as INVALID_HANDLE_VALUE, not as a null handle.
struct FileHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { ::CloseHandle(handle); }
};

// FindFirstFile reports failure as INVALID_HANDLE_VALUE too, but its search ends with FindClose.
struct FindHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { ::FindClose(handle); }
};

// Handles whose failure value is null, released by `Release`.
template <typename H, auto Release>
struct NullHandleTraits {
  using Handle = H;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { Release(handle); }
};

inline void DeleteGdiObject(HGDIOBJ object) {
  ::DeleteObject(object);
}

using ScopedFile = Scoped<FileHandleTraits>;
using ScopedHandle = Scoped<NullHandleTraits<HANDLE, ::CloseHandle>>;  // threads, events
using ScopedFind = Scoped<FindHandleTraits>;
using ScopedRegKey = Scoped<NullHandleTraits<HKEY, ::RegCloseKey>>;
using ScopedWindow = Scoped<NullHandleTraits<HWND, ::DestroyWindow>>;
using ScopedFont = Scoped<NullHandleTraits<HFONT, DeleteGdiObject>>;
using ScopedBitmap = Scoped<NullHandleTraits<HBITMAP, DeleteGdiObject>>;
using ScopedIcon = Scoped<NullHandleTraits<HICON, ::DestroyIcon>>;
using ScopedMenu = Scoped<NullHandleTraits<HMENU, ::DestroyMenu>>;

}  // namespace kestrovane::win32
