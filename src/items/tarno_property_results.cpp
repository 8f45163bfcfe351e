// Result links of tarno_property: series and extremes bound by the case model.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "items/tarno_property.h"

namespace {

// Series reads and extreme reads report an unbound link with different texts; a bad element number
// gives not_within in both kinds of read.
constexpr const char* not_within = "Element not within total number of elements";
constexpr const char* not_loaded = "Data is not loaded yet, please load data first";
constexpr const char* extreme_not_loaded = "Data not loaded";

}  // namespace

// Each series and extreme read starts here, so a disused property refuses reads even while its
// links are still bound; binding and clearing links skip this check.
void tarno_property::check_not_disused() const {
  if (disused) {
    throw std::runtime_error("Component is disused");
  }
}

// Callers check 0 to number_of_elements first, since nothing here does; with 3 elements the list
// is grown to 4 entries, 0 through 3, and it is only ever grown here, never shrunk.
tarno_property::element_links& tarno_property::links_of(std::size_t element) {
  std::vector<element_links>& elements = links.ensure().elements;
  const std::size_t size = static_cast<std::size_t>(number_of_elements) + 1;
  if (elements.size() < size) {
    elements.resize(size);
  }
  return elements[element];
}

// Read-side lookup that creates nothing: no links yet, a negative element or one beyond the list
// gives nullptr, which the getters report as not loaded.
const tarno_property::element_links* tarno_property::links_at(int element) const {
  if (!links || element < 0 || static_cast<std::size_t>(element) >= links->elements.size()) {
    return nullptr;
  }
  return &links->elements[static_cast<std::size_t>(element)];
}

// The whole-property series is kept beside the element list, not in entry 0, so get_series() and
// get_series(0) read different links.
void tarno_property::set_series_by_ref(std::vector<float>* series_values) {
  if (!has_series()) {
    throw std::runtime_error(fixed->description + " property has no series");
  }
  links.ensure().series = series_values;
}

void tarno_property::set_series_pipe_by_ref(int element, std::vector<float>* series_values) {
  const std::string& description = fixed->description;
  if (!has_series()) {
    throw std::runtime_error(description + " property has no series");
  }
  // A property off a pipe refuses element series, though set_extremes still takes element 0 there.
  if (number_of_elements <= 0) {
    throw std::runtime_error(description + " is not from a pipe");
  }
  if (element < 0 || element > number_of_elements) {
    throw std::runtime_error(description + " has only " + std::to_string(number_of_elements) +
                             " element");
  }
  links_of(static_cast<std::size_t>(element)).series = series_values;
}

// Whole-property extremes are entry 0 of the element list, so get_extr_min() and get_extr_min(0)
// read the same link.
void tarno_property::set_extremes(float* min, float* max, float* time_of_min, float* time_of_max) {
  set_extremes(0, min, max, time_of_min, time_of_max);
}

void tarno_property::set_extremes(int element, float* min, float* max, float* time_of_min,
                                  float* time_of_max) {
  if (element < 0 || element > number_of_elements) {
    throw std::runtime_error(not_within);
  }
  element_links& at = links_of(static_cast<std::size_t>(element));
  at.min = min;
  at.max = max;
  at.time_of_min = time_of_min;
  at.time_of_max = time_of_max;
}

void tarno_property::set_number_of_elements(int n) {
  // max_elements is the largest value the 29-bit field can hold, so this check keeps the
  // assignment below from being cut short.
  if (n < 0 || n > max_elements) {
    throw std::runtime_error(fixed->description + " cannot have " + std::to_string(n) +
                             " elements");
  }
  // Links are kept; lists not made yet are made at their length when bound.
  if (links) {
    // Shrinking drops the links of elements above n; growing adds null links, which read as not
    // loaded.
    links->elements.resize(static_cast<std::size_t>(n) + 1);
  }
  number_of_elements = n;
}

void tarno_property::clear_result_links() {
  if (links) {
    links->series = nullptr;
    std::fill(links->elements.begin(), links->elements.end(), element_links{});
  }
}

std::vector<float> tarno_property::get_series() const {
  check_not_disused();
  if (!links || links->series == nullptr) {
    throw std::runtime_error(not_loaded);
  }
  // Returns a copy of the bound vector as it is now; the pointer is followed, so that vector must
  // still exist.
  return *links->series;
}

std::vector<float> tarno_property::get_series(int element) const {
  check_not_disused();
  if (element < 0 || element > number_of_elements) {
    throw std::runtime_error(not_within);
  }
  const element_links* at = links_at(element);
  if (at == nullptr || at->series == nullptr) {
    throw std::runtime_error(not_loaded);
  }
  return *at->series;
}

std::vector<std::vector<float>> tarno_property::get_series_pipe() const {
  check_not_disused();
  // Only 0 elements is refused; with n elements the result holds n + 1 series, and the first
  // element without a bound series makes the whole call throw.
  if (number_of_elements == 0) {
    throw std::runtime_error(fixed->description + " does not belong to a pipe");
  }
  std::vector<std::vector<float>> all;
  all.reserve(static_cast<std::size_t>(number_of_elements) + 1);
  for (int element = 0; element <= number_of_elements; ++element) {
    all.push_back(get_series(element));
  }
  return all;
}

// The member pointer picks which of the four links is read, so one body serves minimum, maximum
// and both times; the checks run disused, then range, then bound.
float tarno_property::extreme(float* element_links::*link, int element) const {
  check_not_disused();
  if (element < 0 || element > number_of_elements) {
    throw std::runtime_error(not_within);
  }
  const element_links* at = links_at(element);
  if (at == nullptr || at->*link == nullptr) {
    throw std::runtime_error(extreme_not_loaded);
  }
  return *(at->*link);
}

// Unlike get_series_pipe, a property with 0 elements is not refused: it yields the single value of
// entry 0, and any unbound element throws.
std::vector<float> tarno_property::extremes_pipe(float* element_links::*link) const {
  check_not_disused();
  std::vector<float> values;
  values.reserve(static_cast<std::size_t>(number_of_elements) + 1);
  for (int element = 0; element <= number_of_elements; ++element) {
    values.push_back(extreme(link, element));
  }
  return values;
}

float tarno_property::get_extr_min() const {
  return extreme(&element_links::min, 0);
}
float tarno_property::get_extr_max() const {
  return extreme(&element_links::max, 0);
}
float tarno_property::get_extr_tmin() const {
  return extreme(&element_links::time_of_min, 0);
}
float tarno_property::get_extr_tmax() const {
  return extreme(&element_links::time_of_max, 0);
}
float tarno_property::get_extr_min(int element) const {
  return extreme(&element_links::min, element);
}
float tarno_property::get_extr_max(int element) const {
  return extreme(&element_links::max, element);
}
float tarno_property::get_extr_tmin(int element) const {
  return extreme(&element_links::time_of_min, element);
}
float tarno_property::get_extr_tmax(int element) const {
  return extreme(&element_links::time_of_max, element);
}
std::vector<float> tarno_property::get_extr_min_pipe() const {
  return extremes_pipe(&element_links::min);
}
std::vector<float> tarno_property::get_extr_max_pipe() const {
  return extremes_pipe(&element_links::max);
}
std::vector<float> tarno_property::get_extr_tmin_pipe() const {
  return extremes_pipe(&element_links::time_of_min);
}
std::vector<float> tarno_property::get_extr_tmax_pipe() const {
  return extremes_pipe(&element_links::time_of_max);
}
