// Typed access to fields of every type: what each setter stores, how it reads
// back, and which message a value that does not fit raises.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/data/fields.h"
#include "support/memory_dataset.h"

namespace norvik::test {
namespace {

// Gives each test an open data set with one column per field type, standing on a new record whose
// fields are all null.
class FieldConversionTest : public ::testing::Test {
 protected:
  FieldConversionTest() {
    TFieldDefs& defs = ds.FieldDefs();
    defs.Add("S", ftString, 5);
    defs.Add("SI", ftSmallint);
    defs.Add("I", ftInteger);
    defs.Add("W", ftWord);
    defs.Add("F", ftFloat);
    defs.Add("C", ftCurrency);
    defs.Add("B", ftBCD, 2);
    defs.Add("BO", ftBoolean);
    defs.Add("D", ftDate);
    defs.Add("T", ftTime);
    defs.Add("DT", ftDateTime);
    defs.Add("BY", ftBytes, 4);
    defs.Add("VB", ftVarBytes, 4);
    defs.Add("AI", ftAutoInc);
    defs.Add("BL", ftBlob);
    defs.Add("M", ftMemo);
    defs.Add("G", ftGraphic);
    ds.Open();
    // Setters need a record being inserted or edited, so without this the first write of a test
    // would raise.
    ds.Append();
  }

