// The fixed Spanish report page, rendered section by section into a page writer.
#pragma once

#include "analysis/report.h"
#include "html/page_writer.h"

namespace corvanto {

// Writes the whole page of `r` into `w`; `r` is only read. Failures of the destination are
// kept in `w` and returned by its `finish`.
void writePage(PageWriter& w, const Report& r);

} // namespace corvanto
