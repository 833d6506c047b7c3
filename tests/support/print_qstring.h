#ifndef TUNEWRIGHT_TESTS_SUPPORT_PRINT_QSTRING_H_
#define TUNEWRIGHT_TESTS_SUPPORT_PRINT_QSTRING_H_

#include <ostream>

#include <QString>

// Failure messages show texts as texts (QString and QStringList, whose elements GoogleTest
// prints through this too), not as arrays of 2-byte objects. In the global namespace, where
// GoogleTest finds it for QString.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

#endif  // TUNEWRIGHT_TESTS_SUPPORT_PRINT_QSTRING_H_
