/*
 * Loads the rendering library with dlopen and binds each function pointer of PopplerLibrary by
 * name. The object is fully bound or the constructor throws, and its destructor closes the handle.
 * poppler_available probes the library by building one such object and discarding it.
 */
#include "printing/poppler_library.hpp"

#include <dlfcn.h>

#include <stdexcept>

namespace korvia::printing {
namespace {

std::string loader_error(const char* fallback) {
  const char* text = dlerror();
  // dlerror can answer null, and then the symbol name or path passed in becomes the message.
  return text != nullptr ? text : fallback;
}

template <typename Function>
void bind(void* handle, const char* name, Function& target) {
  // Clearing any stale error first means loader_error reports this lookup and not an earlier one.
  dlerror();
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) throw std::runtime_error(loader_error(name));
  target = reinterpret_cast<Function>(symbol);
}

}  // namespace

PopplerLibrary::PopplerLibrary(const std::string& path) {
  if (path.empty()) throw std::runtime_error("no library was named");
  // Poppler registers GObject types, which can never be unloaded: keep its code mapped.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle_ == nullptr) throw std::runtime_error(loader_error(path.c_str()));
  try {
    bind(handle_, "poppler_document_new_from_stream", document_new_from_stream);
    bind(handle_, "poppler_document_get_n_pages", document_get_n_pages);
    bind(handle_, "poppler_document_get_page", document_get_page);
    bind(handle_, "poppler_page_get_size", page_get_size);
    bind(handle_, "poppler_page_render_for_printing", page_render_for_printing);
    bind(handle_, "poppler_error_quark", error_quark);
  } catch (...) {
    // A throwing constructor never runs the destructor, so the handle is closed here before the
    // exception is rethrown.
    dlclose(handle_);
    throw;
  }
}

PopplerLibrary::~PopplerLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

bool poppler_available(const std::string& path) {
  try {
    // The probe loads and binds everything, then releases it when the scope ends.
    PopplerLibrary library(path);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace korvia::printing
