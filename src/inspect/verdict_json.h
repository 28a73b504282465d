#pragma once

#include <string>
#include <string_view>

#include "callfile/call_file_walker.h"

namespace kolvento {

// kolvento-inspect --verdict json: one JSON object per file, for a test
// harness to compare with a damage manifest without reading Polish text.
//   {"file":"a.XA6","valid":true,"format":"recordings","entries":81}
//   {"file":"b.XA6","valid":false,"rule":"text-not-digit","entry":2,"offset":38146,"message":"wpis 2, ..."}
//   {"file":"c.XA6","valid":false,"rule":null,"message":"nie można odczytać pliku: ..."}
// The rule is its stable id; the message is the one line the inspector
// prints on the standard error. A file name that is not UTF-8 is carried as
// json::AddName does, with "file_hex" after it. Each object ends with a
// newline.
std::string VerdictJson(std::string_view file, const WalkResult& walk);
std::string UnreadableVerdictJson(std::string_view file, std::string_view message);

}  // namespace kolvento
