/*
 * Checks how engine error codes become message text and exceptions. The tests store a code and its
 * table, field, index and detail names in a per-thread error context, then read them back as text,
 * as single names or through a raised ETesselEngineError. The context outlives the call that sets
 * it, so the names must be set before the text or exception is built, and tests clear the context
 * when they finish so the next one starts empty. One table of codes and expected texts drives the
 * parameterized tests, while the others cover replacement, truncation, threads, locking and result
 * checking.
 */
#include "engine/storage/engine_errors.h"

#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/engine_exception.h"

namespace norvik {
namespace {

// One code with the full text it must give under the fixed context names below. Expected points at
// a string literal, so copying a case into the parameterized tests is cheap and the pointer stays
// valid.
struct MessageCase {
  std::uint16_t Code;
  const char* Expected;
};

// Context used for every case: each name is distinct so that the order in
// which a message takes them shows in the text.
constexpr const char* kTable = "CUSTOMER";
constexpr const char* kField = "CUST_NO";
constexpr const char* kIndex = "BYNAME";
// Reaches the text of only two codes in the table, 10051 and 11949, where it follows the dash.
constexpr const char* kDetail = "Missing operand";

// Every entry runs through both parameterized tests. Placeholder order differs by code: 9729 takes
// index then table, while 10023 takes field, index, table, so swapped arguments change the text. A
// few texts, such as 10758 and 11016, take no names at all and must come out unchanged even though
// the context is full.
const MessageCase kMessageCases[] = {
    {8705, "Beginning of file encountered in table 'CUSTOMER'"},
    {8706, "End of file encountered in table 'CUSTOMER'"},
    {8708,
     "Record has been changed or deleted by another user, session, or table cursor in table "
     "'CUSTOMER'"},
    {8709, "No current record in table 'CUSTOMER'"},
    {8710, "Record not found in table 'CUSTOMER'"},
    {8711, "End of blob data in table 'CUSTOMER' reached prematurely"},
    {8961, "Header information corrupt in table 'CUSTOMER'"},
    {8962, "Data record buffers corrupt in table 'CUSTOMER'"},
    {8963, "BLOB block buffers corrupt in table 'CUSTOMER'"},
    {8965, "Index page buffers corrupt in table 'CUSTOMER'"},
    {9217, "Error reading from table 'CUSTOMER'"},
    {9218, "Error writing to table 'CUSTOMER'"},
    {9220, "Cannot delete table 'CUSTOMER'"},
    {9221, "Error accessing header information for table 'CUSTOMER'"},
    {9477, "Maximum record size exceeded in table 'CUSTOMER'"},
    {9479, "The table 'CUSTOMER' is full and cannot contain any more data"},
    {9482, "Too many filters defined for table 'CUSTOMER'"},
    {9487,
     "Maximum or minimum limits on number of indexes or fields in an index exceeded in table "
     "'CUSTOMER'"},
    {9492,
     "Maximum or minimum limits on number of fields, auto-increment field value, or field size "
     "exceeded in table 'CUSTOMER'"},
    {9494, "Too many blobs opened in table 'CUSTOMER'"},
    {9498, "Too many blob fields or invalid blob block size specified for table 'CUSTOMER'"},
    {9729, "Duplicate key found in index 'BYNAME' of table 'CUSTOMER'"},
    {9730,
     "The value for the field 'CUST_NO' in table 'CUSTOMER' is below the minimum allowable value"},
    {9731,
     "The value for the field 'CUST_NO' in table 'CUSTOMER' is above the maximum allowable value"},
    {9732, "A value must be provided for the field 'CUST_NO' in table 'CUSTOMER'"},
    {9985, "Invalid field number or name 'CUST_NO' specified for table 'CUSTOMER'"},
    {9993, "A primary index is already defined for table 'CUSTOMER' and cannot be added again"},
    {9998, "Invalid blob offset into table 'CUSTOMER' specified"},
    {10000, "Invalid field definition specified for the field 'CUST_NO' in table 'CUSTOMER'"},
    {10006,
     "Invalid default, min or max validity check, or expression specified for 'CUST_NO' in table "
     "'CUSTOMER'"},
    {10010, "The secondary index name is missing or not specified for table 'CUSTOMER'"},
    {10015, "Password provided for table 'CUSTOMER' is invalid"},
    {10022, "Invalid secondary index name 'BYNAME' specified for table 'CUSTOMER'"},
    {10023, "Invalid field number 'CUST_NO' specified in index 'BYNAME' for table 'CUSTOMER'"},
    {10026, "Invalid key size specified in index 'BYNAME' for table 'CUSTOMER'"},
    {10027, "The secondary index 'BYNAME' already exists for table 'CUSTOMER'"},
    {10029, "Invalid blob length in table 'CUSTOMER'"},
    {10030, "Invalid blob handle for table 'CUSTOMER' specified"},
    {10031, "table 'CUSTOMER' is already in use"},
    {10038, "Invalid or duplicate field name 'CUST_NO' specified for table 'CUSTOMER'"},
    {10050, "Invalid filter handle specified for table 'CUSTOMER'"},
    {10051, "Filter error for table 'CUSTOMER' - Missing operand"},
    {10055, "The primary index cannot be removed from table 'CUSTOMER'"},
    {10241, "The table 'CUSTOMER' is already locked by another user"},
    {10242, "Cannot unlock table or record in table 'CUSTOMER'"},
    {10249, "General lock failure with table 'CUSTOMER'"},
    {10253, "table 'CUSTOMER' must be opened exclusively"},
    {10258, "Record in table 'CUSTOMER' is in use by another user"},
    {10498, "Insufficient rights to table 'CUSTOMER', a password is required"},
    {10753, "Invalid blob field 'CUST_NO' specified for table 'CUSTOMER'"},
    {10758, "Engine not initialized"},
    {11010, "Invalid path or file name for table 'CUSTOMER'"},
    {11012, "Too many files open while attempting to open table 'CUSTOMER'"},
    {11013, "Access denied to table 'CUSTOMER'"},
    {11014, "Invalid file handle for table 'CUSTOMER'"},
    {11016, "There is insufficient operating system memory available for the current operation"},
    {11017, "Invalid length for in-memory table 'CUSTOMER'"},
    {11023, "Access denied to logical operating system device for table 'CUSTOMER'"},
    {11025, "table 'CUSTOMER' has been moved"},
    {11047, "An unknown operating system error occurred with table 'CUSTOMER'"},
    {11949, "SQL error - Missing operand"},
    {12035, "table 'CUSTOMER' is not the correct version"},
    {12292, "Invalid field type specified for index 'BYNAME' in table 'CUSTOMER'"},
    {13060, "The table 'CUSTOMER' already exists"},
    {15878, "The language driver for table 'CUSTOMER' is not available or installed"},
    // Codes outside the table.
    {8707, "Unknown error occurred with table 'CUSTOMER'"},
    {0, "Unknown error occurred with table 'CUSTOMER'"},
    {65535, "Unknown error occurred with table 'CUSTOMER'"},
};

class EngineErrorTextTest : public ::testing::TestWithParam<MessageCase> {
 protected:
  // Runs after each case, even one ended early by a failed ASSERT, so no names or code carry over
  // to the next test on this thread.
  void TearDown() override { ClearErrorContext(); }
};

// Tests the text lookup alone, with no exception involved: the context is stored first, then the
// text is built from it.
TEST_P(EngineErrorTextTest, FillsPlaceholdersFromContextInOrder) {
  const MessageCase& c = GetParam();
  SetErrorContext(c.Code, kTable, kField, kIndex, kDetail);
  EXPECT_EQ(GetEngineErrorText(c.Code), c.Expected);
}

// The same cases through the throwing path. Code 0 is among them, so RaiseEngineError must throw
// even for zero, unlike CheckEngineResult, which lets zero pass.
TEST_P(EngineErrorTextTest, RaisedExceptionCarriesCodeAndText) {
  const MessageCase& c = GetParam();
  try {
    RaiseEngineError(c.Code, kTable, kField, kIndex, kDetail);
  } catch (const ETesselEngineError& e) {
    // Must hold before Errors[0] is read, hence ASSERT, which leaves the test on failure.
    ASSERT_EQ(e.Errors.size(), 1u);
    EXPECT_EQ(e.Errors[0].ErrorCode, c.Code);
    EXPECT_EQ(e.ErrorCode(), c.Code);
    EXPECT_EQ(e.Errors[0].Message, c.Expected);
    // The entry in Errors holds the bare text, while the exception's own Message adds the prefix
    // and the number, as in "Tessel Engine Error # 8709 No current record in table 'CUSTOMER'".
    EXPECT_EQ(e.Message, "Tessel Engine Error # " + std::to_string(c.Code) + " " + c.Expected);
    EXPECT_EQ(GetLastEngineErrorCode(), c.Code);
    // The passing path ends here; reaching the FAIL below means nothing was thrown.
    return;
  }
  FAIL() << "RaiseEngineError returned";
}

INSTANTIATE_TEST_SUITE_P(AllCodes, EngineErrorTextTest, ::testing::ValuesIn(kMessageCases));

// Fills all the names first, then raises with a table only. The omitted arguments must blank the
// old field, index and detail rather than leave them in place.
TEST(EngineErrorContextTest, RaiseReplacesTheWholePreviousContext) {
  SetErrorContext(9729, "OLD", "OLDFIELD", "OLDINDEX", "OLDDETAIL");
  try {
    RaiseEngineError(11010, "NEWTABLE");
  } catch (const ETesselEngineError&) {
  }
  EXPECT_EQ(GetLastEngineErrorCode(), 11010);
  EXPECT_EQ(GetErrorContextName(kErrorContextTable), "NEWTABLE");
  EXPECT_EQ(GetErrorContextName(kErrorContextField), "");
  EXPECT_EQ(GetErrorContextName(kErrorContextIndex), "");
  // The detail has no kind of its own to read it by, so it is checked through code 10051, whose
  // text ends with it. An old detail would show after the dash.
  EXPECT_EQ(GetEngineErrorText(10051), "Filter error for table 'NEWTABLE' - ");
  ClearErrorContext();
}

// Pins the numeric kinds: 0 is the field, 1 the table, 2 the index. Kinds outside that range give
// an empty string, so 3 does not return the detail "D1".
TEST(EngineErrorContextTest, NamesByKind) {
  SetErrorContext(9732, "T1", "F1", "I1", "D1");
  EXPECT_EQ(GetErrorContextName(0), "F1");
  EXPECT_EQ(GetErrorContextName(1), "T1");
  EXPECT_EQ(GetErrorContextName(2), "I1");
  EXPECT_EQ(GetErrorContextName(3), "");
  EXPECT_EQ(GetErrorContextName(-1), "");
  ClearErrorContext();
  EXPECT_EQ(GetLastEngineErrorCode(), 0);
  EXPECT_EQ(GetErrorContextName(1), "");
}

TEST(EngineErrorContextTest, LongTextsAreCut) {
  const std::string longName(300, 'N');
  // Code 10023 puts the field first, so the cut at 254 falls inside the field name: the 22
  // characters of "Invalid field number '" leave room for 232 of its 255 stored characters, and
  // the index and table never appear.
  SetErrorContext(10023, longName, longName, longName, longName);
  // Each stored name is a short string of at most 255 characters.
  EXPECT_EQ(GetErrorContextName(kErrorContextTable).size(), 255u);
  EXPECT_EQ(GetErrorContextName(kErrorContextField).size(), 255u);
  const std::string text = GetEngineErrorText(10023);
  EXPECT_EQ(text.size(), 254u);
  EXPECT_EQ(text, ("Invalid field number '" + std::string(232, 'N')));

  // A text of exactly 254 characters is kept whole.
  const std::string prefix = "Record not found in table '";
  // The prefix has 27 characters and the closing quote takes one, so the name gets 226 and the
  // whole text is exactly 254.
  const std::string name(254 - prefix.size() - 1, 'x');
  SetErrorContext(8710, name, "", "", "");
  EXPECT_EQ(GetEngineErrorText(8710), prefix + name + "'");
  ClearErrorContext();
}

TEST(EngineErrorContextTest, EachThreadSeesItsOwnNames) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  std::barrier step(kThreads);
  // Each thread writes only its own element and the main thread reads them after the joins, so the
  // counters need no lock.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string table = "TABLE" + std::to_string(t);
      const std::string index = "INDEX" + std::to_string(t);
      const std::string expected =
          "Duplicate key found in index '" + index + "' of table '" + table + "'";
      for (int round = 0; round < kRounds; ++round) {
        // Every thread stores its names before any thread builds its text.
        SetErrorContext(9729, table, "", index, "");
        // If the context were shared, all four threads would now see the last writer's names, and
        // at least three would build the wrong text.
        step.arrive_and_wait();
        const ETesselEngineError built(9729);
        if (built.Errors[0].Message != expected) ++mismatches[t];
        // Holds every thread until all have built their text, so no raise below can overwrite
        // names while another thread is still in the first check. Each thread must arrive twice
        // per round, or the others wait forever.
        step.arrive_and_wait();
        try {
          RaiseEngineError(9729, table, "", index);
        } catch (const ETesselEngineError& e) {
          if (e.Errors[0].Message != expected) ++mismatches[t];
          if (GetErrorContextName(kErrorContextTable) != table) ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

// Both context calls run while this thread already holds the lock. A lock that could not be taken
// again by its owner would hang here if those calls take it themselves.
TEST(EngineErrorContextTest, LockIsReentrantAroundContextCalls) {
  LockErrorContext();
  SetErrorContext(9218, "LOCKED", "", "", "");
  EXPECT_EQ(GetEngineErrorText(9218), "Error writing to table 'LOCKED'");
  UnlockErrorContext();
  ClearErrorContext();
}

TEST(EngineExceptionTest, CheckEngineResult) {
  // An empty context is what makes the expected text below end in a pair of empty quotes.
  ClearErrorContext();
  EXPECT_NO_THROW(CheckEngineResult(0));
  try {
    CheckEngineResult(8705);
    FAIL() << "no exception";
  } catch (const EDatabaseError& e) {
    // Caught as the framework's error, like any dataset error.
    const auto* engine = dynamic_cast<const ETesselEngineError*>(&e);
    // Stops the test before the pointer is used if the caught error is some other EDatabaseError.
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->ErrorCode(), 8705);
    EXPECT_EQ(e.Message, "Tessel Engine Error # 8705 Beginning of file encountered in table ''");
  }
  // A negated code, as engine operations return failures, raises the code itself.
  try {
    CheckEngineResult(-8706);
    FAIL() << "no exception";
  } catch (const ETesselEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), 8706);
    // rfind with position 0 can match only at the start, so this is a prefix check: the number
    // must appear without its minus sign, whatever text follows.
    EXPECT_EQ(e.Message.rfind("Tessel Engine Error # 8706 ", 0), 0u);
  }
}

TEST(EngineExceptionTest, WhatReturnsTheMessage) {
  SetErrorContext(13060, "ITEMS", "", "", "");
  const ETesselEngineError e(13060);
  // what() gives a C string, so EXPECT_STREQ is needed to compare characters instead of pointers.
  EXPECT_STREQ(e.what(), "Tessel Engine Error # 13060 The table 'ITEMS' already exists");
  ClearErrorContext();
}

}  // namespace
}  // namespace norvik