  TMemoryDataSet ds;
};

// One setter call on one field. The text in expected is read in two ways: as the stored value, or
// as the full exception message when raises is set.
struct ConversionCase {
  const char* field;
  std::function<void(TField*)> set;
  // AsString afterwards, or the message of the exception the setter raises.
  const char* expected;
  bool raises = false;
};

TEST_F(FieldConversionTest, SettersAndAsString) {
  // Each helper returns a closure holding its own copy of the value, so a table row can name a
  // setter and its argument without a field at hand.
  auto str = [](const char* v) { return [v](TField* f) { f->SetAsString(v); }; };
  auto integer = [](int v) { return [v](TField* f) { f->SetAsInteger(v); }; };
  auto real = [](double v) { return [v](TField* f) { f->SetAsFloat(v); }; };
  auto boolean = [](bool v) { return [v](TField* f) { f->SetAsBoolean(v); }; };
  auto variant = [](Variant v) { return [v](TField* f) { f->SetAsVariant(v); }; };
  // The whole part of the value is the day and the fraction is the time. D keeps only 1/2/2024 of
  // it, T only 3:04:05 AM, and DT both.
  const TDateTime day = EncodeDate(2024, 1, 2) + EncodeTime(3, 4, 5, 0);
  auto date = [day](TField* f) { f->SetAsDateTime(day); };

  // Floats stored in integer fields round ties to the even number, so 2.5 gives 2 and 3.5 gives 4.
  // Strings and bytes longer than the field are cut, while numbers out of range raise.
  // SetAsBoolean writes "T" into a string field, whereas a boolean variant writes "True". Dates
  // count days from 30 December 1899, so 2.5 is noon on 1 January 1900, and -700000 falls before
  // year 1.
  const ConversionCase cases[] = {
      {"S", str("abcdefg"), "abcde"},
      {"S", integer(42), "42"},
      {"S", real(1.5), "1.5"},
      {"S", boolean(true), "T"},
      {"S", variant(Variant(true)), "True"},
      {"SI", str("-7"), "-7"},
      {"SI", integer(40000),
       "40000 is not a valid value for field 'SI'. The allowed range is -32768 to 32767", true},
      {"I", str("12x"), "'12x' is not a valid whole number for 'I'", true},
      {"I", str(""), ""},
      {"I", real(2.5), "2"},
      {"I", real(3.5), "4"},
      {"I", variant(Variant("17")), "17"},
      {"I", boolean(true), "Cannot access field 'I' as type Boolean", true},
      {"W", integer(-1), "-1 is not a valid value for field 'W'. The allowed range is 0 to 65535",
       true},
      {"W", integer(65535), "65535"},
      {"F", str("1.25"), "1.25"},
      {"F", str("abc"), "'abc' is not a valid number for 'F'", true},
      {"F", integer(3), "3"},
      {"F", variant(Variant(Currency::FromRaw(12345))), "1.2345"},
      {"C", real(1234.5), "1234.5"},
      {"B", str("12.3456"), "12.35"},
      {"B", real(0.1), "0.1"},
      {"B", str("x"), "'x' is not a valid number for 'B'", true},
      {"BO", str("t"), "True"},
      {"BO", str("FA"), "False"},
      {"BO", str("yes"), "'yes' is not a valid boolean value for field 'BO'", true},
      {"BO", integer(1), "Cannot access field 'BO' as type Integer", true},
      {"BO", variant(Variant("True")), "True"},
      {"D", str("3/15/2024"), "3/15/2024"},
      {"D", str("13/45/2024"), "'13/45/2024' is not a valid date", true},
      {"D", date, "1/2/2024"},
      {"T", str("1:30:15 PM"), "1:30:15 PM"},
      {"T", date, "3:04:05 AM"},
      {"DT", date, "1/2/2024 3:04:05 AM"},
      {"DT", str("1/2/2024"), "1/2/2024"},
      {"DT", real(2.5), "1/1/1900 12:00:00 PM"},
      {"DT", real(1e9), "Invalid value for field 'DT'", true},
      {"D", real(-700000), "Invalid value for field 'D'", true},
      {"BY", str("abcdef"), "abcd"},
      {"VB", str("ab"), "ab"},
      {"VB", variant(VarArrayOf({65, 66, 67})), "ABC"},
      {"AI", integer(5), "5"},
      {"M", str("memo text"), "memo text"},
      {"BL", str(""), ""},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " -> " + c.expected);
    TField* field = ds.FieldByName(c.field);
    // The cases share one record, so a value left by an earlier case on the same field could hide
    // a setter that stores nothing.
    field->Clear();
    try {
      c.set(field);
      EXPECT_FALSE(c.raises) << "no exception";
      EXPECT_EQ(field->AsString(), c.expected);
    } catch (const Exception& e) {
      EXPECT_TRUE(c.raises) << e.Message;
      EXPECT_EQ(e.Message, c.expected);
    }
  }
}

// The field holds 5 bytes, not 5 characters. In UTF-8 the sixth byte completes the two-byte
// letter, so a plain cut at 5 would leave half of it. The whole letter is dropped and 4 bytes
// remain.
TEST_F(FieldConversionTest, LongTextIsCutBeforeASplitCharacter) {
  // The code page is shared by the whole process, so it is saved here and put back before the last
  // two checks, which also need a single-byte page.
  CodePageId saved = CurrentCodePage();
  ASSERT_TRUE(SetCurrentCodePage(kCodePageUtf8));
  TField* text = ds.FieldByName("S");
  text->SetAsString("abcd\xC3\xA9");  // "abcd" and a two-byte letter: 6 bytes for 5
  EXPECT_EQ(text->AsString(), "abcd");
  // Two bytes, the two-byte letter and "z" make exactly 5 bytes, so nothing is cut.
  text->SetAsString("ab\xC3\xA9z");
  EXPECT_EQ(text->AsString(), "ab\xC3\xA9z");
  SetCurrentCodePage(saved);
  text->SetAsString("abcd\xC3\xA9");  // single-byte code page: bytes
  EXPECT_EQ(text->AsString(), "abcd\xC3");
}

// No setter has run since the record was appended. As variants the fields report null, while the
// typed getters return the zero of their type instead of raising.
TEST_F(FieldConversionTest, NullsReadAsEmptyValues) {
  for (TField* field : ds.Fields()) {
    SCOPED_TRACE(field->FieldName());
    EXPECT_TRUE(field->IsNull());
    EXPECT_TRUE(field->AsVariant().IsNull());
  }
  EXPECT_EQ(ds.FieldByName("I")->AsInteger(), 0);
  EXPECT_EQ(ds.FieldByName("F")->AsFloat(), 0.0);
  EXPECT_EQ(ds.FieldByName("B")->AsCurrency(), Currency());
  EXPECT_FALSE(ds.FieldByName("BO")->AsBoolean());
  EXPECT_EQ(ds.FieldByName("D")->AsDateTime(), 0.0);
  EXPECT_EQ(ds.FieldByName("S")->DisplayText(), "");
  // An empty memo shows "(Memo)", and one with content shows "(MEMO)", as DisplayAndEditTexts
  // checks.
  EXPECT_EQ(ds.FieldByName("M")->DisplayText(), "(Memo)");
}

// The kind read back depends on the field and not on the variant written: 1.5 comes back as a
// Double from C but as a Currency from B.
TEST_F(FieldConversionTest, VariantKindsFollowTheFieldType) {
  struct KindCase {
    const char* field;
    Variant value;
    TVarType kind;
  };
  const KindCase cases[] = {
      {"S", "x", TVarType::String},         {"I", 3, TVarType::Integer},
      {"SI", 3, TVarType::Integer},         {"F", 1.5, TVarType::Double},
      {"C", 1.5, TVarType::Double},         {"B", 1.5, TVarType::Currency},
      {"BO", true, TVarType::Boolean},      {"D", Variant::FromDate(45000), TVarType::Date},
      {"M", "long text", TVarType::String},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.field);
    TField* field = ds.FieldByName(c.field);
    field->SetAsVariant(c.value);
    EXPECT_EQ(field->AsVariant().VarType(), c.kind);
    // A null variant clears the field, even though a value was stored just before.
    field->SetAsVariant(Variant::Null());
    EXPECT_TRUE(field->IsNull());
  }
  // The variant's own conversion fails here, so the exception is EVariantError and not the message
  // that SetAsString gives for bad text.
  EXPECT_THROW(ds.FieldByName("I")->SetAsVariant("abc"), EVariantError);
}

