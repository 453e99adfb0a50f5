/*
 * Runs a pocket calculator one key at a time, with the display text as its working number. Digits
 * edit that text; an operator first carries out the pending one on the accumulator and the shown
 * number, then stores the result and waits for the next number. Error and Overflow are stop modes
 * that lock the keys until C clears the state.
 */
#include "common/calculator_engine.h"

#include <algorithm>
#include <cctype>

#include "platform/core/conversions.h"

namespace norvik {

namespace {

bool IsStopMode(TCalcMode mode) {
  return mode == TCalcMode::Error || mode == TCalcMode::Overflow;
}

bool HasDigit(const std::string& text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

TCalculatorEngine::TCalculatorEngine(const TFormatSettings& fs) : fs_(fs) {}

void TCalculatorEngine::SetValue(double Value) {
  lastValue_ = Value;
  // The display gets two decimals while lastValue_ keeps the full value.
  ShowText(FloatToStrF(Value, TFloatFormat::ffFixed, 15, 2, fs_));
}

void TCalculatorEngine::ShowText(const std::string& Text) {
  // Text that does not fit is never cut; the display changes to the overflow message instead.
  if (static_cast<int>(Text.size()) > kDisplayWidth) {
    SetMode(TCalcMode::Overflow);
    return;
  }
  display_ = Text;
}

void TCalculatorEngine::SetMode(TCalcMode Mode) {
  mode_ = Mode;
  if (!IsStopMode(Mode)) return;
  display_ = Mode == TCalcMode::Error ? "Error" : "Overflow";
  if (OnBeep) OnBeep();
}

double TCalculatorEngine::DisplayedNumber() const {
  double value = 0;
  return TryStrToFloat(display_, value, fs_) ? value : 0;
}

bool TCalculatorEngine::ReadResult(double& Value) const {
  if (IsStopMode(mode_)) return false;
  return TryStrToFloat(display_, Value, fs_);
}

// Works strictly left to right, without precedence. The result is read back from the display, so
// calculation goes on with the rounded number: after C, 1/3*3= shows 0.33 and then 0.99.
void TCalculatorEngine::ApplyOperator(char Key) {
  const double shown = DisplayedNumber();
  switch (pending_) {
    case '*': SetValue(shown * accumulator_); break;
    case '+': SetValue(shown + accumulator_); break;
    case '-': SetValue(accumulator_ - shown); break;
    case '/':
      if (shown != 0) {
        SetValue(accumulator_ / shown);
      } else {
        // The accumulator and the pending operator stay as they were; C resets them.
        SetMode(TCalcMode::Error);
      }
      break;
    default: break;  // "=" or nothing pending
  }
  // A result too long for the display stays an overflow: going on would
  // reuse the number shown before it as the result.
  if (IsStopMode(mode_)) return;
  mode_ = TCalcMode::NewNumber;
  accumulator_ = DisplayedNumber();
  pending_ = Key;
}

void TCalculatorEngine::Key(char Key) {
  char key = static_cast<char>(std::toupper(static_cast<unsigned char>(Key)));
  // Both the point and the local separator reach the same case below.
  if (key == fs_.DecimalSeparator) key = '.';
  if (IsStopMode(mode_) && key != 'C') return;
  const std::string separator(1, fs_.DecimalSeparator);
  switch (key) {
    case 8:
      if (!display_.empty()) display_.pop_back();
      // A display left without a digit ("" or a lone "-") reads as zero.
      if (!HasDigit(display_)) display_ = "0";
      mode_ = TCalcMode::Typing;
      break;
    // Subtracting from 0.0 keeps zero positive, where a plain negation would give minus zero.
    case '#': SetValue(0.0 - DisplayedNumber()); break;
    case '+':
    case '-':
    case '*':
    case '/':
    case '=': ApplyOperator(key); break;
    case '.':
      // After an operator (or a value set) the separator starts a new number.
      if (mode_ == TCalcMode::NewNumber) {
        ShowText("0" + separator);
      } else if (display_.find(fs_.DecimalSeparator) == std::string::npos) {
        ShowText(display_ + separator);
      }
      // ShowText may just have set Overflow, which must not be overwritten.
      if (!IsStopMode(mode_)) mode_ = TCalcMode::Typing;
      break;
    case 'C':
      mode_ = TCalcMode::NewNumber;
      display_ = "0";
      accumulator_ = 0;
      pending_ = 0;
      break;
    default:
      if (key < '0' || key > '9') return;
      // A lone 0 is replaced, so 0 then 5 shows 5, not 05.
      if (mode_ == TCalcMode::NewNumber || (mode_ == TCalcMode::Typing && display_ == "0")) {
        display_.clear();
      }
      // Set before ShowText, so that an overflow found there remains in force.
      mode_ = TCalcMode::Typing;
      ShowText(display_ + key);
      break;
  }
}

void TCalculatorEngine::Keys(const std::string& Text) {
  for (char c : Text) Key(c);
}

}  // namespace norvik
