// The version record of the engine library. A library name of the Windows
// form ("TarnoEngine_native64.dll") is looked up under its Linux file name
// (libTarnoEngine_native64.so); the dynamic loader resolves a bare name by its
// search order and finds the copy already loaded with this library.

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <string>

#include "model/tarno_model.h"
#include "tarno_engine/trn_version.h"

namespace {

using version_query = int (*)(trn_version_info*);

constexpr const char* query_name = "TRN_GET_VERSION";

std::string linux_library_name(const std::string& name) {
  const std::string windows_suffix = ".dll";
  if (name.size() <= windows_suffix.size() ||
      name.compare(name.size() - windows_suffix.size(), windows_suffix.size(), windows_suffix) !=
          0) {
    return name;
  }
  const std::size_t slash = name.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  return name.substr(0, base) + "lib" +
         name.substr(base, name.size() - base - windows_suffix.size()) + ".so";
}

struct library_closer {
  void operator()(void* handle) const { dlclose(handle); }
};

}  // namespace

std::string tarno_model::format_file_version(std::uint32_t product_ms, std::uint32_t file_ms,
                                             std::uint32_t file_ls) {
  // Major part of the product version, then minor, build and revision of the
  // file version, each an unsigned 16-bit number.
  char text[24];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", product_ms >> 16, file_ms & 0xFFFFu,
                file_ls >> 16, file_ls & 0xFFFFu);
  return text;
}

int tarno_model::GetFileVersion(const char* file_name, std::string& version) {
  if (file_name == nullptr) {
    return 1;
  }
  std::unique_ptr<void, library_closer> library(
      dlopen(linux_library_name(file_name).c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!library) {
    return 1;
  }
  auto query = reinterpret_cast<version_query>(dlsym(library.get(), query_name));
  if (query == nullptr) {
    return 1;
  }
  trn_version_info info{};
  info.struct_size = sizeof info;
  if (query(&info) != 0) {
    return 2;
  }
  if (info.signature != TRN_VERSION_SIGNATURE) {
    return 3;
  }
  version =
      format_file_version(info.product_version_ms, info.file_version_ms, info.file_version_ls);
  return 0;
}
