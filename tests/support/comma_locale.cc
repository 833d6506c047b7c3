#include "support/comma_locale.h"

#include <clocale>
#include <cstdio>

namespace tw::testing {

CommaDecimalLocale::CommaDecimalLocale() {
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  previous_numeric_ = current ? current : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return;
  // A locale that exists but keeps "." would make every test here pass for nothing.
  char written[16];
  std::snprintf(written, sizeof written, "%.1f", 1.5);
  if (std::string(written) != "1,5") {
    std::setlocale(LC_NUMERIC, previous_numeric_.c_str());
    return;
  }
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  active_ = true;
}

CommaDecimalLocale::~CommaDecimalLocale() {
  if (!active_) return;
  QLocale::setDefault(previous_default_);
  std::setlocale(LC_NUMERIC, previous_numeric_.c_str());
}

}  // namespace tw::testing