// Reads fields through getters of another type. Text is converted when it is read, so "1x" can be
// stored in S and raises only when asked for as an integer.
TEST_F(FieldConversionTest, TypedGettersConvertBetweenKinds) {
  ds.FieldByName("S")->SetAsString("12");
  EXPECT_EQ(ds.FieldByName("S")->AsInteger(), 12);
  EXPECT_EQ(ds.FieldByName("S")->AsFloat(), 12.0);
  ds.FieldByName("S")->SetAsString("1x");
  EXPECT_THROW(ds.FieldByName("S")->AsInteger(), EConvertError);
  ds.FieldByName("S")->SetAsString("Yes");
  EXPECT_TRUE(ds.FieldByName("S")->AsBoolean());

  // FromRaw counts ten-thousandths, so 123456 is 12.3456. B keeps two decimals and stores 12.35,
  // which is 123500 raw.
  ds.FieldByName("B")->SetAsCurrency(Currency::FromRaw(123456));
  EXPECT_EQ(ds.FieldByName("B")->AsCurrency(), Currency::FromRaw(123500));  // 2 decimals
  EXPECT_EQ(ds.FieldByName("B")->AsInteger(), 12);
  EXPECT_DOUBLE_EQ(ds.FieldByName("B")->AsFloat(), 12.35);

  // 3e9 fits a float field but exceeds 2147483647, so the error comes from the getter and not from
  // the setter.
  ds.FieldByName("F")->SetAsFloat(3e9);
  EXPECT_THROW(ds.FieldByName("F")->AsInteger(), ERangeError);
  ds.FieldByName("F")->SetAsCurrency(Currency::FromRaw(25000));
  EXPECT_EQ(ds.FieldByName("F")->AsCurrency(), Currency::FromRaw(25000));
  // The fraction 0.75 is 6 PM. The date field drops it, and the time field below drops the day and
  // keeps it.
  ds.FieldByName("D")->SetAsDateTime(EncodeDate(2024, 2, 29) + 0.75);
  EXPECT_EQ(ds.FieldByName("D")->AsDateTime(), EncodeDate(2024, 2, 29));
  ds.FieldByName("T")->SetAsDateTime(EncodeDate(2024, 2, 29) + 0.75);
  EXPECT_DOUBLE_EQ(ds.FieldByName("T")->AsDateTime(), 0.75);
}

// Limits set on a field replace the range of its type, both in the check and in the message. Both
// ends are allowed, so 10 is accepted and 11 is refused.
TEST_F(FieldConversionTest, RangeLimitsOfTheField) {
  auto* integer = static_cast<TIntegerField*>(ds.FieldByName("I"));
  integer->SetMinValue(1);
  integer->SetMaxValue(10);
  EXPECT_NO_THROW(integer->SetAsInteger(10));
  try {
    integer->SetAsInteger(11);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "11 is not a valid value for field 'I'. The allowed range is 1 to 10");
  }
  // A refused value leaves the earlier one in place.
  EXPECT_EQ(integer->AsInteger(), 10);
  auto* real = static_cast<TFloatField*>(ds.FieldByName("F"));
  // Only the upper limit is set here, and it must work without a lower one.
  real->SetMaxValue(2.5);
  EXPECT_THROW(real->SetAsFloat(3), EDatabaseError);
}

