/*
 * Saves a Workbook stream as an OLE2 compound file through libgsf. SaveWorkbook initialises gsf
 * once, opens a stdio output on the path and wraps it in an MS-OLE outfile. It writes the bytes
 * into a child stream named "Workbook", then closes the child, the compound file and the output in
 * that order, throwing WriteError if any step failed.
 */
#include "reportlib/xls/XlsFile.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <memory>
#include <mutex>
#include <string>

namespace orvo::report::xls {
namespace {

struct GObjectUnref {
  // Null-tolerant, so a GPtr whose creation failed can still be destroyed.
  void operator()(void* p) const {
    if (p) g_object_unref(p);
  }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

void InitGsf() {
  static std::once_flag once;
  // call_once runs gsf_init a single time, even when saves start on several threads.
  std::call_once(once, [] { gsf_init(); });
}

// Writes in chunks so that a failure is seen where it happens.
bool WriteAll(GsfOutput* out, const Bytes& data) {
  constexpr std::size_t kChunk = 1 << 16;
  // 150000 bytes go out as 65536, 65536 and 18928.
  for (std::size_t done = 0; done < data.size(); done += kChunk) {
    const std::size_t n = std::min(kChunk, data.size() - done);
    if (!gsf_output_write(out, n, data.data() + done)) return false;
  }
  return true;
}

}  // namespace

void SaveWorkbook(const std::filesystem::path& file, const Bytes& workbookStream) {
  InitGsf();
  GError* error = nullptr;
  // gsf's stdio output writes a temporary file beside the target and renames
  // it over the target when closed.
  GPtr<GsfOutput> sink(gsf_output_stdio_new(file.c_str(), &error));
  if (!sink) {
    // The message is copied before g_error_free releases it.
    std::string why = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    throw WriteError(file.string() + ": " + why);
  }
  GPtr<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
  GPtr<GsfOutput> stream(gsf_outfile_new_child(ole.get(), "Workbook", FALSE));
  const bool written = stream && WriteAll(stream.get(), workbookStream);
  // Each close is attempted even after an earlier step failed.
  const bool streamClosed = stream && gsf_output_close(stream.get());
  const bool oleClosed = gsf_output_close(GSF_OUTPUT(ole.get()));
  // Closing the compound file may already have closed the output.
  const bool sinkClosed = gsf_output_is_closed(sink.get()) || gsf_output_close(sink.get());
  if (!(written && streamClosed && oleClosed && sinkClosed)) {
    // The output's own error is reported when there is one.
    const GError* e = gsf_output_error(sink.get());
    throw WriteError(file.string() + ": " + (e ? e->message : "the file could not be written"));
  }
}

}  // namespace orvo::report::xls
