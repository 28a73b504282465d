#include "synthesis/number_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

namespace kolvento {
namespace {

// The set answers as a set of strings does: numbers that differ only in
// length or in a leading zero are different numbers, every length from 1 to
// 31 digits counts all its digits (16 of them fill the first word), and a
// number is in once however often it is added.
TEST(NumberSetTest, AnswersAsASetOfStrings) {
  const std::string long_number(31, '9');
  const std::string rows[] = {"0",
                              "00",
                              "000",
                              "1",
                              "01",
                              "10",
                              "0000000000000000",
                              "00000000000000000",
                              "1234567890123456",
                              "1234567890123457",
                              "12345678901234560",
                              "9999999999999999999999999999998",
                              long_number};
  NumberSet set;
  std::set<std::string> expected;
  for (const std::string& number : rows) {
    EXPECT_FALSE(set.Contains(number)) << number;
    EXPECT_TRUE(set.Insert(number)) << number;
    EXPECT_FALSE(set.Insert(number)) << number << " added twice";
    expected.insert(number);
    for (const std::string& other : rows) EXPECT_EQ(set.Contains(other), expected.contains(other)) << other;
  }
  EXPECT_EQ(set.size(), expected.size());
}

// Many random numbers of many lengths, against std::set, through every
// growth of the table.
TEST(NumberSetTest, HoldsManyNumbersAsASetOfStringsDoes) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> length(1, 31);
  std::uniform_int_distribution<int> digit(0, 9);
  NumberSet set;
  std::set<std::string> expected;
  for (int i = 0; i < 200000; ++i) {
    std::string number(static_cast<std::size_t>(length(random) % 6 + 1), '0');
    if (i % 7 == 0) number.resize(static_cast<std::size_t>(length(random)), '0');
    for (char& c : number) c = static_cast<char>('0' + digit(random));
    EXPECT_EQ(set.Insert(number), expected.insert(number).second) << number;
  }
  EXPECT_EQ(set.size(), expected.size());
  for (const std::string& number : expected) ASSERT_TRUE(set.Contains(number)) << number;
}

}  // namespace
}  // namespace kolvento
