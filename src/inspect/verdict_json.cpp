/*
 * Builds a file's verdict as a JSON object and prints it as one line. Verdict picks among three
 * forms by how the read ended: valid, broken by a violation, or unreadable. The public functions
 * wrap it, and SummaryJson adds the aggregates before printing. Keys are added in the order a
 * reader sees them, with the scenario after the verdict's own keys and the summary last.
 */
#include "inspect/verdict_json.h"

#include <nlohmann/json.hpp>

#include "json/json_writer.h"

namespace kolvento {
namespace {

json::Value VerdictOf(std::string_view file) {
  json::Value verdict = json::Value::object();
  json::AddName(verdict, "file", file);
  return verdict;
}

void AddJudgement(json::Value& verdict, const ScenarioJudgement* judgement) {
  // Without a scenario the key is left out altogether, not written as null.
  if (judgement == nullptr) return;
  json::Value scenario = json::Value::object();
  scenario["sha256"] = judgement->sha256;
  // Tests whether a seed is present, not its value, so seed 0 is written as 0 and an unknown one
  // as null.
  scenario["seed"] = judgement->seed ? json::Value(*judgement->seed) : json::Value(nullptr);
  // Without a conformance result the scenario holds just its hash and seed.
  if (const ConformanceVerdict* conformance = judgement->conformance) {
    // With no test made there is nothing to pass or fail, so null keeps a harness from reading it
    // as either.
    scenario["conforms"] = conformance->tested > 0 ? json::Value(conformance->conforms()) : json::Value(nullptr);
    // `failing` is an index into `tests`, written out as that test's name; index 0 is a failure
    // like the others.
    scenario["failing"] = conformance->failing
                              ? json::Value(ConformanceTestIdText(conformance->tests[*conformance->failing].id))
                              : json::Value(nullptr);
    scenario["false_alarm_rate"] = kConformanceFalseAlarmRate;
    scenario["threshold"] = conformance->threshold;
    scenario["calls"] = conformance->calls;
    scenario["duplicates"] = conformance->duplicates;
    json::Value tests = json::Value::array();
    for (const ConformanceTest& test : conformance->tests) {
      json::Value one = json::Value::object();
      one["name"] = ConformanceTestIdText(test.id);
      // A test that was not made gives its reason in place of numbers, so no p-value can be
      // mistaken for a result. It still keeps its place in the list.
      if (test.not_tested == NotTested::kTested) {
        one["p_value"] = test.result.p_value;
        one["statistic"] = test.result.statistic;
        one["degrees"] = test.result.degrees;
      } else {
        one["not_tested"] = NotTestedId(test.not_tested);
      }
      tests.push_back(std::move(one));
    }
    scenario["tests"] = std::move(tests);
    // Whether every number was found in the seed's population.
    scenario["population_members"] = conformance->members == NotTested::kTested ? json::Value("checked")
                                     : conformance->members == NotTested::kSeedUnknown
                                         ? json::Value(NotTestedId(NotTested::kSeedUnknown))
                                         : json::Value(nullptr);
  }
  verdict["scenario"] = std::move(scenario);
}

json::Value UnreadableVerdict(std::string_view file, std::string_view message) {
  json::Value verdict = VerdictOf(file);
  verdict["valid"] = false;
  // Null tells an unreadable file from one that breaks a rule; entry and offset are left out, as
  // no place in the file is known.
  verdict["rule"] = nullptr;
  verdict["message"] = message;
  return verdict;
}

json::Value Verdict(std::string_view file, const ReadOutcome& outcome, const ScenarioJudgement* judgement) {
  // Handled first, as the code below relies on a finished verdict: past the valid branch,
  // `violation` is dereferenced without a check. A judgement passed for an unreadable file is
  // dropped.
  if (outcome.end != ReadEnd::kValid && outcome.end != ReadEnd::kViolation) {
    return UnreadableVerdict(file, outcome.failure.message());
  }
  json::Value verdict = VerdictOf(file);
  if (outcome.end == ReadEnd::kValid) {
    verdict["valid"] = true;
    verdict["format"] = outcome.format == OutputMode::kPlain ? "plain" : "recordings";
    verdict["entries"] = outcome.entries;
    AddJudgement(verdict, judgement);
    return verdict;
  }
  const Violation& violation = *outcome.violation;
  verdict["valid"] = false;
  verdict["rule"] = RuleId(violation.rule);
  verdict["entry"] = violation.entry;
  verdict["offset"] = violation.offset;
  verdict["message"] = DescribeViolation(violation);
  AddJudgement(verdict, judgement);
  return verdict;
}

}  // namespace

std::string VerdictJson(std::string_view file, const ReadOutcome& outcome, const ScenarioJudgement* judgement) {
  return json::Line(Verdict(file, outcome, judgement));
}

std::string UnreadableVerdictJson(std::string_view file, std::string_view message) {
  return json::Line(UnreadableVerdict(file, message));
}

std::string SummaryJson(std::string_view file, const ReadOutcome& outcome, const ScenarioJudgement* judgement,
                        FileAggregates& aggregates) {
  json::Value verdict = Verdict(file, outcome, judgement);
  // The same two ends for which Verdict builds a full answer; an unreadable file gets no summary,
  // and its aggregates are not asked for.
  if (outcome.end == ReadEnd::kValid || outcome.end == ReadEnd::kViolation) {
    json::Value summary = aggregates.Json(outcome.format);
    // Of an invalid file, what its entries before the break hold.
    summary["partial"] = outcome.end != ReadEnd::kValid;
    verdict["summary"] = std::move(summary);
  }
  return json::Line(verdict);
}

}  // namespace kolvento
