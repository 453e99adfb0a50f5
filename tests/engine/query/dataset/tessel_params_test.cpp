// Query parameters: the engine's binary form of each type, the stored block
// (exact bytes, a round trip of every type, versions 1 and 2, the size limit
// and blocks that cannot be read), and how repeated and differently cased
// names are resolved.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/query/dataset/tessel_params.h"
#include "engine/storage/bcd.h"
#include "platform/core/streams.h"
#include "platform/data/database_error.h"

namespace norvik {
namespace {

// Checks the two byte forms of a query parameter and how a parameter list finds its members by
// name. BinaryForm gives the form of one value for the engine, while WriteData and ReadData carry
// a whole list as one stored block. The helpers bring both down to plain strings that can be
// compared: a number becomes its bytes in memory, a block passes through a string stream, and a
// database error becomes its message.
template <typename T>
std::string Bytes(T value) {
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// Only database errors are caught; another exception passes through and fails the test. An action
// that raises nothing gives an empty text, so comparing with a message also proves that an error
// came.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EDatabaseError& error) {
    return error.Message;
  }
  return "";
}

// Errors of WriteData pass through to the caller, which the test of the size limit relies on.
std::string Stored(const TTesselParams& params) {
  TStringStream stream;
  params.WriteData(stream);
  return stream.DataString();
}

void Load(TTesselParams& params, const std::string& block) {
  TStringStream stream(block);
  params.ReadData(stream);
}

// Set is applied to a fresh parameter and must leave it with Type. The length of Expected is
// checked as the data size too, so closing zero bytes count.
struct TBinaryCase {
  const char* Name;
  std::function<void(TTesselParam&)> Set;
  TFieldType Type;
  std::string Expected;
};

TEST(TesselParamTest, EachTypeHasItsEngineBinaryForm) {
  // The date case adds 0.75, six in the evening, which the date form has to drop.
  const TDateTime day = EncodeDate(2026, 12, 14);
  // Strings and memos end in a zero byte, so "ab" takes 3 bytes, while a blob keeps its bytes as
  // they are. A raw currency of 12'345 is 1.2345. A time counts milliseconds from midnight:
  // 12:00:01.005 is 43'200'000 + 1'005 = 43'201'005. A date-time is one double, the day number
  // times 86'400'000 plus the milliseconds of the day, 43'200'000 for noon.
  const std::vector<TBinaryCase> cases = {
      {"string", [](TTesselParam& p) { p.SetAsString("ab"); }, ftString, std::string("ab\0", 3)},
      {"memo", [](TTesselParam& p) { p.SetAsMemo("m"); }, ftMemo, std::string("m\0", 2)},
      {"smallint", [](TTesselParam& p) { p.SetAsSmallInt(-2); }, ftSmallint, Bytes<std::int16_t>(-2)},
      {"integer", [](TTesselParam& p) { p.SetAsInteger(-70000); }, ftInteger, Bytes<std::int32_t>(-70000)},
      {"word", [](TTesselParam& p) { p.SetAsWord(65535); }, ftWord, Bytes<std::uint16_t>(65535)},
      {"boolean", [](TTesselParam& p) { p.SetAsBoolean(true); }, ftBoolean, Bytes<std::int16_t>(1)},
      {"float", [](TTesselParam& p) { p.SetAsFloat(2.5); }, ftFloat, Bytes(2.5)},
      {"currency", [](TTesselParam& p) { p.SetAsCurrency(Currency::FromRaw(12'345)); }, ftCurrency,
       Bytes(1.2345)},
      {"bcd", [](TTesselParam& p) { p.SetAsBCD(Currency::FromRaw(-123'456)); }, ftBCD,
       Bytes(CurrencyToBcdComp(4, Currency::FromRaw(-123'456)))},
      {"date of the date-time zero", [](TTesselParam& p) { p.SetAsDate(0.0); }, ftDate,
       Bytes<std::int32_t>(693594)},
      {"date", [&](TTesselParam& p) { p.SetAsDate(day + 0.75); }, ftDate,
       Bytes<std::int32_t>(DateTimeToTimeStamp(day).Date)},
      {"time", [](TTesselParam& p) { p.SetAsTime(EncodeTime(12, 0, 1, 5)); }, ftTime,
       Bytes<std::int32_t>(43'201'005)},
      {"date-time", [&](TTesselParam& p) { p.SetAsDateTime(day + 0.5); }, ftDateTime,
       Bytes(double(DateTimeToTimeStamp(day).Date) * 86'400'000.0 + 43'200'000.0)},
      {"blob", [](TTesselParam& p) { p.SetAsBlob(std::string("\0\1", 2)); }, ftBlob,
       std::string("\0\1", 2)},
  };
  for (const TBinaryCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTesselParam param;
    param.SetName("P");
    c.Set(param);
    EXPECT_EQ(param.DataType(), c.Type);
    EXPECT_TRUE(param.Bound());
    EXPECT_FALSE(param.IsNull());
    EXPECT_EQ(param.BinaryForm(), c.Expected);
    EXPECT_EQ(param.GetDataSize(), static_cast<int>(c.Expected.size()));
  }

  // Without a type there is nothing to convert by. ftBytes is a known type that has no binary form
  // here, hence the other message.
  TTesselParam unknown;
  unknown.SetName("U");
  EXPECT_EQ(ErrorOf([&] { unknown.BinaryForm(); }), "Field 'U' is of unknown type");
  unknown.SetDataType(ftBytes);
  EXPECT_EQ(ErrorOf([&] { unknown.BinaryForm(); }), "Field 'U' is of an unsupported type");
}

TEST(TesselParamsTest, AStoredStringZeroHasItsExactBytes) {
  TTesselParams params;
  // The parameter is created without a type; the setter gives it one.
  params.CreateParam(ftUnknown, "N", 0).SetAsString("0");
  const std::string expected = std::string("\1\0\1\0", 4) + "\1N" + std::string("\0\1", 2) +
                               std::string("\2\0", 2) + std::string("0\0", 2) +
                               std::string("\0\1", 2);
  EXPECT_EQ(Stored(params), expected);
  // With no list to compare to, a list with a member is stored and an empty one is not. Against an
  // equal list there is nothing to store.
  EXPECT_TRUE(params.ShouldStore(nullptr));
  EXPECT_FALSE(TTesselParams().ShouldStore(nullptr));
  EXPECT_FALSE(params.ShouldStore(&params));
}

TEST(TesselParamsTest, EveryTypeComesBackFromTheStoredBlock) {
  TTesselParams params;
  params.CreateParam(ftUnknown, "Bool", 0).SetAsBoolean(true);
  params.CreateParam(ftUnknown, "Float", 0).SetAsFloat(-0.125);
  params.CreateParam(ftUnknown, "Cur", 0).SetAsCurrency(Currency::FromRaw(99'990'000));
  params.CreateParam(ftUnknown, "Bcd", 0).SetAsBCD(Currency::FromRaw(-1));
  params.CreateParam(ftUnknown, "Int", 0).SetAsInteger(-2'000'000'000);
  params.CreateParam(ftUnknown, "Word", 0).SetAsWord(40'000);
  params.CreateParam(ftUnknown, "Small", 0).SetAsSmallInt(-300);
  params.CreateParam(ftUnknown, "Str", 0).SetAsString("text");
  params.CreateParam(ftUnknown, "Date", 0).SetAsDate(EncodeDate(1999, 2, 28));
  params.CreateParam(ftUnknown, "Time", 0).SetAsTime(EncodeTime(23, 59, 59, 0));
  params.CreateParam(ftUnknown, "Stamp", 0).SetAsDateTime(EncodeDate(2026, 1, 2) + 0.25);
  params.CreateParam(ftUnknown, "Memo", 0).SetAsMemo("memo");
  // Zero bytes at both ends show that a blob is read back by its size and not up to a zero.
  params.CreateParam(ftUnknown, "Blob", 0).SetAsBlob(std::string("\0x\0", 3));
  // Given a value and then cleared, so it keeps its type while being null.
  TTesselParam& nullString = params.CreateParam(ftString, "Null", 0);
  nullString.SetAsString("gone");
  nullString.Clear();
  // Gets no value at all: it must come back unbound, with its parameter type of 2.
  params.CreateParam(ftUnknown, "Unset", 2);

  TTesselParams loaded;
  Load(loaded, Stored(params));
  ASSERT_EQ(loaded.Count(), params.Count());
  // The block keeps the order, so members are compared by position. "Null" and "Unset" are checked
  // by name after the loop.
  for (int i = 0; i < params.Count(); ++i) {
    SCOPED_TRACE(params.Items(i).Name());
    // A null value is stored as the empty form of its type.
    if (params.Items(i).IsNull()) continue;
    EXPECT_TRUE(loaded.Items(i) == params.Items(i));
  }
  EXPECT_EQ(loaded.ParamByName("Null").DataType(), ftString);
  EXPECT_FALSE(loaded.ParamByName("Unset").Bound());
  EXPECT_EQ(loaded.ParamByName("Unset").ParamType(), 2);
  EXPECT_TRUE(loaded.ParamByName("Null").IsNull());

  // An auto-increment value comes back as an integer.
  TTesselParams autoInc;
  // The list already holds an A of type ftAutoInc, so finding ftInteger afterwards shows that
  // loading set the type.
  autoInc.CreateParam(ftAutoInc, "A", 0);
  const std::string block = std::string("\1\0\1\0\1A\0", 7) + char(ftAutoInc) +
                            std::string("\4\0", 2) + Bytes<std::int32_t>(7) + std::string("\0\1", 2);
  Load(autoInc, block);
  EXPECT_EQ(autoInc.Items(0).DataType(), ftInteger);
  EXPECT_EQ(autoInc.Items(0).AsInteger(), 7);
}

TEST(TesselParamsTest, VersionTwoBlocksReadAndBrokenBlocksFail) {
  // Version 2 has the same order of parts as version 1 but gives the count, the name length and
  // the value size four bytes each, where version 1 uses two, one and two.
  const std::string version2 = std::string("\2\0", 2) + Bytes<std::uint32_t>(1) +
                               Bytes<std::uint32_t>(3) + "Abc" + std::string("\0", 1) +
                               char(ftInteger) + Bytes<std::uint32_t>(4) + Bytes<std::int32_t>(42) +
                               std::string("\0\0", 2);
  TTesselParams params;
  Load(params, version2);
  ASSERT_EQ(params.Count(), 1);
  EXPECT_EQ(params.Items(0).Name(), "Abc");
  EXPECT_EQ(params.Items(0).AsInteger(), 42);
  EXPECT_FALSE(params.Items(0).Bound());  // the stored flag wins over the setter's

  // The third block gives a float a size of 2 instead of 8. The last one announces a name of
  // 2'147'483'647 bytes and ends there, so a length has to be checked against what is left.
  const std::vector<std::string> broken = {
      std::string("\3\0\0\0", 4),                               // a later version
      version2.substr(0, version2.size() - 1),                  // cut short
      std::string("\1\0\1\0\1A\0", 7) + char(ftFloat) + std::string("\2\0xx\0\0", 6),  // size
      std::string("\2\0", 2) + Bytes<std::uint32_t>(1) + Bytes<std::uint32_t>(0x7fffffff),
  };
  for (const std::string& block : broken) {
    TTesselParams target;
    // Each cause gives the same message, so a caller cannot tell them apart.
    EXPECT_EQ(ErrorOf([&] { Load(target, block); }), "Unable to load bind parameters");
  }
}

TEST(TesselParamsTest, AValueOverTheStoredLimitCannotBeStored) {
  TTesselParams params;
  params.CreateParam(ftUnknown, "Fits", 0).SetAsBlob(std::string(2048, 'x'));
  // Besides the value there are 15 bytes: 4 for version and count, 5 for "Fits" with its length, 2
  // for the types, 2 for the size and 2 for the flags.
  EXPECT_EQ(Stored(params).size(), 2048u + 15u);
  // As many characters as the blob above, but the closing zero makes it 2049 bytes, one over the
  // limit.
  params.CreateParam(ftUnknown, "Big", 0).SetAsString(std::string(2048, 'x'));
  // One value that is too large stops the whole list from being stored, "Fits" included.
  EXPECT_EQ(ErrorOf([&] { Stored(params); }),
            "Parameter 'Big', cannot save data larger than 2048 bytes");
}

TEST(TesselParamsTest, NamesResolveToTheFirstParameterOfTheName) {
  TTesselParams params;
  params.CreateParam(ftUnknown, "Cust", 0);
  params.CreateParam(ftUnknown, "Other", 0);
  params.CreateParam(ftUnknown, "CUST", 0);
  EXPECT_EQ(&params.ParamByName("cust"), &params.Items(0));
  // Items goes by the name found at the position: the third entry is "CUST", which resolves to the
  // first parameter, "Cust".
  EXPECT_EQ(&params.Items(2), &params.Items(0));
  EXPECT_EQ(ErrorOf([&] { params.ParamByName("Missing"); }), "Parameter 'Missing' not found");
  params.ParamByName("CUST").SetAsString("C1");

  // Values are copied by exact name; parameters without a partner keep theirs.
  TTesselParams other;
  // "other" finds a parameter "Other" through ParamByName, but is no partner for it in
  // AssignValues, so the 1 is not copied over the 5.
  other.CreateParam(ftUnknown, "other", 0).SetAsInteger(1);
  other.CreateParam(ftUnknown, "Cust", 0).SetAsString("C2");
  params.ParamByName("Other").SetAsInteger(5);
  params.AssignValues(other);
  EXPECT_EQ(params.ParamByName("Cust").AsString(), "C2");
  EXPECT_EQ(params.ParamByName("Other").AsInteger(), 5);

  TTesselParams copy;
  copy.CreateParam(ftUnknown, "Gone", 0);
  // Unlike AssignValues, Assign replaces the whole list: "Gone" is dropped and the repeated name
  // is copied, which makes three.
  copy.Assign(params);
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.FindParam("Gone"), nullptr);
  EXPECT_TRUE(copy == params);
}

}  // namespace
}  // namespace norvik
