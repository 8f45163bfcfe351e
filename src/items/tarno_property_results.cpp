// Result links of tarno_property: series and extremes bound by the case model.
#include <stdexcept>
#include <string>

#include "items/tarno_property.h"

namespace {

constexpr const char* not_within = "Element not within total number of elements";
constexpr const char* not_loaded = "Data is not loaded yet, please load data first";
constexpr const char* extreme_not_loaded = "Data not loaded";

template <typename T>
void reset_links(std::vector<T*>& links, std::size_t size) {
  links.resize(size, nullptr);
}

template <typename T>
T* link_at(const std::vector<T*>& links, int element) {
  if (element < 0 || static_cast<std::size_t>(element) >= links.size()) {
    return nullptr;
  }
  return links[static_cast<std::size_t>(element)];
}

}  // namespace

void tarno_property::check_not_disused() const {
  if (disused) {
    throw std::runtime_error("Component is disused");
  }
}

void tarno_property::set_series_by_ref(std::vector<float>* series_values) {
  if (!has_series()) {
    throw std::runtime_error(description + " property has no series");
  }
  series = series_values;
}

void tarno_property::set_series_pipe_by_ref(int element, std::vector<float>* series_values) {
  if (!has_series()) {
    throw std::runtime_error(description + " property has no series");
  }
  if (number_of_elements <= 0) {
    throw std::runtime_error(description + " is not from a pipe");
  }
  if (element < 0 || element > number_of_elements ||
      static_cast<std::size_t>(element) >= element_series.size()) {
    throw std::runtime_error(description + " has only " + std::to_string(number_of_elements) +
                             " element");
  }
  element_series[static_cast<std::size_t>(element)] = series_values;
}

void tarno_property::set_extremes(float* min, float* max, float* time_of_min, float* time_of_max) {
  set_extremes(0, min, max, time_of_min, time_of_max);
}

void tarno_property::set_extremes(int element, float* min, float* max, float* time_of_min,
                                  float* time_of_max) {
  // The four lists always have the same length; a moved-from property has none.
  if (element < 0 || element > number_of_elements ||
      static_cast<std::size_t>(element) >= element_min.size()) {
    throw std::runtime_error(not_within);
  }
  const auto at = static_cast<std::size_t>(element);
  element_min[at] = min;
  element_max[at] = max;
  element_tmin[at] = time_of_min;
  element_tmax[at] = time_of_max;
}

void tarno_property::set_number_of_elements(int n) {
  if (n < 0) {
    throw std::runtime_error(description + " cannot have " + std::to_string(n) + " elements");
  }
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  // Grow every list before recording n, so a failed allocation leaves the
  // count matching lists that are at least that long.
  reset_links(element_series, size);
  reset_links(element_min, size);
  reset_links(element_max, size);
  reset_links(element_tmin, size);
  reset_links(element_tmax, size);
  number_of_elements = n;
}

void tarno_property::clear_result_links() {
  series = nullptr;
  std::fill(element_series.begin(), element_series.end(), nullptr);
  std::fill(element_min.begin(), element_min.end(), nullptr);
  std::fill(element_max.begin(), element_max.end(), nullptr);
  std::fill(element_tmin.begin(), element_tmin.end(), nullptr);
  std::fill(element_tmax.begin(), element_tmax.end(), nullptr);
}

std::vector<float> tarno_property::get_series() const {
  check_not_disused();
  if (series == nullptr) {
    throw std::runtime_error(not_loaded);
  }
  return *series;
}

std::vector<float> tarno_property::get_series(int element) const {
  check_not_disused();
  if (element < 0 || element > number_of_elements) {
    throw std::runtime_error(not_within);
  }
  const std::vector<float>* values = link_at(element_series, element);
  if (values == nullptr) {
    throw std::runtime_error(not_loaded);
  }
  return *values;
}

std::vector<std::vector<float>> tarno_property::get_series_pipe() const {
  check_not_disused();
  if (number_of_elements == 0) {
    throw std::runtime_error(description + " does not belong to a pipe");
  }
  std::vector<std::vector<float>> all;
  all.reserve(static_cast<std::size_t>(number_of_elements) + 1);
  for (int element = 0; element <= number_of_elements; ++element) {
    all.push_back(get_series(element));
  }
  return all;
}

float tarno_property::extreme(const std::vector<float*>& links, int element) const {
  check_not_disused();
  if (element < 0 || element > number_of_elements) {
    throw std::runtime_error(not_within);
  }
  const float* link = link_at(links, element);
  if (link == nullptr) {
    throw std::runtime_error(extreme_not_loaded);
  }
  return *link;
}

std::vector<float> tarno_property::extremes_pipe(const std::vector<float*>& links) const {
  check_not_disused();
  std::vector<float> values;
  values.reserve(static_cast<std::size_t>(number_of_elements) + 1);
  for (int element = 0; element <= number_of_elements; ++element) {
    values.push_back(extreme(links, element));
  }
  return values;
}

float tarno_property::get_extr_min() const {
  return extreme(element_min, 0);
}
float tarno_property::get_extr_max() const {
  return extreme(element_max, 0);
}
float tarno_property::get_extr_tmin() const {
  return extreme(element_tmin, 0);
}
float tarno_property::get_extr_tmax() const {
  return extreme(element_tmax, 0);
}
float tarno_property::get_extr_min(int element) const {
  return extreme(element_min, element);
}
float tarno_property::get_extr_max(int element) const {
  return extreme(element_max, element);
}
float tarno_property::get_extr_tmin(int element) const {
  return extreme(element_tmin, element);
}
float tarno_property::get_extr_tmax(int element) const {
  return extreme(element_tmax, element);
}
std::vector<float> tarno_property::get_extr_min_pipe() const {
  return extremes_pipe(element_min);
}
std::vector<float> tarno_property::get_extr_max_pipe() const {
  return extremes_pipe(element_max);
}
std::vector<float> tarno_property::get_extr_tmin_pipe() const {
  return extremes_pipe(element_tmin);
}
std::vector<float> tarno_property::get_extr_tmax_pipe() const {
  return extremes_pipe(element_tmax);
}
