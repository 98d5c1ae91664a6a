#include <gtest/gtest.h>

#include <cmath>

#include "rtl/DateTime.h"

using namespace rtl;

namespace {
double At(int Y, int Mo, int D, int H = 0, int Mi = 0, int S = 0, int Ms = 0) {
  double d = 0, t = 0;
  EXPECT_TRUE(TryEncodeDate(Y, Mo, D, d));
  EXPECT_TRUE(TryEncodeTime(H, Mi, S, Ms, t));
  return d + t;
}
}  // namespace

TEST(DateTime, DecodeIsTheInverseOfEncode) {
  struct Case {
    int Y, Mo, D, H, Mi, S, Ms;
  } cases[] = {{1899, 12, 30, 0, 0, 0, 0}, {1980, 1, 1, 0, 0, 0, 0},  {2000, 2, 29, 23, 59, 59, 999},
               {2100, 3, 1, 12, 0, 1, 0},  {1, 1, 1, 0, 0, 0, 0},     {9999, 12, 31, 6, 7, 8, 9},
               {1900, 2, 28, 1, 2, 3, 4},  {2024, 12, 31, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    const TDateTimeParts p = DecodeDateTime(At(c.Y, c.Mo, c.D, c.H, c.Mi, c.S, c.Ms));
    EXPECT_EQ(p.Year, c.Y);
    EXPECT_EQ(p.Month, c.Mo);
    EXPECT_EQ(p.Day, c.D);
    EXPECT_EQ(p.Hour, c.H);
    EXPECT_EQ(p.Min, c.Mi);
    EXPECT_EQ(p.Sec, c.S);
    EXPECT_EQ(p.MSec, c.Ms) << c.Y;
  }
  // Half a millisecond before midnight is the next day, not second 60.
  const TDateTimeParts p = DecodeDateTime(At(2020, 1, 31) + (86400000.0 - 0.4) / 86400000.0);
  EXPECT_EQ(p.Month, 2);
  EXPECT_EQ(p.Day, 1);
  EXPECT_EQ(p.Hour, 0);
}

TEST(DateTime, DosForm) {
  struct Case {
    double Value;
    std::uint32_t Dos;
  } cases[] = {
      {At(1980, 1, 1), 0x00210000},
      {At(1979, 12, 31, 23, 59, 59), 0},   // before the DOS epoch
      {At(2108, 1, 1), 0},                 // after its last year
      {At(2107, 12, 31, 23, 59, 58), 0xFF9FBF7D},
      {At(2025, 1, 11, 12, 0, 0), 0x5A2B6000},
      {At(2025, 1, 11, 12, 0, 3, 900), 0x5A2B6001},  // odd seconds round down to even
  };
  for (const auto& c : cases) EXPECT_EQ(DateTimeToDosDateTime(c.Value), c.Dos) << c.Value;
}

TEST(DateTime, NowIsTheLocalTimeOfThisCentury) {
  const TDateTimeParts p = DecodeDateTime(Now());
  EXPECT_GE(p.Year, 2020);
  EXPECT_LT(p.Year, 2100);
  EXPECT_NE(DateTimeToDosDateTime(Now()), 0u);
}
