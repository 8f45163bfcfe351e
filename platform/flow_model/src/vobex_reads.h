#ifndef FLOW_MODEL_VOBEX_READS_H_
#define FLOW_MODEL_VOBEX_READS_H_

#include <string>
#include <vector>

// Reads of the flow model through the file library: one read-only
// descriptor, closed by the destructor. Every failure is a flow_error naming
// the file, group and element.
namespace flow_model {

class read_only_file {
 public:
  explicit read_only_file(const std::string& path);
  read_only_file(const read_only_file&) = delete;
  read_only_file& operator=(const read_only_file&) = delete;
  ~read_only_file();

  bool has_group(const std::string& group) const;
  // Highest cell written (0 for an empty group).
  int cells(const std::string& group) const;
  int int_attribute(const std::string& group, const std::string& attribute) const;
  // values per cell of cells 1 to count, cell by cell; texts lose trailing
  // blanks and NULs.
  std::vector<std::string> texts(const std::string& group, const std::string& element, int count,
                                 int values = 1) const;
  std::vector<float> reals(const std::string& group, const std::string& element, int count,
                           int values = 1) const;
  std::vector<int> ints(const std::string& group, const std::string& element, int count,
                        int values = 1) const;
  // Values per cell of an element (1 without value dimensions).
  int value_count(const std::string& element) const;
  bool is_integer(const std::string& element) const;

 private:
  void read(const std::string& group, const std::string& element, int count, int room,
            void* buffer) const;
  struct element_info {
    std::string type;
    int width = 0;
    int values = 1;
  };
  element_info inquire(const std::string& element) const;
  [[noreturn]] void fail(const std::string& what) const;

  std::string path_;
  int fd_ = -1;
};

}  // namespace flow_model

#endif  // FLOW_MODEL_VOBEX_READS_H_
