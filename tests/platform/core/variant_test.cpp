/*
 * Pins down how a Variant chooses its stored type, converts to text, numbers and money, compares
 * with other values and behaves as an array. Each test builds its values inline and shares no
 * state, so the tests can run in any order. Failures are checked either by exception type or,
 * through a small helper, by message text. Ordering and equality are checked separately because
 * they treat values that cannot be compared differently.
 */
#include "platform/core/variant.h"

#include <gtest/gtest.h>

namespace norvik {
namespace {

// Runs f and hands back the message of the EVariantError it raised. With no exception the result
// is "", so a comparison with a non-empty message also fails when nothing was thrown. Catching by
// reference to the base class covers EVariantTypeCastError too; an exception of an unrelated type
// passes through to the test.
template <typename F>
std::string VariantErrorOf(F&& f) {
  try {
    f();
  } catch (const EVariantError& e) {
    return e.Message;
  }
  return "";
}

TEST(Variant, KindsAndTests) {
  EXPECT_TRUE(VarIsEmpty(Variant()));
  EXPECT_TRUE(VarIsNull(Variant::Null()));
  EXPECT_FALSE(VarIsNull(Variant()));
  EXPECT_TRUE(VarIsClear(Variant("")));
  EXPECT_FALSE(VarIsClear(Variant(0)));
  EXPECT_EQ(VarType(Variant(5)), TVarType::Integer);
  EXPECT_EQ(VarType(Variant(5000000000LL)), TVarType::Int64);
  EXPECT_EQ(VarType(Variant(2.5)), TVarType::Double);
  EXPECT_EQ(VarType(Variant(Currency(2))), TVarType::Currency);
  EXPECT_EQ(VarType(Variant("x")), TVarType::String);
  const std::string text = "abc";
  EXPECT_EQ(Variant(text).AsString(), "abc");
  EXPECT_EQ(Variant(std::string_view(text).substr(1)).AsString(), "bc");
  // The constructor picks the type by the value, not by the C++ type: 7 held in 64 bits still
  // becomes Integer, while FromInt64 keeps Int64 whatever the size.
  EXPECT_EQ(VarType(Variant(std::int64_t{7})), TVarType::Integer);
  EXPECT_EQ(VarType(Variant::FromInt64(7)), TVarType::Int64);
  EXPECT_EQ(VarType(Variant(std::uint16_t{65535})), TVarType::Integer);
  // 4000000000 is above 2147483647, the largest signed 32-bit value, so it has to become Int64 to
  // stay positive.
  EXPECT_EQ(VarType(Variant(4000000000u)), TVarType::Int64);
  EXPECT_EQ(Variant(4000000000u).AsInt64(), 4000000000LL);
  EXPECT_EQ(VarType(Variant(std::size_t{3})), TVarType::Integer);
  EXPECT_EQ(VarType(Variant(true)), TVarType::Boolean);
  EXPECT_EQ(VarType(Variant::FromDate(36526)), TVarType::Date);
  EXPECT_TRUE(VarIsNumeric(Variant(2.5)));
  EXPECT_FALSE(VarIsNumeric(Variant("2.5")));
  EXPECT_FALSE(VarIsNumeric(Variant::FromDate(1)));
}

TEST(Variant, ConversionsToString) {
  const TFormatSettings& fs = DefaultFormatSettings();
  EXPECT_EQ(Variant(42).AsString(), "42");
  // The double sum is 0.30000000000000004; the text form rounds to fewer digits and so hides the
  // binary error.
  EXPECT_EQ(Variant(0.1 + 0.2).AsString(), "0.3");
  // Raw money counts units of 0.0001, so 125000 is 12.5, and the text drops the trailing zeros.
  EXPECT_EQ(Variant(Currency::FromRaw(125000)).AsString(), "12.5");
  EXPECT_EQ(Variant(true).AsString(), "True");
  EXPECT_EQ(Variant::FromDate(EncodeDateTime(2001, 2, 3, 13, 5, 9, 0)).AsString(fs),
            "2/3/2001 1:05:09 PM");
  EXPECT_EQ(Variant().AsString(), "");
  EXPECT_EQ(VarToStr(Variant::Null()), "");
  EXPECT_EQ(VarToStrDef(Variant::Null(), "n/a"), "n/a");
  EXPECT_EQ(VariantErrorOf([] { Variant::Null().AsString(); }),
            "Could not convert variant of type (Null) into type (String)");
  EXPECT_THROW(Variant::Null().AsString(), EVariantTypeCastError);
}

TEST(Variant, ConversionsToNumbers) {
  EXPECT_EQ(Variant("123").AsInteger(), 123);
  EXPECT_EQ(Variant(" 12").AsInteger(), 12);
  EXPECT_EQ(Variant("2.5").AsInteger(), 2);  // ties to even, as the library's Round
  EXPECT_EQ(Variant("3.5").AsInteger(), 4);
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);
  // True is -1 as a number, but in the other direction a number need not be -1 to be true: 2
  // converts to true below.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_EQ(VariantErrorOf([] { Variant("12a").AsInteger(); }),
            "Could not convert variant of type (String) into type (Integer)");
  EXPECT_EQ(VariantErrorOf([] { Variant::Null().AsInteger(); }),
            "Could not convert variant of type (Null) into type (Integer)");
  // A number outside the target's range raises the overflow error, whereas text that is no number
  // raises the cast error.
  EXPECT_THROW(Variant(5000000000LL).AsInteger(), EVariantOverflowError);
  EXPECT_THROW(Variant(1e300).AsInt64(), EVariantOverflowError);
  EXPECT_EQ(Variant(5000000000LL).AsInt64(), 5000000000LL);
  EXPECT_DOUBLE_EQ(Variant("1.5e3").AsFloat(), 1500);
  EXPECT_DOUBLE_EQ(Variant(Currency::FromRaw(12345)).AsFloat(), 1.2345);
  EXPECT_THROW(Variant("x").AsFloat(), EVariantTypeCastError);
  // 1.00005 is 10000.5 units, a tie that goes to the even 10000. Likewise 0.03125 below is 312.5
  // units and gives 312.
  EXPECT_EQ(Variant("1.00005").AsCurrency().Raw(), 10000);
  EXPECT_EQ(Variant(7).AsCurrency(), Currency(7));
  EXPECT_EQ(Variant(0.03125).AsCurrency().Raw(), 312);
  EXPECT_TRUE(Variant("true").AsBoolean());
  EXPECT_TRUE(Variant(2).AsBoolean());
  EXPECT_FALSE(Variant("0").AsBoolean());
  EXPECT_THROW(Variant("maybe").AsBoolean(), EVariantTypeCastError);
  EXPECT_DOUBLE_EQ(Variant("2/3/2001").AsDateTime(), EncodeDate(2001, 2, 3));
  EXPECT_DOUBLE_EQ(Variant(36526).AsDateTime(), 36526);
  // Explicit settings decide the text forms.
  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  EXPECT_DOUBLE_EQ(Variant("1,5").AsFloat(comma), 1.5);
  EXPECT_EQ(Variant(1.5).AsString(comma), "1,5");
  EXPECT_EQ(VarAsType(Variant("42"), TVarType::Integer), Variant(42));
  EXPECT_EQ(VarType(VarAsType(Variant(42), TVarType::String)), TVarType::String);
}

