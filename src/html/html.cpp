// Saving a report as its self-contained HTML page in a new file.
#include "html/html.h"

#include "base/file_io.h"
#include "html/page.h"

namespace corvanto {

Error WritePage(const FileSink& sink, const Report& r) {
  PageWriter w(sink);
  writePage(w, r);
  return w.finish();
}

Error SaveHTML(const std::string& path, const Report& r) {
  return WriteNewFile(path, [&r](const FileSink& sink) { return WritePage(sink, r); });
}

} // namespace corvanto
