/*
 * Sends a print job to a CUPS destination as one PDF document. start_cups_output connects, looks
 * up the named destination and its info, and picks the paper that decides the device capabilities.
 * It then creates the job and starts its document. The returned CupsOutput streams bytes with
 * write() and ends with finish() or abort(). A CupsOutput destroyed before it ends aborts, which
 * cancels the job over a new connection.
 */
#include <cups/cups.h>

#include "printing/print_output.hpp"

namespace korvia::printing {
namespace {

struct DestsDeleter {
  // cupsGetNamedDest gives a single destination, freed as a list of one.
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct InfoDeleter {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
struct HttpDeleter {
  void operator()(http_t* http) const { httpClose(http); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestsDeleter>;
using InfoPtr = std::unique_ptr<cups_dinfo_t, InfoDeleter>;
using HttpPtr = std::unique_ptr<http_t, HttpDeleter>;

HttpPtr connect_to_server() {
  // Uses the default server, port and encryption; the 1 asks for a blocking connection and 30000
  // is the connect timeout in milliseconds.
  return HttpPtr(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              30000, nullptr));
}

// Example: a width of 21000 becomes 210.
PaperGeometry geometry_of(const cups_size_t& size) {
  // CUPS measures in hundredths of millimetres.
  return {size.width / 100.0, size.length / 100.0, size.left / 100.0,
          size.top / 100.0,   size.right / 100.0,  size.bottom / 100.0};
}

// The chosen paper as CUPS knows it for this printer, with the printer's own unprintable margins;
// the dialog's page setup when CUPS does not know the name; else the printer's default paper.
PaperGeometry choose_paper(http_t* http, cups_dest_t* dest, cups_dinfo_t* info,
                           const SheetSettings& settings) {
  cups_size_t size{};
  if (settings.paper_name && cupsGetDestMediaByName(http, dest, info, settings.paper_name->c_str(),
                                                    CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
    return geometry_of(size);
  }
  if (settings.paper) return *settings.paper;
  if (cupsGetDestMediaDefault(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
    return geometry_of(size);
  }
  // Last resort when CUPS reports no default either: a fixed 210 by 297 sheet with zero margins.
  return {210, 297, 0, 0, 0, 0};
}

class CupsOutput final : public PrintOutput {
 public:
  CupsOutput(HttpPtr http, DestPtr dest, InfoPtr info, int job_id, DeviceCaps caps)
      : http_(std::move(http)),
        dest_(std::move(dest)),
        info_(std::move(info)),
        job_id_(job_id),
        caps_(caps) {}

  ~CupsOutput() override {
    if (!ended_) abort();
  }

  DeviceCaps caps() const override { return caps_; }

  // True while the server keeps answering Continue; once abort() has dropped the connection,
  // always false.
  bool write(const unsigned char* data, std::size_t size) override {
    if (!http_) return false;
    return cupsWriteRequestData(http_.get(), reinterpret_cast<const char*>(data), size) ==
           HTTP_STATUS_CONTINUE;
  }

  bool finish() override {
    // Marked ended first, even when finishing fails, so the destructor never cancels a job whose
    // document was finished or attempted.
    ended_ = true;
    if (!http_) return false;
    return cupsFinishDestDocument(http_.get(), dest_.get(), info_.get()) == IPP_STATUS_OK;
  }

  void abort() override {
    ended_ = true;
    // The connection is in the middle of the document; drop it and cancel on a fresh one.
    http_.reset();
    if (HttpPtr http = connect_to_server()) cupsCancelDestJob(http.get(), dest_.get(), job_id_);
  }

 private:
  HttpPtr http_;
  DestPtr dest_;
  InfoPtr info_;
  int job_id_;
  DeviceCaps caps_;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<PrintOutput> start_cups_output(const std::string& device,
                                               const std::string& job_name,
                                               const SheetSettings& settings) {
  const std::string not_available = "The printer \u201c" + device + "\u201d is not available.";
  if (device.empty()) throw PrintFailure(not_available);
  HttpPtr http = connect_to_server();
  if (!http) throw PrintFailure(not_available);
  DestPtr dest(cupsGetNamedDest(http.get(), device.c_str(), nullptr));
  if (!dest) throw PrintFailure(not_available);
  InfoPtr info(cupsCopyDestInfo(http.get(), dest.get()));
  if (!info) throw PrintFailure(not_available);

  // The capabilities come from the chosen paper and orientation, and they stay fixed for the life
  // of the output.
  const DeviceCaps caps = device_caps_for(
      choose_paper(http.get(), dest.get(), info.get(), settings), settings.landscape);

  // Copies and collation are produced by the worker itself, so none are asked of CUPS.
  int job_id = 0;
  if (cupsCreateDestJob(http.get(), dest.get(), info.get(), &job_id, job_name.c_str(), 0,
                        nullptr) != IPP_STATUS_OK) {
    throw PrintFailure("The printer did not accept the job.");
  }
  // The final 1 marks this as the job's last document. If the document does not start, the job
  // just created is cancelled on a fresh connection, as abort() does.
  if (cupsStartDestDocument(http.get(), dest.get(), info.get(), job_id, job_name.c_str(),
                            CUPS_FORMAT_PDF, 0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
    http.reset();
    if (HttpPtr fresh = connect_to_server()) cupsCancelDestJob(fresh.get(), dest.get(), job_id);
    throw PrintFailure("The printer did not accept the job.");
  }
  // The connection, destination and info pass to the output, which holds them until it is
  // destroyed.
  return std::make_unique<CupsOutput>(std::move(http), std::move(dest), std::move(info), job_id,
                                      caps);
}

}  // namespace korvia::printing
