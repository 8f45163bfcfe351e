#ifndef TARNO_TESTS_SUPPORT_COUNTED_NEW_H_
#define TARNO_TESTS_SUPPORT_COUNTED_NEW_H_

// A test executable linked with counted_new.cpp takes every operator new
// and delete of the process from it: each form that takes memory counts one
// allocation and takes it with malloc, each delete gives it back with free,
// so that sanitizer builds see matching pairs.
namespace counted_new {

// Allocations made so far by the process.
long long allocations();

// Allocations made by call.
template <typename Call>
long long allocations_of(Call&& call) {
  const long long before = allocations();
  call();
  return allocations() - before;
}

}  // namespace counted_new

#endif  // TARNO_TESTS_SUPPORT_COUNTED_NEW_H_
