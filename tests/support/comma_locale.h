#ifndef TUNEWRIGHT_TESTS_SUPPORT_COMMA_LOCALE_H_
#define TUNEWRIGHT_TESTS_SUPPORT_COMMA_LOCALE_H_

#include <string>

#include <QLocale>

namespace tw::testing {

// Puts the process where a Qt program is on a German desktop: the C library's number locale
// (which QCoreApplication takes from the user's environment) and Qt's default locale both
// write "1,5". Restores both when it goes. A machine without the locale leaves everything as
// it was and says so through active(), so the test can skip instead of passing for nothing.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale();
  ~CommaDecimalLocale();
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  bool active() const { return active_; }

 private:
  bool active_ = false;
  std::string previous_numeric_;
  QLocale previous_default_;
};

// The skip message of a test that needs the locale.
inline constexpr const char* kNoCommaLocale =
    "de_DE.UTF-8 is not installed (./tw deps installs it): cannot test a comma-decimal locale";

}  // namespace tw::testing

#endif  // TUNEWRIGHT_TESTS_SUPPORT_COMMA_LOCALE_H_
