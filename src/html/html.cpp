// Saving a report as its self-contained HTML page in a new file.
#include "html/html.h"

#include "base/file_io.h"
#include "html/page.h"

namespace corvanto {

Error SaveHTML(const std::string& path, const Report& r) {
  return WriteNewFile(path, [&r](const FileSink& sink) {
    PageWriter w(sink);
    writePage(w, r);
    return w.finish();
  });
}

} // namespace corvanto
