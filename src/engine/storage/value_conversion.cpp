/*
 * Changes a field's value from one type's stored form to another's, in the buffer that holds it,
 * and converts filter constants into a separate buffer. ConvertFieldValue first lets through
 * values that need no change, then hands the rest to Convert, which picks a function by source
 * type; that function picks by target type. The outcome comes back as a TConverted with bytes of
 * its own, so the source is read to its end before the shared buffer is cleared and filled.
 * ConvertConstantValue takes a narrower set of type pairs through ConstantTo and leaves its result
 * buffer alone on failure. Both entry points turn exceptions into a false answer.
 */
#include "engine/storage/value_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/bcd.h"
#include "engine/storage/field_types.h"
#include "engine/storage/value_text.h"
#include "platform/core/conversions.h"
#include "platform/core/currency.h"

namespace norvik {

namespace {

// Longest text read from a value buffer, as in a short string.
constexpr std::size_t kMaxValueText = 255;

using TBytes = std::vector<std::uint8_t>;

// The outcome of one conversion: the target's stored form, or on failure the
// target's zero value (empty Bytes: a cleared buffer).
struct TConverted {
  bool Ok = false;
  TBytes Bytes;
};

// The width of the stored form is sizeof(T), so callers cast to the exact field type first: an
// int16_t gives two bytes, a double eight.
template <class T>
TBytes BytesOf(T Value) {
  TBytes bytes(sizeof(T));
  std::memcpy(bytes.data(), &Value, sizeof(T));
  return bytes;
}

// Copying bytes puts no alignment demand on Buffer. A buffer shorter than T is not read past its
// end; the bytes of the value it does not reach stay zero.
template <class T>
T Load(std::span<const std::uint8_t> Buffer) {
  T value{};
  std::memcpy(&value, Buffer.data(), std::min(sizeof(T), Buffer.size()));
  return value;
}

template <class T>
TConverted Success(T Value) {
  return {true, BytesOf(Value)};
}

TConverted Failure() {
  return {false, {}};
}

// Still a failure, but the bytes are given, where Failure leaves them empty.
template <class T>
TConverted FailureWith(T ZeroValue) {
  return {false, BytesOf(ZeroValue)};
}

// A text target: written whole with its terminating zero. An empty text comes
// from a failed print.
TConverted TextResult(const std::string& Text) {
  if (Text.empty()) return Failure();
  TBytes bytes(Text.begin(), Text.end());
  bytes.push_back(0);
  return {true, std::move(bytes)};
}

// The text ends at the first zero, the end of the buffer or kMaxValueText, whichever comes first,
// so a terminator is not required: 300 bytes without a zero give a text of 255.
std::string ValueText(std::span<const std::uint8_t> Buffer) {
  const std::size_t limit = std::min(Buffer.size(), kMaxValueText);
  const auto end = std::find(Buffer.begin(), Buffer.begin() + static_cast<std::ptrdiff_t>(limit),
                             std::uint8_t{0});
  return std::string(Buffer.begin(), end);
}

// The first Count bytes of the source's stored form, as they are.
TConverted CutCopy(std::span<const std::uint8_t> Buffer, std::size_t Count) {
  // A field size larger than the buffer must not lead the copy past its end.
  const std::size_t n = std::min(Count, Buffer.size());
  return {true, TBytes(Buffer.begin(), Buffer.begin() + static_cast<std::ptrdiff_t>(n))};
}

bool IsRawType(std::uint8_t Type) {
  return Type == kFieldBytes || Type == kFieldVarBytes;
}

// ---- DECIMAL stored forms -------------------------------------------------------

__int128 PowerOfTen(int Exponent) {
  // Exponent must not be negative, since the loop would then give 1; callers subtract the smaller
  // scale from the larger.
  __int128 value = 1;
  for (int i = 0; i < Exponent; ++i) value *= 10;
  return value;
}

// Digits divided by 10^Exponent, rounded half away from zero.
__int128 DivideRounded(__int128 Digits, int Exponent) {
  const __int128 divisor = PowerOfTen(Exponent);
  const __int128 magnitude = Digits < 0 ? -Digits : Digits;
  // Half the divisor is added to the magnitude and the sign put back afterwards, so both signs
  // round alike: -1250 with Exponent 2 gives (1250 + 50) / 100 = 13, then -13. Exponent 0 changes
  // nothing.
  const __int128 rounded = (magnitude + divisor / 2) / divisor;
  return Digits < 0 ? -rounded : rounded;
}

// Digits (the value times 10^Scale) as a stored form, when it fits 64 bits.
std::optional<std::int64_t> StoredForm(__int128 Digits, std::uint8_t Scale) {
  // The last decimal digit holds the scale and the sign covers the whole number: 12.34 at scale 2
  // has the digits 1234 and is stored as 12342, its negative as -12342. The 128-bit product lets
  // the range be tested before anything is cut to 64 bits.
  const __int128 magnitude = (Digits < 0 ? -Digits : Digits) * 10 + Scale;
  if (magnitude > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
  return static_cast<std::int64_t>(Digits < 0 ? -magnitude : magnitude);
}

// The stored form of a currency value at Scale, when it fits.
std::optional<std::int64_t> CurrencyToBcd(Currency Value, std::uint8_t Scale) {
  if (Scale > kMaxDecimalScale) return std::nullopt;
  const __int128 raw = Value.Raw();
  // Raw counts ten-thousandths, hence the 4. For 1.2345 it is 12345: scale 6 gives 1234500, scale
  // 2 gives 123 after rounding.
  const __int128 digits = Scale >= 4 ? raw * PowerOfTen(Scale - 4) : DivideRounded(raw, 4 - Scale);
  // The form built here only serves as the range test; the value returned is made by
  // CurrencyToBcdComp.
  if (!StoredForm(digits, Scale)) return std::nullopt;
  return CurrencyToBcdComp(Scale, Value);
}

TConverted BcdResult(Currency Value, std::uint8_t Scale) {
  const std::optional<std::int64_t> stored = CurrencyToBcd(Value, Scale);
  if (!stored) return Failure();
  return Success(*stored);
}

// A stored form moved to another scale, rounding half away from zero when
// places are dropped, so that every value of a field keeps the field's scale.
TConverted RescaleBcd(std::int64_t Stored, std::uint8_t Scale) {
  // The remainder takes the sign of the dividend, so -12342 % 10 is -2 and has to be negated to
  // give scale 2.
  const int from = static_cast<int>((Stored < 0 ? -(Stored % 10) : Stored % 10));
  // A stored zero stays all zero bytes and gains no scale digit. A value already at the right
  // scale is returned as it is.
  if (Stored == 0 || from == Scale) return Success(Stored);
  if (Scale > kMaxDecimalScale) return Failure();
  // Dropping the scale digit leaves the digits with their sign, as the division truncates toward
  // zero: -12342 gives -1234.
  const __int128 digits = static_cast<__int128>(Stored) / 10;
  // From 12342 (12.34), scale 4 gives the digits 123400, stored as 1234004; scale 1 gives 123,
  // stored as 1231.
  const __int128 moved =
      Scale > from ? digits * PowerOfTen(Scale - from) : DivideRounded(digits, from - Scale);
  const std::optional<std::int64_t> result = StoredForm(moved, Scale);
  if (!result) return Failure();
  return Success(*result);
}

// ---- Numbers -------------------------------------------------------------------

// A whole number into a number target; a value outside the target's range
// fails rather than keeping some of its bits.
TConverted WholeTo(std::int64_t Value, std::uint8_t TargetType, std::uint8_t TargetScale) {
  // Each cast below also sets how many bytes are stored, so it must match the width of the target
  // field. TargetScale matters for DECIMAL only; calls for integer targets pass 0.
  switch (TargetType) {
    case kFieldSmallInt:
      if (Value < std::numeric_limits<std::int16_t>::min() ||
          Value > std::numeric_limits<std::int16_t>::max()) {
        return Failure();
      }
      return Success(static_cast<std::int16_t>(Value));
    case kFieldInteger:
      if (Value < std::numeric_limits<std::int32_t>::min() ||
          Value > std::numeric_limits<std::int32_t>::max()) {
        return Failure();
      }
      return Success(static_cast<std::int32_t>(Value));
    case kFieldWord:
      if (Value < 0 || Value > std::numeric_limits<std::uint16_t>::max()) return Failure();
      return Success(static_cast<std::uint16_t>(Value));
    case kFieldFloat:
      return Success(static_cast<double>(Value));
    case kFieldBcd:
      return BcdResult(Currency::FromInt64(Value), TargetScale);
    default:
      return Failure();
  }
}

bool IsIntegerType(std::uint8_t Type) {
  return Type == kFieldSmallInt || Type == kFieldInteger || Type == kFieldWord;
}

// A float truncated toward zero into an integer target.
TConverted TruncatedTo(double Value, std::uint8_t TargetType) {
  // NaN would pass the range test below, because both comparisons with it are false.
  if (!std::isfinite(Value)) return Failure();
  const double whole = std::trunc(Value);
  // The range is tested before the cast, as converting a double that does not fit to an integer is
  // undefined. These bounds enclose all three integer types, and WholeTo then applies the target's
  // own. Truncating first lets 32767.9 fit a smallint and -0.5 become 0 in a word.
  if (whole < std::numeric_limits<std::int32_t>::min() ||
      whole > std::numeric_limits<std::int32_t>::max()) {
    return Failure();
  }
  return WholeTo(static_cast<std::int64_t>(whole), TargetType, 0);
}

// Signedness follows the type: the bytes FF FF are -1 as a smallint and 65535 as a word. Any other
// type is read as a 32-bit integer, so callers check for an integer type first.
std::int64_t LoadWhole(std::uint8_t Type, std::span<const std::uint8_t> Buffer) {
  switch (Type) {
    case kFieldSmallInt:
      return Load<std::int16_t>(Buffer);
    case kFieldWord:
      return Load<std::uint16_t>(Buffer);
    default:
      return Load<std::int32_t>(Buffer);
  }
}

// ---- Conversions by source type ------------------------------------------------

TConverted FromText(const std::string& Text, std::uint8_t TargetType, std::uint8_t TargetScale,
                    const TLanguageSettings& Settings) {
  switch (TargetType) {
    case kFieldDate: {
      std::int32_t day = 0;
      // On failure the target gets what the parser left in day, which is 0 if it did not touch it.
      if (!TextToDateValue(Text, Settings, day)) return FailureWith(day);
      return Success(day);
    }
    case kFieldTime: {
      std::int32_t milliseconds = 0;
      if (!TextToTimeValue(Text, Settings, milliseconds)) return Failure();
      return Success(milliseconds);
    }
    case kFieldTimeStamp: {
      double milliseconds = 0;
      if (!TextToTimeStampValue(Text, Settings, milliseconds)) return FailureWith(milliseconds);
      return Success(milliseconds);
    }
    case kFieldBoolean:
      // There is no failure branch here: a text that TextToBoolean does not take as true is stored
      // as 0 and counts as converted.
      return Success(static_cast<std::uint16_t>(TextToBoolean(Text) ? 1 : 0));
    case kFieldSmallInt:
    case kFieldInteger:
    case kFieldWord: {
      int value = 0;
      // Parsing and range are separate tests: "70000" parses, but WholeTo then refuses it for a
      // smallint or a word.
      if (!TryStrToInt(Text, value)) return Failure();
      return WholeTo(value, TargetType, 0);
    }
    case kFieldFloat: {
      double value = 0;
      if (!TryStrToFloat(Text, value, Settings)) return Failure();
      return Success(value);
    }
    case kFieldBcd: {
      Currency value;
      if (!TryStrToCurr(Text, value, Settings)) return Failure();
      return BcdResult(value, TargetScale);
    }
    default:
      return Failure();
  }
}

TConverted FromDate(std::int32_t Day, std::uint8_t TargetType, const TLanguageSettings& Settings) {
  switch (TargetType) {
    case kFieldString:
      return TextResult(DateValueToText(Day, Settings));
    case kFieldTimeStamp:
      // The start of the day. Making Day a double first keeps the product out of 32-bit
      // arithmetic, which a few weeks of milliseconds would overflow.
      return Success(static_cast<double>(Day) * kMSecsPerDay);
    default:
      return Failure();
  }
}

TConverted FromTime(std::int32_t Milliseconds, std::uint8_t TargetType,
                    const TLanguageSettings& Settings) {
  switch (TargetType) {
    case kFieldString:
      return TextResult(TimeValueToText(Milliseconds, Settings));
    case kFieldTimeStamp:
      // A time has no date of its own, so it is placed on the day kDateTimeZeroDay.
      return Success(static_cast<double>(kDateTimeZeroDay) * kMSecsPerDay + Milliseconds);
    default:
      return Failure();
  }
}

TConverted FromTimeStamp(double Milliseconds, std::uint8_t TargetType,
                         const TLanguageSettings& Settings) {
  // Text is made from the whole value; only date and time targets need it split, and a value that
  // cannot be split fails for both.
  if (TargetType == kFieldString) return TextResult(TimeStampValueToText(Milliseconds, Settings));
  std::int32_t day = 0;
  std::int32_t time = 0;
  if (!SplitTimeStampValue(Milliseconds, day, time)) return Failure();
  switch (TargetType) {
    case kFieldDate:
      return Success(day);
    case kFieldTime:
      return Success(time);
    default:
      return Failure();
  }
}

TConverted FromBoolean(std::uint16_t Value, std::uint8_t TargetType, std::uint8_t TargetScale) {
  const bool truth = Value != 0;
  if (TargetType == kFieldString) return TextResult(BooleanText(truth));
  // Float is not among the number targets of a boolean, so that pair fails.
  if (IsIntegerType(TargetType) || TargetType == kFieldBcd) {
    return WholeTo(truth ? 1 : 0, TargetType, TargetScale);
  }
  return Failure();
}

TConverted FromWhole(std::uint8_t SourceType, std::int64_t Value, std::uint8_t TargetType,
                     std::uint8_t TargetScale) {
  switch (TargetType) {
    case kFieldString:
      return TextResult(IntToStr(Value));
    case kFieldBoolean:
      // An integer has no boolean target; smallint and word become 0 or 1.
      if (SourceType == kFieldInteger) return Failure();
      // Only 16-bit sources get this far, so the cast keeps all their bits and a negative smallint
      // still counts as nonzero.
      return Success(NormalizeBoolean(static_cast<std::uint16_t>(Value)));
    default:
      return WholeTo(Value, TargetType, TargetScale);
  }
}

TConverted FromFloat(double Value, std::uint8_t TargetType, std::uint8_t TargetScale,
                     const TLanguageSettings& Settings) {
  if (TargetType == kFieldString) return TextResult(FloatToStr(Value, Settings));
  if (IsIntegerType(TargetType)) return TruncatedTo(Value, TargetType);
  if (TargetType == kFieldBcd) {
    // The value passes through Currency, so a DECIMAL target with a scale above 4 gets zeros in
    // the further places.
    Currency amount;
    if (!TryFloatToCurr(Value, amount)) return Failure();
    return BcdResult(amount, TargetScale);
  }
  return Failure();
}

TConverted FromBcd(std::int64_t Stored, std::uint8_t TargetType, std::uint8_t TargetScale,
                   const TLanguageSettings& Settings) {
  // DECIMAL to DECIMAL must come before the step through Currency, which has four places:
  // rescaling works on the stored digits and keeps the ones beyond.
  if (TargetType == kFieldBcd) return RescaleBcd(Stored, TargetScale);
  const Currency amount = BcdCompToCurrency(Stored);
  if (TargetType == kFieldString) return TextResult(CurrToStr(amount, Settings));
  if (IsIntegerType(TargetType)) return WholeTo(Trunc(amount), TargetType, 0);
  if (TargetType == kFieldFloat) return Success(amount.ToDouble());
  return Failure();
}

// The whole matrix; Buffer is only read.
TConverted Convert(std::uint8_t SourceType, std::uint16_t SourceSize, std::uint8_t TargetType,
                   std::uint16_t TargetSize, std::uint8_t TargetScale,
                   std::span<const std::uint8_t> Buffer, const TLanguageSettings& Settings) {
  // Bounded by both declared sizes; CutCopy bounds it by the buffer as well.
  const std::size_t cut = std::min(SourceSize, TargetSize);
  if (SourceType == TargetType && (SourceType == kFieldString || IsRawType(SourceType))) {
    return CutCopy(Buffer, cut);
  }
  // Raw bytes go into any target but a BLOB unconverted, even a number, whose stored form is then
  // simply those bytes. This test has to precede the switch, which has no case for raw sources.
  if (IsRawType(SourceType)) {
    return TargetType == kFieldBlob ? Failure() : CutCopy(Buffer, cut);
  }
  if (IsRawType(TargetType)) {
    // Only known types may be copied into raw bytes; an unknown type number fails.
    const bool listed = SourceType == kFieldString || SourceType == kFieldDate ||
                        SourceType == kFieldBoolean || SourceType == kFieldFloat ||
                        SourceType == kFieldBcd || SourceType == kFieldTime ||
                        SourceType == kFieldTimeStamp || IsIntegerType(SourceType);
    return listed ? CutCopy(Buffer, cut) : Failure();
  }
  switch (SourceType) {
    case kFieldString:
      return FromText(ValueText(Buffer), TargetType, TargetScale, Settings);
    case kFieldDate:
      return FromDate(Load<std::int32_t>(Buffer), TargetType, Settings);
    case kFieldTime:
      return FromTime(Load<std::int32_t>(Buffer), TargetType, Settings);
    case kFieldTimeStamp:
      return FromTimeStamp(Load<double>(Buffer), TargetType, Settings);
    case kFieldBoolean:
      return FromBoolean(Load<std::uint16_t>(Buffer), TargetType, TargetScale);
    case kFieldSmallInt:
    case kFieldInteger:
    case kFieldWord:
      return FromWhole(SourceType, LoadWhole(SourceType, Buffer), TargetType, TargetScale);
    case kFieldFloat:
      return FromFloat(Load<double>(Buffer), TargetType, TargetScale, Settings);
    case kFieldBcd:
      return FromBcd(Load<std::int64_t>(Buffer), TargetType, TargetScale, Settings);
    default:
      return Failure();
  }
}

}  // namespace

bool ConvertFieldValue(std::uint8_t SourceType, std::uint16_t SourceSize, std::uint8_t SourceScale,
                       std::uint8_t TargetType, std::uint16_t TargetSize, std::uint8_t TargetScale,
                       std::span<std::uint8_t> Buffer, const TLanguageSettings& Settings) {
  (void)SourceScale;  // a DECIMAL stored form carries its own scale
  // A BLOB reference is never converted; other equal types stay as they are,
  // except text and raw bytes (cut to the target's size) and DECIMAL values
  // (moved to the target's scale).
  if (SourceType == kFieldBlob) return true;
  // The buffer is left untouched here, without the clearing done below.
  if (SourceType == TargetType && SourceType != kFieldString && !IsRawType(SourceType) &&
      SourceType != kFieldBcd) {
    return true;
  }

  TConverted result;
  try {
    result = Convert(SourceType, SourceSize, TargetType, TargetSize, TargetScale, Buffer, Settings);
  } catch (...) {
    // Every conversion error of the library ends as the zero value.
    result = Failure();
  }
  // The source value is lost from here on, also when the conversion failed, so a caller that still
  // needs it must keep a copy. After a failure with empty Bytes the zeros written here are the
  // result.
  std::fill(Buffer.begin(), Buffer.end(), 0);
  const std::size_t n = std::min(result.Bytes.size(), Buffer.size());
  std::copy_n(result.Bytes.begin(), n, Buffer.begin());
  // A text cut to the buffer still ends in a zero.
  if (TargetType == kFieldString && result.Bytes.size() > Buffer.size() && !Buffer.empty()) {
    // A text of 10 characters has 11 bytes with its zero; a buffer of 8 ends up with 7 characters
    // and the zero.
    Buffer.back() = 0;
  }
  return result.Ok;
}

// ---- Filter constants -------------------------------------------------------------

namespace {

// An empty answer means there are no converted bytes: the pair is not listed, the types are equal,
// or the value does not fit. Text, time and boolean take no part on either side.
std::optional<TBytes> ConstantTo(std::uint8_t SourceType, std::span<const std::uint8_t> Source,
                                 std::uint8_t TargetType, std::uint8_t TargetScale) {
  // Drops the bytes of a failed conversion, so that a zero value is not mistaken for the constant.
  auto fromResult = [](const TConverted& Result) -> std::optional<TBytes> {
    if (!Result.Ok) return std::nullopt;
    return Result.Bytes;
  };
  switch (TargetType) {
    case kFieldDate: {
      if (SourceType != kFieldTimeStamp) return std::nullopt;
      std::int32_t day = 0;
      std::int32_t time = 0;
      if (!SplitTimeStampValue(Load<double>(Source), day, time)) return std::nullopt;
      return BytesOf(day);
    }
    case kFieldTimeStamp:
      if (SourceType != kFieldDate) return std::nullopt;
      return BytesOf(static_cast<double>(Load<std::int32_t>(Source)) * kMSecsPerDay);
    case kFieldSmallInt:
    case kFieldInteger:
    case kFieldWord:
      if (SourceType == TargetType) return std::nullopt;
      if (IsIntegerType(SourceType)) {
        return fromResult(WholeTo(LoadWhole(SourceType, Source), TargetType, 0));
      }
      if (SourceType == kFieldFloat)
        return fromResult(TruncatedTo(Load<double>(Source), TargetType));
      if (SourceType == kFieldBcd) {
        return fromResult(
            WholeTo(Trunc(BcdCompToCurrency(Load<std::int64_t>(Source))), TargetType, 0));
      }
      return std::nullopt;
    case kFieldFloat:
      if (IsIntegerType(SourceType)) {
        return BytesOf(static_cast<double>(LoadWhole(SourceType, Source)));
      }
      // Goes straight from the stored form to a double, where FromBcd goes through Currency.
      if (SourceType == kFieldBcd) return BytesOf(BcdCompToFloat(Load<std::int64_t>(Source)));
      return std::nullopt;
    case kFieldBcd:
      if (IsIntegerType(SourceType)) {
        // WholeTo brings in the range test of StoredForm: 5 at scale 2 has the digits 500 and is
        // tested as 5002.
        return fromResult(WholeTo(LoadWhole(SourceType, Source), kFieldBcd, TargetScale));
      }
      if (SourceType == kFieldFloat)
        return BytesOf(FloatToBcdComp(TargetScale, Load<double>(Source)));
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Result is written only on success, and only as many bytes as the target type has; bytes beyond
// those keep their content.
bool ConvertConstantValue(std::uint8_t SourceType, std::span<const std::uint8_t> Source,
                          std::uint8_t TargetType, std::uint8_t TargetScale,
                          std::span<std::uint8_t> Result) {
  std::optional<TBytes> value;
  try {
    value = ConstantTo(SourceType, Source, TargetType, TargetScale);
  } catch (...) {
    return false;
  }
  // A value too long for Result is refused rather than cut, since part of a number's bytes would
  // be another number.
  if (!value || value->size() > Result.size()) return false;
  std::copy(value->begin(), value->end(), Result.begin());
  return true;
}

}  // namespace norvik
