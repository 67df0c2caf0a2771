#pragma once
// poppler-glib loaded at run time and bound by name, so that a system without it can still run
// the program (and print through the web view instead).

#include <cairo.h>
#include <gio/gio.h>

#include <memory>
#include <string>

namespace korvia::printing {

// The library the host names in every job and probes for native printing.
inline constexpr const char* kPopplerLibrary = "libpoppler-glib.so.8";

class PopplerLibrary {
 public:
  using Document = void;  // PopplerDocument
  using Page = void;      // PopplerPage

  // Loads the library from `path` and binds every function. Throws std::runtime_error with the
  // loader's description of the problem.
  explicit PopplerLibrary(const std::string& path);
  PopplerLibrary(const PopplerLibrary&) = delete;
  PopplerLibrary& operator=(const PopplerLibrary&) = delete;
  ~PopplerLibrary();

  // From a stream rather than from GBytes: this poppler's new_from_bytes crashes on a wrong
  // password for AES-256 documents, while the stream path reports it.
  Document* (*document_new_from_stream)(GInputStream* stream, goffset length, const char* password,
                                        GCancellable* cancellable, GError** error) = nullptr;
  int (*document_get_n_pages)(Document* document) = nullptr;
  Page* (*document_get_page)(Document* document, int index) = nullptr;
  void (*page_get_size)(Page* page, double* width, double* height) = nullptr;
  void (*page_render_for_printing)(Page* page, cairo_t* cairo) = nullptr;
  GQuark (*error_quark)() = nullptr;

 private:
  void* handle_ = nullptr;
};

// True when the library can be loaded and has every function the worker uses.
bool poppler_available(const std::string& path = kPopplerLibrary);

}  // namespace korvia::printing
