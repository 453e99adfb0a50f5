#pragma once

// The pop-up calculator's state machine, apart from its buttons: a display
// text, an accumulator, a pending operator and a mode. Keys are the
// characters the buttons send: "0".."9", ".", "+", "-", "*", "/", "=", "#"
// (change sign), "C" (clear) and backspace (character 8). Numbers are shown
// with two decimals in fixed notation, with the decimal separator of the
// format settings given.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/format_settings.h"

namespace norvik {

enum class TCalcMode : std::uint8_t {
  NewNumber = 0,  // the next digit starts a new number
  Typing = 1,     // digits go on the number shown
  Error = 2,      // division by zero; only "C" leaves it
  Overflow = 3,   // a text too long for the display; only "C" leaves it
};

class TCalculatorEngine {
 public:
  // Texts longer than this do not fit the display.
  static constexpr int kDisplayWidth = 17;

  explicit TCalculatorEngine(const TFormatSettings& fs);

  // Shows Value with two decimals; it becomes the last value.
  void SetValue(double Value);
  // Handles one key (see above); other keys are ignored.
  void Key(char Key);
  // Handles the keys of a text one by one.
  void Keys(const std::string& Text);

  const std::string& Display() const { return display_; }
  TCalcMode Mode() const { return mode_; }
  double Accumulator() const { return accumulator_; }
  // The pending operator, 0 for none.
  char Pending() const { return pending_; }
  double LastValue() const { return lastValue_; }
  // The displayed number; false while the display shows "Error" or "Overflow"
  // (accepting then acts as a cancel).
  bool ReadResult(double& Value) const;

  // Called when the display turns to Error or Overflow (the error beep).
  std::function<void()> OnBeep;

 private:
  void ShowText(const std::string& Text);
  void SetMode(TCalcMode Mode);
  double DisplayedNumber() const;
  void ApplyOperator(char Key);

  TFormatSettings fs_;
  std::string display_ = "0";
  TCalcMode mode_ = TCalcMode::NewNumber;
  double accumulator_ = 0;
  double lastValue_ = 0;
  char pending_ = 0;
};

}  // namespace norvik
