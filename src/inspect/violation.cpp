#include "inspect/violation.h"

namespace kolvento {

std::string_view RuleName(Rule rule) {
  switch (rule) {
    case Rule::kIncompleteRecord: return "niepełny rekord";
    case Rule::kReservedByte: return "bajt zastrzeżony różny od zera";
    case Rule::kKindRange: return "rodzaj spoza 0..3";
    case Rule::kKindWithoutRecording: return "rodzaj 2 lub 3 w pliku z nagraniami";
    case Rule::kTextLength: return "długość tekstu ponad pojemność pola";
    case Rule::kTextDigit: return "znak inny niż cyfra";
    case Rule::kTextPadding: return "niezerowy bajt za tekstem";
    case Rule::kFieldLength: return "zła liczba cyfr w polu";
    case Rule::kNumberShape: return "zły kształt numeru";
    case Rule::kFieldForKind: return "pole niezgodne z rodzajem";
    case Rule::kValueRange: return "wartość poza zakresem";
    case Rule::kValueCopy: return "value999_copy różne od value999";
    case Rule::kTimestampRange: return "data spoza 2001-01-01..2010-12-28";
    case Rule::kTimestampMinute: return "czas nie jest pełną minutą";
    case Rule::kTimestampDay: return "dzień miesiąca po 28.";
    case Rule::kTimestampRounding: return "niedokładne zaokrąglenie czasu";
    case Rule::kRecordingLengthInPlain: return "recording_length różne od 0 w pliku bez nagrań";
    case Rule::kRecordingLength: return "recording_length niezgodne z numerem";
    case Rule::kRecordingHeader: return "zły nagłówek WAV";
    case Rule::kRecordingSamples: return "próbki różne od wbudowanych nagrań cyfr";
    case Rule::kIncompleteRecording: return "niepełne nagranie";
  }
  return "nieznana reguła";
}

std::string DescribeViolation(const Violation& violation) {
  return "wpis " + std::to_string(violation.entry) + ", bajt " + std::to_string(violation.offset) + ": " +
         violation.message;
}

}  // namespace kolvento