TEST(Variant, ComparisonsAndNulls) {
  using R = TVariantRelationship;
  EXPECT_EQ(VarCompareValue(Variant::Null(), Variant::Null()), R::vrEqual);
  EXPECT_EQ(VarCompareValue(Variant::Null(), Variant(1)), R::vrLessThan);
  EXPECT_EQ(VarCompareValue(Variant(1), Variant::Null()), R::vrGreaterThan);
  EXPECT_EQ(VarCompareValue(Variant(1), Variant(2.5)), R::vrLessThan);
  EXPECT_EQ(VarCompareValue(Variant("10"), Variant(9)), R::vrGreaterThan);  // as numbers
  EXPECT_EQ(VarCompareValue(Variant("10"), Variant("9")), R::vrLessThan);   // as strings
  // String order is case-sensitive: 'a' (97) comes after 'A' (65).
  EXPECT_EQ(VarCompareValue(Variant("abc"), Variant("ABC")), R::vrGreaterThan);
  EXPECT_EQ(VarCompareValue(Variant(Currency(2)), Variant(2)), R::vrEqual);
  // An empty variant compares as 0 against a number. VarSameValue, checked at the end, is stricter
  // and tells the two apart.
  EXPECT_EQ(VarCompareValue(Variant(), Variant(0)), R::vrEqual);
  // Ordering text that is no number against a number raises, while == on the same pair further
  // down answers false.
  EXPECT_THROW(VarCompareValue(Variant("x"), Variant(1)), EVariantTypeCastError);
  EXPECT_TRUE(Variant(3) == Variant(3.0));
  EXPECT_TRUE(Variant("A") == Variant("A"));
  EXPECT_FALSE(Variant("A") == Variant("a"));
  EXPECT_FALSE(Variant::Null() == Variant(0));
  EXPECT_TRUE(Variant::Null() == Variant::Null());
  EXPECT_FALSE(Variant("x") == Variant(1));  // not comparable: unequal
  EXPECT_TRUE(VarSameValue(Variant(), Variant()));
  EXPECT_FALSE(VarSameValue(Variant(), Variant(0)));
}

