#pragma once

#include <string>
#include <string_view>

#include "callfile/call_file_reader.h"
#include "conformance/conformance.h"
#include "inspect/file_aggregates.h"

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
//
// Against a scenario, "scenario" follows: the scenario file's SHA-256, the
// seed (null when unknown) and, for a valid file, the conformance test:
//   "scenario":{"sha256":"25141d...","seed":42,"conforms":true,"failing":null,
//     "false_alarm_rate":0.001,"threshold":0.0002,"calls":9901,"duplicates":99,
//     "tests":[{"name":"kinds","p_value":0.43,"statistic":1.7,"degrees":2},...,
//              {"name":"popularity","not_tested":"seed-unknown"}],
//     "population_members":"seed-unknown"}
// "population_members" is "checked" when the seed's population was looked
// up for every number, null when the scenario has no population.
// "conforms" is null when no test could be made.
struct ScenarioJudgement {
  std::string_view sha256;
  std::optional<std::uint32_t> seed;
  const ConformanceVerdict* conformance = nullptr;  // for a valid file
};

std::string VerdictJson(std::string_view file, const ReadOutcome& outcome,
                        const ScenarioJudgement* judgement = nullptr);
std::string UnreadableVerdictJson(std::string_view file, std::string_view message);

// kolvento-inspect --summary json: the verdict, and in "summary" the numbers
// behind a picture of the file (FileAggregates): of every entry of a valid
// file, of the entries before the break of an invalid one ("partial": true).
//   {"file":"a.XR6","valid":true,...,"summary":{"entries":1000,"kinds":[611,199,41,149],
//    "number_shapes":{...},"number_lengths":{"9":..},"by_weekday_and_hour":[[24 counts] x 7],
//    "earliest":"...","latest":"...","period":"day","calls_per_period":[["2004-03-07",3],...],
//    "recurrence":{"exact":true,"distinct":998,"top":[["123456789",2],...],
//                  "calls_per_number":[[1,996],[2,2]]},
//    "recording_durations":{"bin_ms":250,"counts":[[4750,12],...],"total_ms":..,"longest_ms":..},
//    "partial":false}}
std::string SummaryJson(std::string_view file, const ReadOutcome& outcome, const ScenarioJudgement* judgement,
                        FileAggregates& aggregates);

}  // namespace kolvento
