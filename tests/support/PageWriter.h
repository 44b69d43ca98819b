#pragma once
// The report writer alone, for tests of the output layer and the channels below it: its
// pages stamped with the golden pages' moment, and no page screen, so no console and no
// program state.
#include "output/ReportWriter.h"

namespace telvaran::testing {

struct PageWriter {
    const FixedClock clock{"12-22-2026", "10:00:00"};
    ReportWriter writer{clock};
};

}  // namespace telvaran::testing
