#include "callfile/ole_date.h"

namespace kolvento {

double OleTimestamp(CivilDate date, int hour, int minute) {
  const double fraction = static_cast<double>(hour * 3600000 + minute * 60000) / 86400000.0;
  return static_cast<double>(OleDayNumber(date)) + fraction;
}

}  // namespace kolvento
