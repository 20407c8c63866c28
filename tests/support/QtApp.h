#pragma once
// The one QApplication of a test program, made on first use and kept until
// the process ends (Qt wants it alive as long as any widget).

#include <QApplication>

#include "tests/support/QtPrinters.h"

namespace orvo::test {

inline QApplication& QtApp() {
  static int argc = 1;
  static char name[] = "orvo-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace orvo::test
