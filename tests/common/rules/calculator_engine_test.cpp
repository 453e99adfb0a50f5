/*
 * Drives the calculator engine with strings of keys and checks the display, the beeps and the
 * result it hands back. A table of key sequences covers typing, operators and the two stopped
 * states, error and overflow; the other tests look at ReadResult and the decimal separator. The
 * engine keeps its state between calls of Keys, so the order of calls within a test matters.
 */
#include "common/calculator_engine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace norvik {
namespace {

struct KeyCase {
  const char* name;
  std::optional<double> start;  // value shown before the keys (ufExecute's start)
  std::string keys;             // '\b' is backspace
  std::string display;
  int beeps;
};

TEST(CalculatorEngineTest, KeySequencesGiveTheDisplay) {
  // Each operator first finishes the one before it: in "2*3+4=" the plus works out 6, and the
  // equals sign makes 10. The start value -5 shows as "-5.00", so three backspaces leave "-5", and
  // the fourth would leave a lone minus, for which 0 is shown.
  const KeyCase cases[] = {
      {"start value shown with two decimals", 12.5, "", "12.50", 0},
      {"a digit after the start value starts a new number", 12.5, "3+4=", "7.00", 0},
      {"the result goes on with the next operator", 12.5, "3+4=*2=", "14.00", 0},
      {"minus takes the display from the accumulator", {}, "10-4=", "6.00", 0},
      {"operators chain left to right", {}, "2*3+4=", "10.00", 0},
      {"division", {}, "9/4=", "2.25", 0},
      {"division by zero is an error with a beep", {}, "8/0=", "Error", 1},
      {"only C leaves the error", {}, "8/0=5+.\b#", "Error", 1},
      {"C clears the error", {}, "8/0=C", "0", 1},
      {"C clears the pending operator", {}, "5+C3=", "3", 0},
      {"sign change", 12.5, "#", "-12.50", 0},
      {"seventeen digits fit", {}, "12345678901234567", "12345678901234567", 0},
      {"the eighteenth digit overflows", {}, "123456789012345678", "Overflow", 1},
      {"overflow holds until C", {}, "123456789012345678" "9=+", "Overflow", 1},
      {"a result too long for the display overflows", {}, "99999999999999*99999999999999=",
       "Overflow", 1},
      {"backspace on one digit shows zero", {}, "7\b", "0", 0},
      {"backspace drops the last character", {}, "123\b", "12", 0},
      {"backspace over a lone minus shows zero", -5, "\b\b\b\b", "0", 0},
      {"zero is replaced by the first digit", {}, "0007", "7", 0},
      {"separator after an operator starts 0.", {}, "12+.5=", "12.50", 0},
      {"separator after the start value starts a new number", 12.5, ".5", "0.5", 0},
      {"a second separator is ignored", {}, "1.2.3", "1.23", 0},
      {"keys are case-insensitive", {}, "5+c", "0", 0},
      {"unknown keys are ignored", {}, "5x+2q=", "7.00", 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new engine, so a pending operator or an error cannot carry over into the
    // next.
    TCalculatorEngine engine(DefaultFormatSettings());
    int beeps = 0;
    engine.OnBeep = [&beeps] { ++beeps; };
    // Asks whether a start value is given, not whether it differs from zero.
    if (c.start) engine.SetValue(*c.start);
    engine.Keys(c.keys);
    EXPECT_EQ(engine.Display(), c.display);
    EXPECT_EQ(beeps, c.beeps);
  }
}

TEST(CalculatorEngineTest, ResultReadsOnlyWhenTheDisplayIsANumber) {
  TCalculatorEngine engine(DefaultFormatSettings());
  engine.SetValue(12.5);
  engine.Keys("*2=");
  double value = 0;
  ASSERT_TRUE(engine.ReadResult(value));
  EXPECT_DOUBLE_EQ(value, 25.0);
  EXPECT_EQ(engine.Mode(), TCalcMode::NewNumber);
  EXPECT_DOUBLE_EQ(engine.Accumulator(), 25.0);
  EXPECT_EQ(engine.Pending(), '=');

  // A marker: after the division by zero ReadResult must return false and leave this value
  // untouched.
  value = 99;
  engine.Keys("/0=");
  EXPECT_EQ(engine.Mode(), TCalcMode::Error);
  EXPECT_FALSE(engine.ReadResult(value));
  EXPECT_DOUBLE_EQ(value, 99.0);

  // Without C the engine would stay in the error state and ignore the digits that follow, so the
  // overflow could not be reached.
  engine.Keys("C");
  engine.Keys("123456789012345678");
  EXPECT_EQ(engine.Mode(), TCalcMode::Overflow);
  EXPECT_FALSE(engine.ReadResult(value));

  // A start value too long for the display overflows at once.
  TCalculatorEngine big(DefaultFormatSettings());
  // Shown as 123456789012345.00, one character more than the seventeen that fit.
  big.SetValue(123456789012345.0);  // 18 characters with its decimals
  EXPECT_EQ(big.Display(), "Overflow");
}

TEST(CalculatorEngineTest, TheSettingsDecimalSeparatorIsTheDot) {
  TFormatSettings fs = DefaultFormatSettings();
  fs.DecimalSeparator = ',';
  TCalculatorEngine engine(fs);
  engine.SetValue(12.5);
  EXPECT_EQ(engine.Display(), "12,50");
  engine.Keys("1,5+1.25=");  // either key types the separator
  EXPECT_EQ(engine.Display(), "2,75");
  double value = 0;
  ASSERT_TRUE(engine.ReadResult(value));
  EXPECT_DOUBLE_EQ(value, 2.75);
}

}  // namespace
}  // namespace norvik
