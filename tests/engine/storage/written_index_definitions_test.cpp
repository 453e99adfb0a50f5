// An index's definition as read back from the file's header follows every
// change of its descriptor: one made here, one made by another handler of the
// same file and read in again, and one that moves the descriptors.

#include <gtest/gtest.h>

#include <string>

#include "engine/storage/field_types.h"
#include "engine/storage/index_file.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

TIndexDef DefinitionReadDef(const std::string& Name, std::uint16_t Field, bool Unique) {
  TIndexDef def;
  def.IndexName = Name;
  def.Unique = Unique;
  def.IndexFieldCount = 1;
  def.FieldNumbers[0] = Field;
  def.FieldTypes[0] = kFieldInteger;
  def.KeyLength = static_cast<std::uint16_t>(Unique ? 5 : 9);
  return def;
}

TEST(IndexDefinitionReadsTest, EveryChangeOfADescriptorIsReadBack) {
  test::TempDir dir;
  TIndexFile file;
  file.FileName = dir.file("DEFS.IDX");
  file.CreateFile();
  file.DefinePrimaryIndex(DefinitionReadDef("", 1, true));
  file.AddSecondaryIndex(DefinitionReadDef("ByTwo", 2, false));
  file.AddSecondaryIndex(DefinitionReadDef("ByThree", 3, false));
  file.WriteHeader(true, false);
  file.Close();
  file.Open();

  // Read once, then changed here: the root and the free list.
  EXPECT_EQ(file.GetIndexDef(1).RootPage, 0);
  file.SetRootPage(1, 8192);
  file.SetFreePageHead(1, 12288);
  EXPECT_EQ(file.GetIndexDef(1).RootPage, 8192);
  EXPECT_EQ(file.GetIndexDef(1).FreePageHead, 12288);
  file.WriteHeader(true, false);

  // Changed by another handler of the file, then read in again.
  {
    TIndexFile other;
    other.FileName = dir.file("DEFS.IDX");
    other.Open();
    TIndexDef renamed = DefinitionReadDef("Renamed", 3, false);
    other.RenameIndex(1, renamed);
    other.SetRootPage(1, 16384);
    other.WriteHeader(true, false);
    other.Close();
  }
  EXPECT_EQ(file.GetIndexDef(1).IndexName, "ByTwo");
  EXPECT_TRUE(file.ReadHeaderIfChanged());
  const TIndexDef reread = file.GetIndexDef(1);
  EXPECT_EQ(reread.IndexName, "Renamed");
  EXPECT_EQ(reread.FieldNumbers[0], 3);
  EXPECT_EQ(reread.RootPage, 16384);

  // The descriptors move down: each slot shows what now lies in it.
  EXPECT_EQ(file.GetIndexDef(2).IndexName, "ByThree");
  file.RemoveIndex(1, true);
  EXPECT_EQ(file.GetIndexDef(1).IndexName, "ByThree");
  EXPECT_EQ(file.GetIndexDef(1).RootPage, 0);
  EXPECT_EQ(file.SecondaryIndexCount(), 1);
  file.Close();
}

}  // namespace
}  // namespace norvik
