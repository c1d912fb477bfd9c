/*
 * Exercises the calculator's key handling without a window: a string of keys is played into a
 * `TillCalculatorState`, then its display text and expression line are compared. `press` turns
 * characters into calls and serves both the table of key sequences and the separate tests for
 * change notices, overflow and lenient reading. State carries over between calls to `press`, so a
 * later string continues where the earlier one stopped.
 */
#include "features/till/tools/till_calculator_state.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

// Presses keys written as they read: digits, ".", "+", "-", "*", "/", "=",
// "%", "C", "s" for ± and "b" for backspace.
void press(TillCalculatorState& state, const std::string& keys) {
  for (const char key : keys) {
    switch (key) {
      case '.':
        state.dot();
        break;
      case '%':
        state.percent();
        break;
      case '=':
        state.equals();
        break;
      case 'C':
        state.clear();
        break;
      case 's':
        state.toggleSign();
        break;
      case 'b':
        state.backspace();
        break;
      case '+':
      case '-':
      case '*':
      case '/':
        // `setOp` takes text, and the state itself turns `*` into the × shown in the expression.
        state.setOp(std::string(1, key));
        break;
      default:
        state.digit(key);
    }
  }
}

struct KeysCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::string keys;
  std::string display;
  std::string expression;
};

class TillCalculatorKeysTest : public ::testing::TestWithParam<KeysCase> {};

TEST_P(TillCalculatorKeysTest, ShowsTheDisplayAndTheExpressionLine) {
  TillCalculatorState state;
  press(state, GetParam().keys);
  EXPECT_EQ(state.display(), GetParam().display);
  EXPECT_EQ(state.expression(), GetParam().expression);
}

// Operators run as they come: in `2+3*4=` the `*` first settles 5, then 5 × 4 gives 20. Percent
// divides the display by 100 and ignores the accumulator, so `200+10%` adds 0.1. Digits stop once
// the text has 14 characters, sign and point included, yet a sign or point may still make it 15.
// In `5+7b` the backspace leaves a 0 that does not count as typed, so `*` replaces the plus and
// carries 0 instead of the sum 5.
INSTANTIATE_TEST_SUITE_P(
    Keys, TillCalculatorKeysTest,
    ::testing::Values(KeysCase{"ChainsLeftToRight", "2+3*4=", "20", "5 × 4 ="},
                      KeysCase{"ChainShownWhilePending", "2+3*", "5", "5 ×"},
                      KeysCase{"DivisionByZeroGivesZero", "8/0=", "0", "8 ÷ 0 ="},
                      KeysCase{"EqualsAfterAnOperatorTakesTheDisplay", "5+=", "10", "5 + 5 ="},
                      KeysCase{"SecondEqualsOnlyNormalises", "2+3==", "5", ""},
                      KeysCase{"AnotherOperatorReplacesThePending", "5+-3=", "2", "5 − 3 ="},
                      KeysCase{"PercentOfTheDisplayAlone", "50%", "0.5", ""},
                      KeysCase{"PercentAsSecondOperand", "200*10%=", "20", "200 × 0.1 ="},
                      KeysCase{"PercentNeverOfTheAccumulator", "200+10%=", "200.1", "200 + 0.1 ="},
                      KeysCase{"TenthsAddUpShown", "0.1+0.2=", "0.3", "0.1 + 0.2 ="},
                      KeysCase{"ThirdsRoundedToSixDecimals", "2/3=", "0.666667", "2 ÷ 3 ="},
                      KeysCase{"FifteenthDigitIgnored", "123456789012345", "12345678901234", ""},
                      KeysCase{"SignCountsTowardsTheLimit", "1234567890123s45", "-1234567890123", ""},
                      KeysCase{"PointCountsTowardsTheLimit", "123456789012.345", "123456789012.3", ""},
                      KeysCase{"PointStillAddedAtTheLimit", "12345678901234.", "12345678901234.", ""},
                      KeysCase{"SignStillAddedAtTheLimit", "12345678901234s", "-12345678901234", ""},
                      KeysCase{"BackspaceAfterEqualsDoesNothing", "2+3=b", "5", "2 + 3 ="},
                      KeysCase{"BackspaceAfterAnOperatorDoesNothing", "12+b", "12", "12 +"},
                      KeysCase{"BackspaceOnOneDigitStartsANewNumber", "5+7b3=", "8", "5 + 3 ="},
                      KeysCase{"SignOnZeroDoesNothing", "s", "0", ""},
                      KeysCase{"SignAfterEqualsNegatesTheResult", "2+3=s", "-5", "2 + 3 ="},
                      KeysCase{"DigitAfterSignedResultStartsANewNumber", "2+3=s4", "4", "2 + 3 ="},
                      KeysCase{"OnePointPerNumber", "1..5", "1.5", ""},
                      KeysCase{"PointAfterAnOperatorStartsZeroPoint", "3+.", "0.", "3 +"},
                      KeysCase{"LoneMinusCountsAsZero", "12sbb+3=", "3", "0 + 3 ="},
                      KeysCase{"ClearForgetsThePending", "2+3C4=", "4", ""},
                      KeysCase{"BackspaceToZeroLeavesNoSecondOperand", "5+7b*", "0", "0 ×"},
                      KeysCase{"NegativeZeroShowsZero", "1s*0=", "0", "-1 × 0 ="}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

TEST(TillCalculatorStateTest, EveryChangeIsToldAndIgnoredKeysAreNot) {
  TillCalculatorState state;
  int changes = 0;
  state.onChange([&] { ++changes; });
  press(state, "12345678901234");
  EXPECT_EQ(changes, 14);
  press(state, "5");   // past the limit
  press(state, "+b");  // backspace right after an operator
  // Only `+` adds a notice: the fifteenth digit and the backspace after the operator leave the
  // state as it was.
  EXPECT_EQ(changes, 15);
}

TEST(TillCalculatorStateTest, AResultTooLargeToHoldShowsZero) {
  TillCalculatorState state;
  // `*=` multiplies the display by itself. From nearly 10^14, four rounds reach about 10^224,
  // which a double still holds; the fifth would be about 10^448, past its limit near 1.8 × 10^308,
  // and shows 0.
  press(state, "99999999999999*=*=*=*=");
  EXPECT_GT(state.display().size(), 200u);
  press(state, "*=");
  EXPECT_EQ(state.display(), "0");
}

TEST(TillCalculatorStateTest, TheDisplayReadsAsANumberLeniently) {
  TillCalculatorState state;
  press(state, "12.");
  EXPECT_DOUBLE_EQ(state.displayValue(), 12);
  // The text goes -12., -12, -1, - as the point and both digits are removed.
  press(state, "sbbb");
  EXPECT_EQ(state.display(), "-");
  EXPECT_DOUBLE_EQ(state.displayValue(), 0);
}

}  // namespace
}  // namespace tamberlo
