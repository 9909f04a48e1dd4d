// Saving a report as its self-contained HTML page in a new file.
#include "html/html.h"

#include "base/file_io.h"
#include "html/page.h"

namespace corvanto {

Error SaveHTML(const std::string& path, const Report& r) {
  Result<OutputFile> created = CreateNewOutputFile(path);
  if (Failed(created.Err)) return created.Err;
  OutputFile& file = created.Value;
  PageWriter w([&file](std::string_view chunk) { return file.write(chunk); });
  writePage(w, r);
  Error written = w.finish();
  // A page that could not be written whole is removed; otherwise everything has been handed to
  // the system by now and a failure to close changes nothing the caller could act on.
  if (Failed(written)) {
    DiscardUnfinished(file, path);
    return written;
  }
  file.close();
  return written;
}

} // namespace corvanto