TEST_F(FieldConversionTest, IntegerFieldsNeverStoreAWrappedNumber) {
  // These limits are deliberately wider than 16 bits. The range that counts is the overlap with
  // what the type can hold, so 40000 is refused for SI and 65536 for W, and the messages name the
  // type's range.
  static_cast<TIntegerField*>(ds.FieldByName("SI"))->SetMinValue(-100000);
  static_cast<TIntegerField*>(ds.FieldByName("SI"))->SetMaxValue(100000);
  static_cast<TIntegerField*>(ds.FieldByName("W"))->SetMaxValue(70000);
  struct Case {
    const char* field;
    std::function<void(TField*)> set;
    const char* expected;  // AsString afterwards, or the message raised
    bool raises;
  };
  auto integer = [](int v) { return [v](TField* f) { f->SetAsInteger(v); }; };
  auto real = [](double v) { return [v](TField* f) { f->SetAsFloat(v); }; };
  // Range checks apply to the rounded number, but messages show the number as given. 2147483647.5
  // rounds to 2147483648 and is refused, 2147483647.4 rounds down and fits, and 32767.5 rounds to
  // 32768, one too many for SI.
  const Case cases[] = {
      // Limits wider than the type do not let a value past what the buffer holds.
      {"SI", integer(40000),
       "40000 is not a valid value for field 'SI'. The allowed range is -32768 to 32767", true},
      {"SI", integer(-40000),
       "-40000 is not a valid value for field 'SI'. The allowed range is -32768 to 32767", true},
      {"SI", integer(-32768), "-32768", false},
      {"W", integer(65536),
       "65536 is not a valid value for field 'W'. The allowed range is 0 to 65535", true},
      {"W", integer(65535), "65535", false},
      // A float that rounds past the integer range.
      {"I", real(2147483647.5),
       "2147483647.5 is not a valid value for field 'I'. The allowed range is -2147483648 to "
       "2147483647",
       true},
      {"I", real(2147483647.4), "2147483647", false},
      {"I", real(-2147483648.5), "-2147483648", false},  // ties to even
      {"SI", real(32767.5),
       "32767.5 is not a valid value for field 'SI'. The allowed range is -32768 to 32767", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " -> " + c.expected);
    TField* field = ds.FieldByName(c.field);
    field->Clear();
    try {
      c.set(field);
      EXPECT_FALSE(c.raises) << "no exception, stored " << field->AsString();
      EXPECT_EQ(field->AsString(), c.expected);
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(c.raises) << e.Message;
      EXPECT_EQ(e.Message, c.expected);
      // The field was cleared before the setter ran, so null proves that the refused number was
      // not stored even in part.
      EXPECT_TRUE(field->IsNull());
    }
  }
}

// Checks both ends of the range of years a date field accepts, and the days next to them.
TEST_F(FieldConversionTest, DateFieldsTakeEveryDayOfYearsOneTo9999) {
  struct Case {
    const char* field;
    TDateTime value;
    const char* expected;  // AsString afterwards, or "" when the value is refused
  };
  // Near 31 December 9999, day 2958465, neighbouring doubles are about 4.7e-10 apart, so adding
  // 0.9999999999 already gives the next whole day. Before 30 December 1899 the day numbers are
  // negative and the time counts away from zero, so subtracting the same fraction from 1 January
  // 0001 lands next to the day before it.
  const Case cases[] = {
      {"DT", EncodeDateTime(1, 1, 1, 12, 0, 0, 0), "1/1/0001 12:00:00 PM"},
      {"D", EncodeDateTime(1, 1, 1, 12, 0, 0, 0), "1/1/0001"},
      {"DT", EncodeDateTime(1, 1, 1, 23, 59, 59, 999), "1/1/0001 11:59:59 PM"},
      {"DT", EncodeDateTime(9999, 12, 31, 23, 59, 59, 999), "12/31/9999 11:59:59 PM"},
      {"DT", EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), "12/29/1899 6:00:00 AM"},
      // Either side of the days known to be inside the years without decoding.
      {"D", EncodeDate(1, 1, 2), "1/2/0001"},
      {"D", EncodeDate(1, 1, 3), "1/3/0001"},
      {"DT", EncodeDateTime(9999, 12, 30, 23, 59, 59, 999), "12/30/9999 11:59:59 PM"},
      {"D", EncodeDate(9999, 12, 31), "12/31/9999"},
      {"DT", EncodeDate(1, 1, 1) - 1, ""},
      {"DT", EncodeDate(9999, 12, 31) + 1, ""},
      {"DT", EncodeDate(9999, 12, 31) + 0.9999999999, ""},  // rounds into 1 January 10000
      {"D", EncodeDate(1, 1, 1) - 0.9999999999, ""},         // rounds into 31 December 0000
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
    TField* field = ds.FieldByName(c.field);
    field->Clear();
    // An empty expected text marks a value that must be refused. It can't be confused with a
    // stored one, since a stored date never reads as empty here.
    if (*c.expected) {
      EXPECT_NO_THROW(field->SetAsDateTime(c.value));
      EXPECT_EQ(field->AsString(), c.expected);
    } else {
      EXPECT_THROW(field->SetAsDateTime(c.value), EDatabaseError);
      EXPECT_TRUE(field->IsNull());
    }
  }
}

