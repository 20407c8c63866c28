// The SQL text helpers of the data module.
#include <gtest/gtest.h>

#include "app/store/UniData.h"
#include "tests/support/QtPrinters.h"

namespace orvo {
namespace {

// The text is quoted, milliseconds are dropped and the year is padded to four digits, so 812
// becomes 0812.
TEST(SQLDateTime, IsTheQuotedTextOfTheDateAndTime) {
  struct Case {
    QDateTime value;
    const char* text;
  };
  const Case cases[] = {
      {QDateTime(QDate(2011, 3, 5), QTime(14, 7, 9)), "'2011-03-05 14:07:09'"},
      {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)), "'1999-12-31 23:59:59'"},
      {QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0)), "'2024-02-29 00:00:00'"},
      {QDateTime(QDate(812, 1, 2), QTime(3, 4, 5)), "'0812-01-02 03:04:05'"},
  };
  for (const Case& c : cases) EXPECT_EQ(SQLDateTime(c.value), c.text);
}

TEST(TwoDigits, BothRulesAgreeUpTo99AndDifferAbove) {
  struct Case {
    int n;
    const char* forWindows;  // characters 2-3 of (n + 100) mod 256
    const char* forStore;    // characters 2-3 of n + 100
  };
  // Worked example: for 156, (156 + 100) mod 256 is 0, whose text "0" has no characters 2-3, so
  // the byte rule gives "". For 200 it is 44, giving "4". The plain rule takes "56" from 256 and
  // "00" from 300.
  const Case cases[] = {
      {0, "00", "00"},   {5, "05", "05"},   {7, "07", "07"},   {59, "59", "59"},
      {99, "99", "99"},  {123, "23", "23"}, {155, "55", "55"}, {156, "", "56"},
      {161, "", "61"},   {200, "4", "00"},  {255, "9", "55"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    // The casts keep n within one byte, so 200 and 255 reach the wrapped arithmetic.
    EXPECT_EQ(TwoDigits::ByteWrapped(static_cast<std::uint8_t>(c.n)), c.forWindows);
    EXPECT_EQ(TwoDigits::Plain(static_cast<std::uint8_t>(c.n)), c.forStore);
  }
}

TEST(PeriodInOrder, OnlyTheTimeOfDayCounts) {
  struct Case {
    QTime start;
    QTime end;
    bool inOrder;
  };
  // The cases pass when the end's time of day is later to the second, or when the end falls in
  // hour 00. So 22:00 to 00:30 and even 00:00:01 to 00:00:00 are in order, while equal seconds are
  // not.
  const Case cases[] = {
      {QTime(8, 0), QTime(12, 0), true},
      {QTime(12, 0), QTime(8, 0), false},
      {QTime(12, 0), QTime(12, 0), false},     // equal times
      {QTime(12, 0), QTime(0, 30), true},      // end in hour 00
      {QTime(22, 0), QTime(0, 30), true},
      {QTime(0, 0), QTime(5, 0), true},        // start 00:00:00
      {QTime(13, 0), QTime(0, 0), true},       // end 00:00:00
      {QTime(10, 0, 1), QTime(10, 0, 0), false},
      {QTime(10, 0, 0), QTime(10, 0, 1), true},
      {QTime(10, 0, 0, 500), QTime(10, 0, 0, 900), false},  // milliseconds do not count
      {QTime(0, 0, 1), QTime(0, 0, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.toString() + " to " + c.end.toString());
    EXPECT_EQ(PeriodInOrder(c.start, c.end), c.inOrder);
  }
  // The date part of a date-time plays no part.
  EXPECT_TRUE(PeriodInOrder(QDateTime(QDate(2030, 1, 1), QTime(8, 0)),
                            QDateTime(QDate(2000, 1, 1), QTime(12, 0))));
}

}  // namespace
}  // namespace orvo
