#pragma once

#include <string>

#include "inspect/inspect_outputs.h"
#include "inspect/inspection.h"

namespace kolvento {

// Reads one input with the pull reader, handing each sound entry to
// everything that takes it (the summary, the export, the extraction and its
// labels, the aggregates, the recordings the report shows, the conformance
// counts, the progress line), then tells its verdict in the forms asked
// for. False when the run is to go no further: stopped, or the results can
// no longer be written.
bool InspectFile(Inspection& inspection, InspectOutputs& outputs, const std::string& path);

}  // namespace kolvento
