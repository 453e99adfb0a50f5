/*
 * Drives TDataCursor against real table files in a temporary folder, from opening and sharing a
 * table to passwords, header access and computed fields. Cursors made by NewCursor live in the
 * fixture until the test ends, so a test closes them itself where it needs the table released
 * sooner. Cursors on one name in one directory share a single table object, so one sees what
 * another changes. Expected failures are compared as engine error numbers through EngineErrorOf,
 * where 0 means nothing was raised. Tests that parse expressions must release their tokens before
 * they clear the process-wide pool.
 */
#include "engine/storage/data_cursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/storage/data_cursor_fixture.h"
#include "engine/storage/data_table.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/expr/expression_eval.h"
#include "engine/storage/expr/expression_parser.h"
#include "engine/storage/faulty_env.h"
#include "engine/storage/file_layer.h"

namespace norvik {
namespace {

namespace fs = std::filesystem;
using test::CursorTest;
using test::EngineErrorOf;
using test::Le16;
using test::PatchFile;

using DataCursorTest = CursorTest;

// Table names match regardless of letter case and of a missing extension: "t" and "T.dat" both
// lead to the table created as "T". The table object counts its open cursors and leaves the
// directory when the last of them closes.
TEST_F(DataCursorTest, OpensAndClosesAndSharesOneTable) {
  CreateSample("T");
  TDataCursor& first = NewCursor("t");
  EXPECT_EQ(first.TableName(), "t.DAT");
  first.Open();
  first.Open();  // nothing happens
  TDataCursor& second = NewCursor("T.dat");
  second.Open();
  ASSERT_EQ(first.Table(), second.Table());
  // The repeated Open of `first` is not counted; otherwise this would be 3.
  EXPECT_EQ(first.Table()->OpenCount(), 2);
  EXPECT_EQ(first.IndexNo(), 0);
  EXPECT_FALSE(first.IsRecordOrder());
  first.Close(false);
  EXPECT_FALSE(first.IsOpen());
  EXPECT_EQ(first.Table(), nullptr);
  EXPECT_EQ(second.Table()->OpenCount(), 1);
  second.Close(false);
  EXPECT_EQ(directory->TableCount(), 0);
  first.Open();  // a closed cursor opens again
  EXPECT_TRUE(first.IsOpen());
}

// The name and the open options are fixed while the table is open. A refused setter must also
// leave the old value in place, which the getters check after the errors. Result set mode and
// NoAutoInc are exempt from this rule.
TEST_F(DataCursorTest, OptionsChangeOnlyWhileClosed) {
  CreateSample("T");
  TDataCursor& cursor = NewCursor("T");
  cursor.Open();
  EXPECT_EQ(EngineErrorOf([&] { cursor.SetTableName("U"); }), 10031);
  EXPECT_EQ(EngineErrorOf([&] { cursor.SetExclusive(true); }), 10031);
  EXPECT_EQ(EngineErrorOf([&] { cursor.SetReadOnly(true); }), 10031);
  EXPECT_EQ(EngineErrorOf([&] { cursor.SetInMemory(true); }), 10031);
  EXPECT_EQ(EngineErrorOf([&] { cursor.SetTemporary(true); }), 10031);
  EXPECT_EQ(EngineErrorOf([&] { cursor.SetTemporary(false); }), 0);  // no change, no error
  EXPECT_EQ(cursor.TableName(), "T.DAT");
  EXPECT_FALSE(cursor.Exclusive());
  EXPECT_FALSE(cursor.ReadOnly());
  cursor.SetResultSetMode(true);  // at any time
  EXPECT_TRUE(cursor.ResultSetMode());
  cursor.SetNoAutoInc(true);
  EXPECT_TRUE(cursor.NoAutoInc());
}

TEST_F(DataCursorTest, NoAutoIncNeedsAnAutoIncrementField) {
  std::vector<TFieldDescriptor> fields = {test::Field("N", kFieldInteger)};
  // Field() does not number the field, so a hand-made list has to do it, counting from 1.
  fields[0].FieldNo = 1;
  NewCursor("Plain", true)
      .CreateTable(0, 0, 1, 0, false, "", "", 512, fields, {test::KeyOn("", {})}, true, false);
  TDataCursor& cursor = NewCursor("Plain");
  cursor.Open();
  // The table was created with an index entry that names no fields. That counts as having no
  // primary index, so the cursor has no key order to follow and opens in record order.
  EXPECT_TRUE(cursor.NoPrimaryIndex());
  EXPECT_TRUE(cursor.IsRecordOrder());
  // Without an auto-increment field the request is dropped silently. On the sample table, which
  // has one, the same call takes effect.
  cursor.SetNoAutoInc(true);
  EXPECT_FALSE(cursor.NoAutoInc());
}

TEST_F(DataCursorTest, SourceTableCursorOpensInRecordOrder) {
  CreateSample("T");
  TDataCursor& cursor = NewCursor("T");
  // Without this mode the same table opens on index 0, its primary index.
  cursor.SetSourceTableMode(true);
  cursor.Open();
  EXPECT_EQ(cursor.IndexNo(), kRecordOrderIndex);
  EXPECT_TRUE(cursor.IsRecordOrder());
}

TEST_F(DataCursorTest, ExclusiveUseConflictsWithOtherCursors) {
  CreateSample("T");
  TDataCursor& exclusive = NewCursor("T", true);
  exclusive.Open();
  EXPECT_EQ(EngineErrorOf([&] { NewCursor("T").Open(); }), 11013);
  TDataCursor& joiner = NewCursor("T");
  // The same open that has just failed with 11013 succeeds for a cursor that asks to join,
  // although `exclusive` still holds the table.
  joiner.SetJoinExclusive(true);
  joiner.Open();
  EXPECT_TRUE(joiner.IsOpen());
}

TEST_F(DataCursorTest, DamagedHeaderGivesItsErrorAndLeavesTheCursorClosed) {
  struct Case {
    const char* Name;
    std::int64_t Offset;
    std::string Bytes;
    int Code;
  };
  // Each patch overwrites one header field at its byte offset: the version byte at 8, the record
  // size at 21, the field count at 23 and the language at 103.
  const std::vector<Case> cases = {
      {"file version", 8, std::string(1, '\x03'), 12035},
      {"record size", 21, Le16(7), 8961},
      {"field count", 23, Le16(3), 8961},
      {"unknown language", 103, Le16(0x7FFF), 15878},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CreateSample("T");
    const std::string path = dir.file("T.DAT");
    // The whole file is kept, so writing it back at offset 0 undoes the patch. This works because
    // a patch inside the header does not change the file's length.
    const std::string original = test::FileBytes(path);
    PatchFile(path, c.Offset, c.Bytes);
    TDataCursor& cursor = NewCursor("T");
    EXPECT_EQ(EngineErrorOf([&] { cursor.Open(); }), c.Code);
    EXPECT_FALSE(cursor.IsOpen());
    // The failed open must also take the table out of the directory. An entry left behind would
    // count as an open table, and further opens of an open table skip the header check.
    EXPECT_EQ(directory->TableCount(), 0);
    PatchFile(path, 0, original);
    cursor.Open();  // repaired, it opens
    cursor.Close(false);
    // Each case creates "T" anew, so the table of the finished case is deleted first.
    NewCursor("T").DeleteTable();
  }
}

TEST_F(DataCursorTest, OnlyTheFirstOpenOfATableChecksItsHeaders) {
  CreateSample("T");
  TDataCursor& first = NewCursor("T");
  first.Open();
  // The patch goes to the file past the engine, so the open table object knows nothing of it.
  PatchFile(dir.file("T.DAT"), 8, std::string(1, '\x03'));
  TDataCursor& second = NewCursor("T");
  second.Open();  // the table is open already: no check
  second.Close(false);
  first.Close(false);
  // Both cursors are closed by now, so this is a first open again and reads the patched version
  // byte.
  EXPECT_EQ(EngineErrorOf([&] { NewCursor("T").Open(); }), 12035);
}

TEST_F(DataCursorTest, LostIndexFileIsRecreatedAndReported) {
  CreateSample("T");
  fs::remove(dir.path() / "T.IDX");
  TDataCursor& cursor = NewCursor("T");
  cursor.Open();
  EXPECT_TRUE(cursor.IndexRecreated());
  EXPECT_TRUE(fs::exists(dir.path() / "T.IDX"));
  cursor.Close(false);
  // The flag belongs to one open of the cursor, and Close resets it.
  EXPECT_FALSE(cursor.IndexRecreated());
}

TEST_F(DataCursorTest, TruncatedFilesNeverCrash) {
  CreateSample("T");
  // The sizes must fall, because each one cuts the same file further. Header and descriptors take
  // 127 + 4 * 768 = 3199 bytes, so 200 ends inside the first descriptor, 100 inside the header,
  // and 0 leaves nothing.
  for (std::uintmax_t size : {std::uintmax_t{200}, std::uintmax_t{100}, std::uintmax_t{0}}) {
    fs::resize_file(dir.path() / "T.DAT", size);
    TDataCursor& cursor = NewCursor("T");
    EXPECT_NE(EngineErrorOf([&] { cursor.Open(); }), 0) << size;
    EXPECT_FALSE(cursor.IsOpen());
  }
}

// Counts the calls of a password handler and runs its answers in turn.
struct ScriptedPasswords {
  // The handler keeps a pointer to this object and a reference to the session, so both must live
  // as long as a cursor may still call it.
  TPasswordHandler Handler(TDataSession& Session) {
    return [this, &Session](bool) {
      // The call is counted before the script is checked for its end, so a refusal counts too:
      // with an empty script the first call returns false and leaves Calls at 1.
      const std::size_t call = Calls++;
      if (call >= Added.size()) return false;
      if (!Added[call].empty()) Session.AddPassword(Added[call]);
      return true;
    };
  }
  std::vector<std::string> Added;  // per call: the password added ("" adds none)
  std::size_t Calls = 0;
};

TEST_F(DataCursorTest, PasswordHandlerIsAskedUntilTheSessionHoldsThePassword) {
  CreateSample("S", true, "Secret", "salaries");
  struct Case {
    const char* Name;
    bool WithHandler;
    std::vector<std::string> Added;
    int Code;
    std::size_t Calls;
  };
  // The password is compared with its letter case: "secret" does not open the table, so the
  // handler is asked a second time. In the last case the second entry is never reached, because an
  // acceptance that adds nothing ends the asking after one call.
  const std::vector<Case> cases = {
      {"no handler", false, {}, 10498, 0},
      {"refuses", true, {}, 10498, 1},
      {"right password at once", true, {"Secret"}, 0, 1},
      {"wrong case, then right", true, {"secret", "Secret"}, 0, 2},
      // Accepting without adding a password would ask forever: a refusal.
      {"accepts without adding", true, {"", "Secret"}, 10498, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The session keeps passwords between opens. One added by an earlier case would open the table
    // without any question and spoil the count of calls.
    session->RemoveAllPasswords();
    ScriptedPasswords script{c.Added};
    TDataCursor& cursor = NewCursor("S");
    if (c.WithHandler) cursor.SetPasswordHandler(script.Handler(*session));
    EXPECT_EQ(EngineErrorOf([&] { cursor.Open(); }), c.Code);
    EXPECT_EQ(script.Calls, c.Calls);
    EXPECT_EQ(cursor.IsOpen(), c.Code == 0);
    if (cursor.IsOpen()) {
      EXPECT_TRUE(cursor.IsEncrypted());
      EXPECT_EQ(cursor.GetPassword(), "Secret");
      EXPECT_EQ(cursor.GetDescription(), "salaries");
    }
    // The cursor stays in the fixture after this round, so without Close it would hold the table
    // open into the next case.
    cursor.Close(false);
  }
  // Close clears the handler: the next open asks nothing.
  session->RemoveAllPasswords();
  ScriptedPasswords script{{"Secret"}};
  TDataCursor& cursor = NewCursor("S");
  cursor.SetPasswordHandler(script.Handler(*session));
  cursor.Open();
  cursor.Close(false);
  // The first open left "Secret" in the session. Unless it is removed, the second open would
  // succeed without a handler and show nothing about Close.
  session->RemoveAllPasswords();
  EXPECT_EQ(EngineErrorOf([&] { cursor.Open(); }), 10498);
  EXPECT_EQ(script.Calls, 1u);
}

TEST_F(DataCursorTest, ClosedCursorReadsTheHeaderFromDisk) {
  CreateSample("T", false, "", "the orders");
  TDataCursor& closed = NewCursor("T");
  // These getters work without opening the cursor, and reading them must not open it as a side
  // effect, which the last check of this part confirms.
  EXPECT_EQ(closed.GetBlobBlockSize(), 1024);
  EXPECT_EQ(closed.GetDescription(), "the orders");
  EXPECT_EQ(closed.GetUserMajorVersion(), 3);
  EXPECT_EQ(closed.GetUserMinorVersion(), 7);
  EXPECT_EQ(closed.GetLanguageId(), 0);
  EXPECT_FALSE(closed.IsEncrypted());
  EXPECT_EQ(closed.GetPassword(), "");
  EXPECT_FALSE(closed.IsOpen());

  CreateSample("S", true, "Secret", "salaries");
  TDataCursor& scrambled = NewCursor("S");
  // On an encrypted table even the block size is refused until the session holds the password.
  EXPECT_EQ(EngineErrorOf([&] { scrambled.GetBlobBlockSize(); }), 10498);
  ScriptedPasswords script{{"Secret"}};
  scrambled.SetPasswordHandler(script.Handler(*session));
  EXPECT_EQ(scrambled.GetDescription(), "salaries");
  EXPECT_EQ(script.Calls, 1u);
  // The script has only one answer and it is used up, so this call has to manage with the password
  // the session now holds.
  EXPECT_EQ(scrambled.GetPassword(), "Secret");
  EXPECT_NE(EngineErrorOf([&] { NewCursor("Missing").GetBlobBlockSize(); }), 0);
}

TEST_F(DataCursorTest, ReadOnlyFilesForceAReadOnlyCursor) {
  CreateSample("T");
  // The environment reports files as read-only, and a separate registry and session run on it.
  // NewCursor cannot serve here, because it ties its cursors to the fixture's own directory.
  test::FaultyEnv env;
  env.ReadOnlyFiles = true;
  TFileList registry(env);
  TDataSession readOnlySession(&registry);
  TDataDirectory* folder = readOnlySession.OpenDirectory("RO", dir.path().string());
  {
    // The inner block destroys the cursor before its directory is closed, the same order the
    // fixture keeps in its destructor.
    TDataCursor cursor(folder);
    cursor.SetTableName("T");
    cursor.Open();
    EXPECT_TRUE(cursor.FilesReadOnly());
    EXPECT_TRUE(cursor.ReadOnly());
    EXPECT_FALSE(cursor.ChangeCountsChanged());
    EXPECT_EQ(EngineErrorOf([&] { cursor.EmptyTable(); }), 10253);
  }
  readOnlySession.CloseDirectory(folder);
}

TEST_F(DataCursorTest, SiblingWritesMoveTheChangeCounters) {
  CreateSample("T");
  TDataCursor& reader = NewCursor("T");
  reader.Open();
  TDataCursor& writer = NewCursor("T");
  writer.Open();
  EXPECT_FALSE(reader.ChangeCountsChanged());
  writer.Table()->BeginWrite();
  writer.SetLastAutoInc(41);
  // Only a header value changed and no record did, so the flush is told to write the data file's
  // header regardless.
  writer.Table()->FlushBuffers({.ForceHeaders = {.Data = true}});
  writer.Table()->EndWrite();
  // The value is visible at once because both cursors work on one table object. The change
  // counters are a separate matter: they tell the reader that something was written since it last
  // asked.
  EXPECT_EQ(reader.GetLastAutoInc(), 41);
  EXPECT_TRUE(reader.ChangeCountsChanged());
  EXPECT_FALSE(reader.ChangeCountsChanged());  // taken over
}

TEST_F(DataCursorTest, HeaderCountersAndRecordPrefix) {
  CreateSample("T", false, "", "");
  TDataCursor& cursor = NewCursor("T", true);
  cursor.Open();
  cursor.SetLastAutoInc(2147483646);
  EXPECT_EQ(cursor.GetLastAutoInc(), 2147483646);
  EXPECT_EQ(cursor.GetNextInsertRecordNo(), 1);
  EXPECT_EQ(cursor.GetTotalRecordSlots(), 0);

  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
  cursor.InitRecord(record.data());
  // This works on the record bytes alone, needs no cursor and leaves the table's own last value
  // untouched.
  TDataCursor::SetRecordAutoIncValue(record.data(), 12);
  EXPECT_EQ(TDataCursor::GetRecordAutoIncValue(record.data()), 12);
  cursor.SetBlobStamp(3, record.data(), false, 99);
  EXPECT_EQ(cursor.GetBlobStamp(3, record.data(), true), 99);
  bool isNull = true;
  // Room for the 20 characters of NAME and the closing zero.
  char name[21] = {};
  cursor.GetField(2, record.data(), isNull, reinterpret_cast<std::uint8_t*>(name));
  EXPECT_STREQ(name, "nobody");  // the field's default
  // The sample table has four fields, so 5 lies outside the list.
  EXPECT_EQ(EngineErrorOf([&] { cursor.GetFieldDescByIndex(5); }), 9985);
  ASSERT_NE(cursor.GetRecordBufferData(), nullptr);
}

TEST_F(DataCursorTest, NextBlobStampWrapsToOne) {
  CreateSample("T");
  // Offset 112 holds the last BLOB stamp given out. It is patched before the open so that the
  // cursor reads it with the header. The next stamp is then the largest 32-bit value, and the one
  // after it restarts at 1, not at 0 or a negative number.
  PatchFile(dir.file("T.DAT"), 112, test::Le32(2147483646));
  TDataCursor& cursor = NewCursor("T", true);
  cursor.Open();
  EXPECT_EQ(cursor.NextBlobStamp(), 2147483647);
  EXPECT_EQ(cursor.NextBlobStamp(), 1);
}

// A typed expression over the cursor's fields; a condition when Condition.
TExpToken* ParseOver(TDataCursor& Cursor, const std::string& Text, bool Condition = false) {
  TExpressionParser parser;
  parser.SetText(Text);
  // The parser needs its first token loaded before ParseExpression can start.
  parser.NextToken();
  // The holder owns the tree while it is being typed, so an error raised by ResolveExpression does
  // not leak it. The release at the end passes ownership to the caller, who must put the result
  // into a holder too.
  TTokenHolder tree(parser.ParseExpression(kFilterParseFlags));
  TTypingContext typing;
  typing.ErrorCode = 10051;
  typing.TableName = "T";
  typing.ContextText = "filter expression";
  typing.Resolver = &Cursor;
  ResolveExpression(typing, Condition, nullptr, tree.get());
  return tree.release();
}

// The boolean a condition gives for a record.
bool Holds(TDataCursor& Cursor, const TExpToken* Condition, const std::uint8_t* Record) {
  TEvaluationContext evaluation;
  evaluation.Reader = &Cursor;
  TTokenHolder result(EvaluateExpression(Condition, Record, evaluation));
  std::uint16_t value = 0;
  // The result token carries its value as raw bytes. A boolean takes two of them, and anything but
  // zero counts as true.
  std::memcpy(&value, result->Data, sizeof value);
  return value != 0;
}

TEST_F(DataCursorTest, FiltersReadFieldsThroughTheCursor) {
  CreateSample("T");
  TDataCursor& cursor = NewCursor("T");
  cursor.Open();
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
  cursor.InitRecord(record.data());
  const std::string name = "Smith";
  cursor.PutField(2, record.data(), false, reinterpret_cast<const std::uint8_t*>(name.c_str()));
  {
    // InitRecord leaves AMOUNT null because only NAME has a default, so both halves hold. The
    // block returns the tree's tokens to the pool before the pool is cleared.
    TTokenHolder tree(ParseOver(cursor, "(name = 'Smith') and (amount is null)", true));
    EXPECT_TRUE(Holds(cursor, tree.get(), record.data()));
    const std::string other = "Jones";
    cursor.PutField(2, record.data(), false, reinterpret_cast<const std::uint8_t*>(other.c_str()));
    // The same tree is evaluated again without a new parse, so the field must be read from the
    // record at each evaluation.
    EXPECT_FALSE(Holds(cursor, tree.get(), record.data()));
  }
  // The tokens went back to the process-wide pool; tests of the pool count
  // from an empty one.
  ExpTokenStack().Clear();
}

TEST_F(DataCursorTest, ResultFieldsAppendComputedFieldsAndFollowEveryWrite) {
  CreateSample("T");
  TDataCursor& cursor = NewCursor("T");
  cursor.SetResultSetMode(true);
  cursor.Open();
  const std::int32_t tableSize = cursor.GetRecordSize();
  // The holders keep ownership of both trees; DefineResultFields receives only plain pointers to
  // them.
  TTokenHolder upper(ParseOver(cursor, "UPPER(name)"));
  TTokenHolder next(ParseOver(cursor, "id + 1"));

  std::vector<TFieldDescriptor> fields;
  // The table's own fields come first with their numbers and offsets unchanged, and the computed
  // ones continue the numbering at 5.
  for (int i = 1; i <= cursor.GetFieldCount(); ++i) fields.push_back(cursor.GetFieldDesc(i));
  TFieldDescriptor big = test::Field("BIG", kFieldString, 20);
  big.FieldNo = 5;
  big.Calculated = 1;
  TFieldDescriptor following = test::Field("FOLLOWING", kFieldInteger);
  following.FieldNo = 6;
  following.Calculated = 1;
  fields.push_back(big);
  fields.push_back(following);
  // The expressions run parallel to the fields: null for the four table fields, a tree for each
  // computed one.
  cursor.DefineResultFields(fields, {nullptr, nullptr, nullptr, nullptr, upper.get(), next.get()});

  // Computed fields lie behind the table's record, each with its width and one more byte. BIG
  // needs 21 + 1 = 22 bytes, so FOLLOWING starts at tableSize + 22. FOLLOWING needs 4 + 1 = 5,
  // which brings the record to tableSize + 27.
  EXPECT_EQ(cursor.GetFieldDesc(5).FieldOffset, tableSize);
  EXPECT_EQ(cursor.GetFieldDesc(6).FieldOffset, tableSize + 21 + 1);
  EXPECT_EQ(cursor.GetRecordSize(), tableSize + 22 + 5);
  EXPECT_EQ(cursor.GetFieldDesc(2).FieldOffset, fields[1].FieldOffset);  // table fields stay
  EXPECT_EQ(cursor.GetFieldSourceText(6), "T.FOLLOWING");
  EXPECT_TRUE(cursor.Fields().HasComputedFields());

  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
  cursor.InitRecord(record.data());
  const std::string name = "smith";
  cursor.PutField(2, record.data(), false, reinterpret_cast<const std::uint8_t*>(name.c_str()));
  const std::int32_t id = 41;
  // Writing ID is what gives FOLLOWING its value, 41 + 1 = 42, just as the write of NAME before it
  // filled BIG.
  cursor.PutField(1, record.data(), false, reinterpret_cast<const std::uint8_t*>(&id));
  bool isNull = true;
  char text[22] = {};
  cursor.GetField(5, record.data(), isNull, reinterpret_cast<std::uint8_t*>(text));
  EXPECT_STREQ(text, "SMITH");
  std::int32_t value = 0;
  cursor.GetField(6, record.data(), isNull, reinterpret_cast<std::uint8_t*>(&value));
  EXPECT_EQ(value, 42);
  // A computed field is not written by callers.
  cursor.PutField(6, record.data(), false, reinterpret_cast<const std::uint8_t*>(&id));
  cursor.GetField(6, record.data(), isNull, reinterpret_cast<std::uint8_t*>(&value));
  EXPECT_EQ(value, 42);
  // Writing NAME from a null pointer leaves the computed BIG null, so an emptied source field must
  // reach its dependants as well.
  cursor.PutField(2, record.data(), false, nullptr);
  cursor.GetField(5, record.data(), isNull, reinterpret_cast<std::uint8_t*>(text));
  EXPECT_TRUE(isNull);

  // The holders would otherwise release their tokens at the end of the test, after the pool has
  // been cleared.
  upper.reset(nullptr);
  next.reset(nullptr);
  cursor.Close(false);
  ExpTokenStack().Clear();
}

}  // namespace
}  // namespace norvik
