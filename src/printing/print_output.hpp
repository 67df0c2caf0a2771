#pragma once
// Where the worker's PDF stream of sheets goes: a CUPS print job, or a file for the dialog's
// "Print to File" printer.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include "printing/placement.hpp"
#include "printing/sheet_settings.hpp"

namespace korvia::printing {

// A job failure whose text is shown to the user as is.
class PrintFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PrintOutput {
 public:
  virtual ~PrintOutput() = default;
  // The sheet every page is placed on.
  virtual DeviceCaps caps() const = 0;
  // False once the printer stopped accepting data.
  virtual bool write(const unsigned char* data, std::size_t size) = 0;
  // Completes the job; false when the printer did not take it.
  virtual bool finish() = 0;
  // Withdraws the job; whatever was sent is dropped.
  virtual void abort() = 0;
};

// A job on the CUPS destination `device`, its stream typed application/pdf. Throws PrintFailure:
// "The printer “{device}” is not available." or "The printer did not accept the job."
std::unique_ptr<PrintOutput> start_cups_output(const std::string& device,
                                               const std::string& job_name,
                                               const SheetSettings& settings);

// A PDF file at the file URI `uri`, replaced only once complete. Throws PrintFailure.
std::unique_ptr<PrintOutput> start_file_output(const std::string& uri,
                                               const SheetSettings& settings);

}  // namespace korvia::printing
