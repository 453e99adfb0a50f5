/*
 * Tests the validation of table definitions directly, without a cursor: which code a fault raises,
 * which of several faults is reported, and what validation writes back. Three of the tests alter a
 * valid Definition and call Validate, which hands over its own Fields and Indexes to be corrected
 * in place, so later checks read the same object. The last one takes copies after validation and
 * uses them to find which changes count as a difference between two field or index definitions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/storage/data_file_fixture.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/field_types.h"
#include "engine/storage/table_creation.h"

namespace norvik {
namespace {

using test::EngineErrorOf;
using test::Field;

// Takes the descriptor by value and returns it, so numbered fields can be written inside an
// initializer list.
TFieldDescriptor Numbered(TFieldDescriptor F, int No) {
  F.FieldNo = static_cast<std::int16_t>(No);
  return F;
}

// Fills the key slots from 0 and leaves the field count alone; validation derives that from the
// numbers.
TIndexDef Index(std::string Name, std::vector<std::uint16_t> Numbers, bool Unique = false) {
  TIndexDef index;
  index.IndexName = std::move(Name);
  index.Unique = Unique;
  for (std::size_t k = 0; k < Numbers.size(); ++k) index.FieldNumbers[k] = Numbers[k];
  return index;
}

// A valid definition that each case breaks in one or more places.
struct Definition {
  bool Encrypted = false;
  std::string Password;
  std::uint16_t LanguageId = 0;
  std::int32_t BlobBlockSize = 512;
  std::int32_t LastAutoInc = 0;
  std::vector<TFieldDescriptor> Fields = {
      Numbered(Field("ID", kFieldInteger, 0, kSubTypeAutoInc), 1),
      Numbered(Field("NAME", kFieldString, 20), 2), Numbered(Field("MEMO", kFieldBlob, 0, 22), 3),
      Numbered(Field("AMOUNT", kFieldBcd, 0, 0, 2), 4)};
  // Keys name fields by FieldNo, not by position: the primary index covers ID, and ByName covers
  // NAME and AMOUNT.
  std::vector<TIndexDef> Indexes = {Index("", {1}), Index("ByName", {2, 4})};

  // Changes Fields and Indexes in place. The final argument allows a primary index without fields.
  void Validate() {
    ValidateTableDefinition("T", LanguageId, 0, Encrypted, Password, BlobBlockSize, LastAutoInc,
                            Fields, Indexes, true);
  }
};

TEST(TableDefinitionTest, EachFaultGivesItsCodeInCheckingOrder) {
  struct Case {
    const char* Name;
    std::function<void(Definition&)> Break;
    int Code;
  };
  // Code 0 means the definition is accepted. Where a name says "before", the case holds a second
  // fault that has a code of its own, and that code must not appear.
  const std::vector<Case> cases = {
      {"valid", [](Definition&) {}, 0},
      // Earlier checks win over every later fault of the same definition.
      {"blank password before everything",
       [](Definition& d) {
         d.Encrypted = true;
         d.Password = "   ";
         // This alone would give 15878 and the block size 9498, but the password is checked first.
         d.LanguageId = 0x7FFF;
         d.BlobBlockSize = 1;
       },
       10015},
      {"password of 16",
       [](Definition& d) {
         d.Encrypted = true;
         d.Password = std::string(16, 'p');
       },
       10015},
      {"password of 15",
       [](Definition& d) {
         d.Encrypted = true;
         d.Password = std::string(15, 'p');
       },
       0},
      {"unknown language before limits",
       [](Definition& d) {
         d.LanguageId = 0x7FFF;
         d.LastAutoInc = -2;
       },
       15878},
      {"auto-increment below -1 before index count",
       [](Definition& d) {
         d.LastAutoInc = -2;
         // Forty indexes would be refused with 9487 if the auto-increment value were not checked
         // earlier.
         d.Indexes.resize(40, Index("X", {1}));
       },
       9492},
      {"1025 fields",
       [](Definition& d) {
         d.Fields.clear();
         // Names and numbers are all distinct and valid, so the count is the one fault.
         for (int i = 1; i <= 1025; ++i) {
           d.Fields.push_back(Numbered(Field("F" + std::to_string(i), kFieldSmallInt), i));
         }
         d.Indexes = {Index("", {1})};
       },
       9492},
      {"31 secondary indexes before block size",
       [](Definition& d) {
         d.Indexes.resize(32);
         // Entry 0 stays the primary index; entries 1 to 31 are the secondary ones. They are given
         // distinct names so that no name fault is mixed in.
         for (int i = 1; i < 32; ++i) d.Indexes[i] = Index("I" + std::to_string(i), {2});
         d.BlobBlockSize = 63;
       },
       9487},
      {"block size 63 before fields",
       [](Definition& d) {
         // One below the smallest size accepted; the next case shows that 64 passes.
         d.BlobBlockSize = 63;
         d.Fields[1].FieldName = "1NAME";
       },
       9498},
      {"block size 64", [](Definition& d) { d.BlobBlockSize = 64; }, 0},
      {"name starting with a digit", [](Definition& d) { d.Fields[1].FieldName = "1NAME"; }, 10038},
      {"empty name", [](Definition& d) { d.Fields[1].FieldName = "   "; }, 10038},
      {"names equal but for case", [](Definition& d) { d.Fields[3].FieldName = "name"; }, 10038},
      {"duplicate number", [](Definition& d) { d.Fields[3].FieldNo = 2; }, 10000},
      {"type 0", [](Definition& d) { d.Fields[3].FieldType = 0; }, 10000},
      {"type 16", [](Definition& d) { d.Fields[3].FieldType = 16; }, 10000},
      {"string of 251", [](Definition& d) { d.Fields[1].FieldSize = 251; }, 10000},
      {"string of 250", [](Definition& d) { d.Fields[1].FieldSize = 250; }, 0},
      {"bad default", [](Definition& d) { d.Fields[3].DefaultValue = "abc"; }, 10006},
      {"bad minimum", [](Definition& d) { d.Fields[0].MinValue = "1.5"; }, 10006},
      {"valid maximum", [](Definition& d) { d.Fields[3].MaxValue = "99.5"; }, 0},
      {"bad index name before its fields", [](Definition& d) { d.Indexes[1] = Index("9X", {77}); },
       10022},
      {"duplicate index name", [](Definition& d) { d.Indexes.push_back(Index(" byname ", {2})); },
       10027},
      {"unknown key field",
       [](Definition& d) {
         d.Indexes[1] = Index("X", {2, 9});
       },
       10023},
      {"BLOB key field", [](Definition& d) { d.Indexes[1] = Index("X", {3}); }, 12292},
      {"unknown primary field ends its list", [](Definition& d) { d.Indexes[0] = Index("", {9}); },
       0},
      {"key of 525 bytes",
       [](Definition& d) {
         // A string of n takes n + 2 key bytes: n + 1 stored and one has-value byte. The total of
         // 525 is one more than the 524 that KeyLengthsAndEmptyPrimary accepts.
         d.Fields.push_back(Numbered(Field("A", kFieldString, 250), 5));
         d.Fields.push_back(Numbered(Field("B", kFieldString, 250), 6));
         d.Fields.push_back(Numbered(Field("C", kFieldString, 19), 7));
         d.Indexes[1] = Index("X", {5, 6, 7});  // 252 + 252 + 21
       },
       10026},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case starts from a fresh valid definition, so no fault carries over.
    Definition d;
    c.Break(d);
    EXPECT_EQ(EngineErrorOf([&] { d.Validate(); }), c.Code);
  }
}

TEST(TableDefinitionTest, FieldsAreCorrectedAndPlaced) {
  Definition d;
  // The leading spaces are trimmed first and then the name is cut to 30 characters; cutting first
  // would leave 28.
  d.Fields[1].FieldName = "  " + std::string(31, 'N');
  d.Fields[0].FieldSize = 20;  // ignored for an integer
  d.Fields[0].FieldScale = 3;
  d.Fields[1].Calculated = 1;
  d.Validate();
  EXPECT_EQ(d.Fields[1].FieldName, std::string(30, 'N'));
  EXPECT_EQ(d.Fields[0].FieldSize, 0);
  EXPECT_EQ(d.Fields[0].FieldScale, 0);
  EXPECT_EQ(d.Fields[1].Calculated, 0);
  // Offsets: the auto-increment field lives in the prefix; the others follow
  // it, each after its has-value byte.
  const std::vector<std::pair<int, int>> expected = {{5, 4}, {9, 21}, {31, 8}, {40, 8}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(d.Fields[i].FieldOffset, expected[i].first) << i;
    EXPECT_EQ(d.Fields[i].PhysicalSize, expected[i].second) << i;
  }
  EXPECT_EQ(d.Fields[3].PhysicalScale, 2);
}

TEST(TableDefinitionTest, KeyLengthsAndEmptyPrimary) {
  Definition d;
  d.Fields.push_back(Numbered(Field("A", kFieldString, 250), 5));
  d.Fields.push_back(Numbered(Field("B", kFieldString, 250), 6));
  d.Fields.push_back(Numbered(Field("C", kFieldString, 18), 7));
  d.Indexes = {Index("", {}), Index("X", {5, 6, 7}), Index("U", {2}, true)};
  d.Validate();  // 252 + 252 + 20 = 524
  EXPECT_EQ(d.Indexes[0].IndexFieldCount, 0);
  EXPECT_EQ(d.Indexes[0].KeyLength, 0);
  // The index was built as non-unique; validation makes the empty primary unique.
  EXPECT_TRUE(d.Indexes[0].Unique);
  EXPECT_EQ(d.Indexes[1].IndexFieldCount, 3);
  // The 524 bytes of fields plus a 4-byte suffix. The length limit applies before the suffix, or
  // 528 would be refused.
  EXPECT_EQ(d.Indexes[1].KeyLength, 528);  // non-unique: the auto-increment suffix
  EXPECT_EQ(d.Indexes[1].FieldTypes[0], kFieldString);
  // NAME takes 20 + 2 bytes, and a unique index gets no suffix.
  EXPECT_EQ(d.Indexes[2].KeyLength, 22);
  // Without an allowed empty primary, the empty key is refused.
  EXPECT_EQ(EngineErrorOf([&] { ValidateIndexDefinitions("T", d.Indexes, d.Fields, false); }),
            10026);
  // The unnamed primary index is reported under this name in the error context.
  EXPECT_EQ(GetErrorContextName(kErrorContextIndex), "Primary");
}

TEST(TableDefinitionTest, DefinitionsDiffer) {
  Definition d;
  d.Validate();
  // Copied after validation, so both sides hold corrected values and start out equal.
  const std::vector<TFieldDescriptor> old = d.Fields;
  EXPECT_FALSE(FieldDefinitionsDiffer(old[1], d.Fields[1]));
  d.Fields[1].DefaultValue = "x";
  TFieldDescriptor lower = old[1];
  lower.DefaultValue = "X";
  EXPECT_FALSE(FieldDefinitionsDiffer(lower, d.Fields[1]));  // texts ignore case
  d.Fields[1].FieldDescription = "renamed";
  d.Fields[1].FieldName = "OTHER";
  // Neither name nor description counts as a difference.
  EXPECT_FALSE(FieldDefinitionsDiffer(lower, d.Fields[1]));
  d.Fields[1].Required = 1;
  EXPECT_TRUE(FieldDefinitionsDiffer(lower, d.Fields[1]));

  const TIndexDef index = d.Indexes[1];
  EXPECT_FALSE(IndexDefinitionDiffers("T", index, index, old, old));
  // The index is identical on both sides, but its key field NAME became required in the new
  // fields, and that is enough.
  EXPECT_TRUE(IndexDefinitionDiffers("T", index, index, old, d.Fields));  // key field changed
  TIndexDef flipped = index;
  flipped.CaseInsensitive = true;
  EXPECT_TRUE(IndexDefinitionDiffers("T", index, flipped, old, old));
  std::vector<TFieldDescriptor> without = old;
  // The index still names field 4, which the new fields lack, so the comparison raises an error
  // instead of answering true.
  without.pop_back();  // AMOUNT, a key field
  EXPECT_EQ(EngineErrorOf([&] { IndexDefinitionDiffers("T", index, index, old, without); }), 9985);
}

}  // namespace
}  // namespace norvik