// Compares money with whole numbers in both operand orders. In doubles, 20000000000000001 and
// 19999999999999999 units would both round to 20000000000000000 and look equal, so the comparison
// has to stay in integers. The INT64_MIN row adds a second trap: multiplying that whole number by
// 10000 to reach money units would overflow 64 bits.
TEST(Variant, MoneyAgainstWholeNumbersComparesEveryUnit) {
  using R = TVariantRelationship;
  // Above 2^53 units a double cannot tell 0.0001 apart: 2,000,000,000,000.0001 is not 2e12.
  struct Case {
    // Money in units of 0.0001, so 10000 stands for 1.
    std::int64_t raw;
    Variant whole;
    R expected;
  } cases[] = {
      {20000000000000001, Variant::FromInt64(2000000000000), R::vrGreaterThan},
      {19999999999999999, Variant::FromInt64(2000000000000), R::vrLessThan},
      {20000000000000000, Variant::FromInt64(2000000000000), R::vrEqual},
      {-20000000000000001, Variant::FromInt64(-2000000000000), R::vrLessThan},
      {INT64_MAX, Variant::FromInt64(922337203685477), R::vrGreaterThan},
      {INT64_MIN, Variant::FromInt64(INT64_MIN), R::vrGreaterThan},
      {10000, Variant(true), R::vrGreaterThan},  // True is -1
      {-10000, Variant(true), R::vrEqual},
  };
  for (const Case& c : cases) {
    const Variant money(Currency::FromRaw(c.raw));
    EXPECT_EQ(VarCompareValue(money, c.whole), c.expected) << c.raw;
    // Swapping the operands must reverse less and greater and leave equal alone.
    const R mirrored = c.expected == R::vrLessThan      ? R::vrGreaterThan
                       : c.expected == R::vrGreaterThan ? R::vrLessThan
                                                        : R::vrEqual;
    EXPECT_EQ(VarCompareValue(c.whole, money), mirrored) << c.raw;
    EXPECT_EQ(money == c.whole, c.expected == R::vrEqual) << c.raw;
  }
}

TEST(Variant, ArraysOfVariants) {
  Variant keys = VarArrayOf({Variant("SMITH"), Variant(12), Variant::Null()});
  EXPECT_TRUE(VarIsArray(keys));
  EXPECT_EQ(VarArrayLowBound(keys), 0);
  EXPECT_EQ(VarArrayHighBound(keys), 2);
  EXPECT_EQ(keys[0].AsString(), "SMITH");
  EXPECT_EQ(keys[1].AsInteger(), 12);
  EXPECT_TRUE(VarIsNull(keys[2]));
  // Indexing yields a reference into the array, so the assignment changes keys itself.
  keys[1] = Variant(13);
  EXPECT_EQ(keys[1].AsInteger(), 13);
  EXPECT_THROW(keys[3], EVariantBadIndexError);
  // Indexing a plain value raises the same error as an index past the end.
  EXPECT_THROW(Variant(1)[0], EVariantBadIndexError);
  EXPECT_THROW(VarArrayHighBound(Variant(1)), EVariantError);
  EXPECT_TRUE(keys == VarArrayOf({Variant("SMITH"), Variant(13), Variant::Null()}));
  // Arrays of different length are unequal even when the shorter one matches the start of the
  // longer.
  EXPECT_FALSE(keys == VarArrayOf({Variant("SMITH"), Variant(13)}));
  EXPECT_THROW(keys.AsString(), EVariantTypeCastError);
  // An empty array has high bound -1 against low bound 0, so a loop from low to high runs zero
  // times.
  EXPECT_EQ(VarArrayHighBound(VarArrayOf({})), -1);
}

}  // namespace
}  // namespace norvik