TEST_F(FieldConversionTest, DisplayAndEditTexts) {
  auto* real = static_cast<TFloatField*>(ds.FieldByName("F"));
  real->SetAsFloat(1234.5);
  EXPECT_EQ(real->DisplayText(), "1234.5");
  // While no edit format is set, Text follows the display format too. Setting one below changes
  // Text alone.
  real->SetDisplayFormat("#,##0.00");
  EXPECT_EQ(real->DisplayText(), "1,234.50");
  EXPECT_EQ(real->Text(), "1,234.50");
  real->SetEditFormat("0.0");
  EXPECT_EQ(real->Text(), "1234.5");

  TField* money = ds.FieldByName("C");
  // With no format set, a currency field shows negative amounts in parentheses with a currency
  // sign, while the text for editing stays a plain number with two decimals.
  money->SetAsFloat(-1234.5);
  EXPECT_EQ(money->DisplayText(), "($1,234.50)");
  EXPECT_EQ(money->Text(), "-1234.50");

  auto* integer = static_cast<TIntegerField*>(ds.FieldByName("I"));
  integer->SetAsInteger(7);
  integer->SetDisplayFormat("000");
  EXPECT_EQ(integer->DisplayText(), "007");

  auto* date = static_cast<TDateTimeField*>(ds.FieldByName("D"));
  date->SetAsString("3/5/2024");
  // Unlike the float field above, a date field does not use its display format for Text, which
  // stays in the form SetAsString accepts.
  date->SetDisplayFormat("yyyy-mm-dd");
  EXPECT_EQ(date->DisplayText(), "2024-03-05");
  EXPECT_EQ(date->Text(), "3/5/2024");

  auto* flag = static_cast<TBooleanField*>(ds.FieldByName("BO"));
  // The part before the semicolon stands for true and the part after it for false. The same words
  // are accepted as input, shortened and in either case, so "n" stores false.
  flag->SetDisplayValues("Yes;No");
  flag->SetAsString("n");
  EXPECT_EQ(flag->DisplayText(), "No");

  TField* memo = ds.FieldByName("M");
  memo->SetAsString("x");
  EXPECT_EQ(memo->DisplayText(), "(MEMO)");
  EXPECT_EQ(ds.FieldByName("G")->DisplayText(), "(Graphic)");

  TField* text = ds.FieldByName("S");
  // The handler supplies the text for both readers, and display tells DisplayText from Text. It
  // builds on AsString because DisplayText or Text would call the handler again.
  text->OnGetText = [](TField* f, std::string& out, bool display) {
    out = (display ? "<" : "[") + f->AsString() + (display ? ">" : "]");
  };
  // With this handler set, SetText stores nothing itself. The value reaches the field only through
  // the handler's SetAsString.
  text->OnSetText = [](TField* f, const std::string& value) { f->SetAsString(UpperCase(value)); };
  text->SetText("ab");
  EXPECT_EQ(text->AsString(), "AB");
  EXPECT_EQ(text->DisplayText(), "<AB>");
  EXPECT_EQ(text->Text(), "[AB]");
}

TEST_F(FieldConversionTest, BlobFieldsThroughStreams) {
  auto* blob = static_cast<TBlobField*>(ds.FieldByName("BL"));
  // The length is passed because the zero byte would otherwise end the string after "a". Together
  // with 0xFF it shows that blob bytes pass through unchanged.
  std::string bytes("a\0b\xff", 4);
  TStringStream in(bytes);
  blob->LoadFromStream(in);
  EXPECT_TRUE(blob->Modified());
  EXPECT_FALSE(blob->IsNull());
  EXPECT_EQ(blob->AsString(), bytes);
  TStringStream out;
  blob->SaveToStream(out);
  EXPECT_EQ(out.DataString(), bytes);
  ds.FieldByName("I")->SetAsInteger(1);
  // Post ends the edit and resets Modified, but the content stays readable.
  ds.Post();
  EXPECT_FALSE(blob->Modified());
  EXPECT_EQ(blob->AsString(), bytes);
  // Writing needs edit mode; reading does not.
  EXPECT_THROW(blob->SetAsString("x"), EDatabaseError);
  // Clear acts only on the record being edited, so Cancel must bring the posted bytes back.
  ds.Edit();
  blob->Clear();
  EXPECT_TRUE(blob->IsNull());
  ds.Cancel();
  EXPECT_EQ(blob->AsString(), bytes);
}

}  // namespace
}  // namespace norvik::test
