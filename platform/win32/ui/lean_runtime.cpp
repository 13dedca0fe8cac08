// The C++ run-time's failure paths, cut down for the shipped program (linked into kestrovane.exe
// only). Nothing in the program catches the standard library's own exceptions, so each of them
// ends the process; these definitions, found before the library's, end it at once and keep out
// the library's objects that only serve to report such an end:
// - the default terminate handler names the uncaught exception's type, and for that links in
//   the symbol demangler (about 46 KB), in a program that has nowhere to print it;
// - the functions that throw the library's exceptions (length, range, allocation) build them
//   with messages in the library's older string layout, and so link in that whole second
//   std::string (about 90 KB with its unwind tables: on Windows these keep every function of an
//   object that is linked at all);
// - the block of std::make_shared answers std::get_deleter through a type comparison that the
//   library keeps beside its locks for atomic shared_ptr, which the program does not use (about
//   2 KB): it is made here, in the one file built with type information for it. (A
//   std::bad_weak_ptr, thrown where a std::weak_ptr is made a std::shared_ptr, would bring that
//   object back, and the link would then stop at the two definitions.)

#include <bits/functexcept.h>  // declares what is defined here, so that the signatures match

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  std::abort();
}

}  // namespace __gnu_cxx

namespace std {

void __throw_bad_exception() {
  std::abort();
}
void __throw_bad_alloc() {
  std::abort();
}
void __throw_bad_array_new_length() {
  std::abort();
}
void __throw_bad_cast() {
  std::abort();
}
void __throw_bad_typeid() {
  std::abort();
}
void __throw_logic_error(const char*) {
  std::abort();
}
void __throw_domain_error(const char*) {
  std::abort();
}
void __throw_invalid_argument(const char*) {
  std::abort();
}
void __throw_length_error(const char*) {
  std::abort();
}
void __throw_out_of_range(const char*) {
  std::abort();
}
void __throw_out_of_range_fmt(const char*, ...) {
  std::abort();
}
void __throw_runtime_error(const char*) {
  std::abort();
}
void __throw_range_error(const char*) {
  std::abort();
}
void __throw_overflow_error(const char*) {
  std::abort();
}
void __throw_underflow_error(const char*) {
  std::abort();
}

bool _Sp_make_shared_tag::_S_eq(const type_info& type) noexcept {
  return type == typeid(_Sp_make_shared_tag);
}

}  // namespace std
