/*
 * Checks the data file of a table on its own, without a table object above it: the exact bytes on
 * disk, size limits, counters, descriptor updates, encryption, locks and validation. With no owner
 * to flush for them, the tests write records, header and descriptors themselves, and close a file
 * they created before another object opens it. The damage tests follow one path: SampleTable
 * leaves a sound closed file, bytes in it are changed, and OpenAndValidate returns the engine
 * code, 0 for none. The byte offsets used in the patches are those the golden layout test pins
 * down.
 */
#include "engine/storage/data_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "engine/storage/data_file_fixture.h"
#include "engine/storage/engine_error_probe.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using test::CreateAndWrite;
using test::EngineErrorOf;
using test::Field;
using test::FileBytes;
using test::Layout;
using test::Le16;
using test::Le32;
using test::PatchFile;

// ID auto-increment, NAME string(20), AMOUNT BCD scale 2, FLAG boolean.
std::vector<TFieldDescriptor> SampleFields() {
  // The auto-increment value sits at offset 5 inside the 9-byte record prefix and takes no room of
  // its own. The others take their width plus one byte: NAME starts at 9, AMOUNT at 9 + 21 + 1 =
  // 31, FLAG at 31 + 8 + 1 = 40, and the record ends at 40 + 2 + 1 = 43.
  return Layout({Field("ID", kFieldInteger, 0, kSubTypeAutoInc), Field("NAME", kFieldString, 20),
                 Field("AMOUNT", kFieldBcd, 0, 0, 2), Field("FLAG", kFieldBoolean)});
}

class DataFileTest : public ::testing::Test {
 protected:
  // Only names the file; the caller still has to create or open it. The null owner means that
  // nothing flushes header or descriptors on the test's behalf.
  std::unique_ptr<TDataFile> NewFile(const std::string& Name = "T.DAT") {
    auto file = std::make_unique<TDataFile>(nullptr, &registry);
    file->FileName = dir.file(Name);
    return file;
  }

  // A closed sample table holding two records.
  std::string SampleTable() {
    auto file = NewFile();
    CreateAndWrite(*file, SampleFields(), false, "", "Sample table");
    for (int i = 0; i < 2; ++i) {
      TRecord* record = nullptr;
      // NewRecord hands out the record, and the test gives it back with ReleaseRecord. It is
      // marked dirty before that so that the later flush writes it.
      file->NewRecord(nullptr, record);
      record->Clear(true);
      record->MarkDirty();
      file->ReleaseRecord(record);
    }
    // Creation wrote the header while the table was still empty. It is written again once the
    // records are out, so that its counters cover them; this second write is also why the stored
    // change count is 2.
    file->FlushRecords(false);
    file->WriteHeader(false, false);
    // A created file is held exclusively until it is closed, so callers could not open it
    // otherwise.
    file->Close();
    return file->FileName;
  }

  // The engine code that opening and validating the file raises.
  int OpenAndValidate(const std::string& Path) {
    // A new object reads everything from disk and closes the file when it goes out of scope.
    // Validation runs only if Open raised nothing, so the code belongs to whichever step failed
    // first.
    TDataFile file(nullptr, &registry);
    file.FileName = Path;
    return EngineErrorOf([&] {
      file.Open();
      file.ValidateHeader();
    });
  }

  test::TempDir dir;
  // Files from NewFile and OpenAndValidate register here, which lets a test see whether a failed
  // open left one behind.
  TFileList registry;
};

TEST_F(DataFileTest, GoldenLayoutOfANewFile) {
  const std::string path = SampleTable();
  const std::string bytes = FileBytes(path);
  // Header, four descriptors of 768 bytes and two records of 43 bytes: 127 + 3072 + 86 = 3285.
  ASSERT_EQ(bytes.size(), 127u + 4 * 768 + 2 * 43);
  // Header.
  EXPECT_EQ(bytes.substr(0, 4), Le32(2));  // written at creation and after the records
  EXPECT_EQ(bytes.substr(4, 4), Le32(0));
  EXPECT_EQ(bytes[8], 4);
  EXPECT_EQ(bytes.substr(9, 4), Le32(0));
  // Records are numbered from 1, so after two of them the next number is 3.
  EXPECT_EQ(bytes.substr(13, 4), Le32(3));
  EXPECT_EQ(bytes.substr(17, 4), Le32(2));
  EXPECT_EQ(bytes.substr(21, 2), Le16(43));
  EXPECT_EQ(bytes.substr(23, 2), Le16(4));
  EXPECT_EQ(bytes.substr(25, 2), Le16(0));
  // Texts are stored as a length byte and the characters, here 12 and "Sample table". The field
  // has 51 bytes, and the unused 38 must be zero.
  EXPECT_EQ(bytes.substr(35, 13), std::string("\x0c") + "Sample table");
  EXPECT_EQ(bytes.substr(48, 38), std::string(38, '\0'));
  EXPECT_EQ(bytes[86], 0);
  // The password field has 16 bytes, a length byte and at most 15 characters.
  EXPECT_EQ(bytes.substr(87, 16), std::string(16, '\0'));
  EXPECT_EQ(bytes.substr(103, 4), std::string(4, '\0'));
  EXPECT_EQ(bytes.substr(107, 4), Le16(1) + Le16(0));
  EXPECT_EQ(bytes[111], 1);
  EXPECT_EQ(bytes.substr(112, 4), Le32(0));
  EXPECT_EQ(bytes.substr(116, 4), Le32(21200));
  EXPECT_EQ(bytes.substr(120, 7), std::string(7, '\0'));

  // Descriptors: number, name, type, sizes and offsets.
  struct Expected {
    const char* name;
    std::uint8_t type, size, physical;
    std::uint16_t offset;
  };
  // `size` is the declared size and stays 0 for types of fixed width, while `physical` is the
  // stored width: 21 for a string of 20, which includes its closing zero.
  const Expected fields[] = {
      {"ID", 6, 0, 4, 5}, {"NAME", 1, 20, 21, 9}, {"AMOUNT", 8, 0, 8, 31}, {"FLAG", 4, 0, 2, 40}};
  for (int i = 0; i < 4; ++i) {
    // Descriptor i starts at 127 + 768 * i, so FLAG, the last one, begins at byte 2431.
    const std::string d = bytes.substr(127 + 768 * i, 768);
    SCOPED_TRACE(fields[i].name);
    EXPECT_EQ(d.substr(0, 2), Le16(static_cast<std::uint16_t>(i + 1)));
    EXPECT_EQ(d.substr(2, 1 + std::strlen(fields[i].name)),
              std::string(1, static_cast<char>(std::strlen(fields[i].name))) + fields[i].name);
    EXPECT_EQ(d[84], fields[i].type);
    EXPECT_EQ(d[86], static_cast<char>(fields[i].size));
    EXPECT_EQ(d[88], static_cast<char>(fields[i].physical));
    EXPECT_EQ(d.substr(90, 2), Le16(fields[i].offset));
    EXPECT_EQ(d.substr(247, 521), std::string(521, '\0'));
  }
  EXPECT_EQ(bytes[127 + 85], 29);           // auto-increment sub-type
  EXPECT_EQ(bytes[127 + 768 * 2 + 87], 2);  // BCD scale

  // Records: live flag, own number, auto-increment value, empty fields.
  const std::string second = bytes.substr(127 + 4 * 768 + 43, 43);
  EXPECT_EQ(second[0], 0);
  EXPECT_EQ(second.substr(1, 4), Le32(2));
  EXPECT_EQ(second.substr(5, 4), Le32(2));
  // The 34 bytes after the prefix are the three fields, 22 + 9 + 3, all zero because nothing was
  // put into them.
  EXPECT_EQ(second.substr(9), std::string(34, '\0'));
  EXPECT_EQ(OpenAndValidate(path), 0);
}

TEST_F(DataFileTest, RecordSizesFollowTheTypes) {
  struct Case {
    const char* name;
    std::vector<TFieldDescriptor> fields;
    std::int32_t recordSize;
  };
  // Every field outside the prefix adds its width and one byte. A string also stores a closing
  // zero, so 250 characters take 252 bytes, while a bytes field of 7 takes only 8. The fixed types
  // add up to 85 with the prefix.
  const Case cases[] = {
      {"auto-increment only", {Field("ID", kFieldInteger, 0, kSubTypeAutoInc)}, 9},
      {"string 250", {Field("S", kFieldString, 250)}, 9 + 252},
      {"every fixed type",
       {Field("A", kFieldDate), Field("B", kFieldBlob), Field("C", kFieldBoolean),
        Field("D", kFieldSmallInt), Field("E", kFieldInteger), Field("F", kFieldFloat),
        Field("G", kFieldBcd), Field("H", kFieldTime), Field("I", kFieldTimeStamp),
        Field("J", kFieldWord), Field("K", kFieldFourBytes), Field("L", kFieldExtended)},
       9 + 5 + 9 + 3 + 3 + 5 + 9 + 9 + 5 + 9 + 3 + 5 + 11},
      {"bytes and varbytes",
       {Field("B", kFieldBytes, 7), Field("V", kFieldVarBytes, 3)},
       9 + 8 + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first three letters of the case names differ, so each case gets a file of its own.
    auto file = NewFile(std::string(c.name).substr(0, 3) + ".DAT");
    CreateAndWrite(*file, Layout(c.fields));
    EXPECT_EQ(file->RecordSize(), c.recordSize);
    file->Close();
    EXPECT_EQ(OpenAndValidate(file->FileName), 0);
  }
}

TEST_F(DataFileTest, CreationLimits) {
  std::vector<TFieldDescriptor> blobs;
  for (int i = 0; i < 65; ++i) blobs.push_back(Field("B" + std::to_string(i), kFieldBlob));
  auto file = NewFile();
  // 65 BLOB fields are one too many. The same file object is used again below, so a refused
  // creation must leave it usable.
  EXPECT_EQ(EngineErrorOf([&] { CreateAndWrite(*file, Layout(blobs)); }), 9498);
  blobs.pop_back();
  EXPECT_EQ(EngineErrorOf([&] { CreateAndWrite(*file, Layout(blobs)); }), 0);
  EXPECT_EQ(file->BlobFieldCount(), 64);
  file->Close();

  std::vector<TFieldDescriptor> wide;
  // 270 strings need 9 + 270 * 252 = 68049 bytes, more than the header's two-byte record size can
  // hold.
  for (int i = 0; i < 270; ++i) wide.push_back(Field("S" + std::to_string(i), kFieldString, 250));
  EXPECT_EQ(EngineErrorOf([&] { CreateAndWrite(*file, Layout(wide)); }), 9477);
}

TEST_F(DataFileTest, HeaderCountersAndTableInfo) {
  auto file = NewFile();
  CreateAndWrite(*file, SampleFields());
  EXPECT_EQ(file->NextRecordNo(), 1);
  EXPECT_EQ(file->RecordCount(), 0);
  EXPECT_EQ(file->ChangeCount(), 1);
  EXPECT_EQ(file->BlobBlockSize(), 512);

  // After the largest 32-bit value, auto-increment numbers start again at 1.
  file->SetLastAutoIncValue(2147483647);
  EXPECT_EQ(file->NextAutoIncValue(), 1);
  EXPECT_EQ(file->NextBlobStamp(), 1);
  // Both ways of recording a change raise the counter by one: marking the header takes it from 1
  // to 2, and writing it takes it on to 3.
  file->MarkHeaderChanged();
  EXPECT_EQ(file->ChangeCount(), 2);
  file->WriteHeader(false, true);
  EXPECT_EQ(file->ChangeCount(), 3);
  // A created file is held exclusively until it is closed.
  file->Close();
  file->Open();

  // Another opener sees the change by the counter.
  TFileList otherRegistry;
  TDataFile reader(nullptr, &otherRegistry);
  reader.FileName = file->FileName;
  reader.Open();
  // Nothing was written since the reader opened the file, so there is nothing to take over yet.
  EXPECT_FALSE(reader.ReadHeaderIfChanged());
  file->SetTableInfo("", "New text", 3, 4, 77);
  // SetTableInfo changes the header in memory; the reader can see it only after this write.
  file->WriteHeader(false, false);
  EXPECT_TRUE(reader.ReadHeaderIfChanged());
  EXPECT_EQ(reader.GetTableDescription(), "New text");
  EXPECT_EQ(reader.UserMajorVersion(), 3);
  EXPECT_EQ(reader.LastAutoIncValue(), 77);

  // Emptying leaves header and descriptors; the next header write counts 1.
  file->Empty();
  file->WriteHeader(false, false);
  EXPECT_EQ(file->GetSize(), 127 + 4 * 768);
  EXPECT_EQ(file->ChangeCount(), 1);
  EXPECT_EQ(file->NextRecordNo(), 1);
}

// A busy table's change counter reaches its largest value; the next raise
// wraps it, as the index and BLOB files' counters wrap, whichever way it is
// raised.
TEST_F(DataFileTest, ChangeCountWrapsAtItsLargestValue) {
  struct Case {
    const char* Name;
    std::function<void(TDataFile&)> Raise;
  };
  const Case cases[] = {
      {"WriteHeader", [](TDataFile& File) { File.WriteHeader(true, false); }},
      {"MarkHeaderChanged", [](TDataFile& File) { File.MarkHeaderChanged(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = SampleTable();
    // The change count is the first field of the header.
    PatchFile(path, 0, Le32(0x7FFFFFFF));
    auto file = NewFile();
    file->Open();
    ASSERT_EQ(file->ChangeCount(), INT32_MAX);
    c.Raise(*file);
    // The counter passes into the negative range. Auto-increment values and BLOB stamps behave
    // differently: they restart at 1.
    EXPECT_EQ(file->ChangeCount(), INT32_MIN);
    file->Close();
    std::filesystem::remove(path);
  }
}

TEST_F(DataFileTest, DescriptorLookupAndUpdate) {
  auto file = NewFile();
  CreateAndWrite(*file, SampleFields());
  TFieldDescriptor field;
  // Field names are found regardless of letter case.
  ASSERT_TRUE(file->FindFieldDescriptorByName("amount", field));
  EXPECT_EQ(field.FieldNo, 3);
  // A marker to show that a failed lookup does not touch the caller's descriptor.
  field.FieldName = "UNTOUCHED";
  EXPECT_FALSE(file->FindFieldDescriptorByName("MISSING", field));
  EXPECT_FALSE(file->FindFieldDescriptor(9, field));
  EXPECT_FALSE(file->GetFieldDescriptor(5, field));
  EXPECT_EQ(field.FieldName, "UNTOUCHED");

  // The new type and size are there to be ignored: the update takes over the name, the required
  // flag and the default, but the stored records are laid out for the old type.
  TFieldDescriptor change = Field("TOTAL", kFieldString, 99);
  change.FieldNo = 3;
  change.Required = 1;
  change.DefaultValue = "1.5";
  file->UpdateFieldDescriptor(3, change);
  EXPECT_TRUE(file->DescriptorsChanged());
  file->WriteFieldDescriptors();
  // Closing and opening again makes the checks below read the descriptors from disk.
  file->Close();
  file->Open();
  ASSERT_TRUE(file->FindFieldDescriptor(3, field));
  EXPECT_EQ(field.FieldName, "TOTAL");
  EXPECT_EQ(field.FieldType, kFieldBcd);  // type and sizes stay
  EXPECT_EQ(field.PhysicalSize, 8);
  EXPECT_EQ(field.Required, 1);
  EXPECT_EQ(field.DefaultValue, "1.5");
  // The new default has to suit the kept type as well. "1.5" is a valid BCD value, whereas
  // validation refuses a default such as "abc".
  EXPECT_EQ(EngineErrorOf([&] { file->ValidateHeader(); }), 0);
}

TEST_F(DataFileTest, EncryptedTablesScrambleDescriptorsRecordsAndTexts) {
  auto file = NewFile();
  // The password has 24 characters and is cut to the 15 that the header can store.
  CreateAndWrite(*file, SampleFields(), true, "Secret-Password-Too-Long", "Hidden");
  TRecord* record = nullptr;
  file->NewRecord(nullptr, record);
  record->Clear(true);
  // Offset 9 is the first byte of NAME, set to 1 to mark a value, and the text follows at 10. The
  // literal is split because "\x01A" would be read as the single character 0x1A.
  std::memcpy(record->Data() + 9,
              "\x01"
              "Alice",
              6);
  record->MarkDirty();
  file->ReleaseRecord(record);
  file->FlushRecords(false);
  file->WriteHeader(false, false);
  EXPECT_EQ(file->GetTablePassword(), "Secret-Password");
  file->Close();

  const std::string bytes = FileBytes(file->FileName);
  EXPECT_EQ(bytes.find("NAME"), std::string::npos);
  EXPECT_EQ(bytes.find("Alice"), std::string::npos);
  EXPECT_EQ(bytes.find("Hidden"), std::string::npos);
  EXPECT_EQ(bytes[87], 15);  // the length byte stays clear

  // The reopened object is given no password. It recovers the texts and records from what the file
  // itself stores.
  file->Open();
  EXPECT_EQ(EngineErrorOf([&] { file->ValidateHeader(); }), 0);
  EXPECT_EQ(file->GetTablePassword(), "Secret-Password");
  EXPECT_EQ(file->GetTableDescription(), "Hidden");
  file->GetRecord(nullptr, 1, record);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record->Data()) + 10, 5), "Alice");
  file->ReleaseRecord(record);
  file->Close();

  // A plain table has no password, whatever its password bytes hold.
  const std::string plain = SampleTable();
  PatchFile(plain, 87,
            "\x03"
            "abc");
  auto reopened = NewFile();
  reopened->Open();
  EXPECT_EQ(reopened->GetTablePassword(), "");
}

// Two sessions of one process, each with its own data file object on one
// shared file, exclude each other on the semaphore and on record bytes.
TEST_F(DataFileTest, LockBytesExcludeOtherOpenersInTheSameProcess) {
  const std::string path = SampleTable();
  auto first = NewFile();
  auto second = NewFile();
  // Both objects use the same registry, so the locks must tell them apart although one process
  // holds both.
  first->Open();
  second->Open();
  constexpr TLockAttempts kFewTries{3, 0};
  EXPECT_TRUE(first->LockSemaphore(kFewTries));
  EXPECT_FALSE(second->LockSemaphore(kFewTries));
  EXPECT_TRUE(first->LockRecord(1));
  EXPECT_FALSE(second->LockRecord(1));
  // The lock covers one record, so record 2 stays free while record 1 is held.
  EXPECT_TRUE(second->LockRecord(2));
  EXPECT_TRUE(first->UnlockRecord(1));
  EXPECT_TRUE(second->LockRecord(1));
  EXPECT_TRUE(first->UnlockSemaphore());
  EXPECT_TRUE(second->LockSemaphore(kFewTries));
}

// Each inconsistency of a stored file gives its code when the file is opened
// and validated.
TEST_F(DataFileTest, ValidationFailures) {
  constexpr std::int64_t d2 = 127 + 768;      // descriptor of NAME
  constexpr std::int64_t d3 = 127 + 2 * 768;  // descriptor of AMOUNT
  struct Case {
    const char* name;
    std::function<void(const std::string&)> damage;
    int code;
  };
  // Texts start with a length byte, so d2 + 2 is the length of NAME and d2 + 3 its first letter.
  // "\x04name" renames AMOUNT and collides with NAME because case is ignored. 0xFB is 251, one
  // above the string limit. The partial record adds one byte behind the last record. A cut at 127
  // + 900 leaves one whole descriptor and 132 bytes of the next. Contradictory contents give 8961,
  // files that end too early 9217.
  const Case cases[] = {
      {"version", [](auto& p) { PatchFile(p, 8, "\x03"); }, 12035},
      {"language not installed", [](auto& p) { PatchFile(p, 103, Le16(0x7FFF)); }, 15878},
      {"empty field name", [&](auto& p) { PatchFile(p, d2 + 2, std::string(1, '\0')); }, 8961},
      {"name starts with a digit", [&](auto& p) { PatchFile(p, d2 + 3, "1"); }, 8961},
      {"duplicate name", [&](auto& p) { PatchFile(p, d3 + 2, "\x04name"); }, 8961},
      {"duplicate field number", [&](auto& p) { PatchFile(p, d3, Le16(2)); }, 8961},
      {"field number not its position", [&](auto& p) { PatchFile(p, d3, Le16(9)); }, 8961},
      {"type 0", [&](auto& p) { PatchFile(p, d3 + 84, std::string(1, '\0')); }, 8961},
      {"type 16", [&](auto& p) { PatchFile(p, d3 + 84, "\x10"); }, 8961},
      {"string too long", [&](auto& p) { PatchFile(p, d2 + 86, "\xFB"); }, 8961},
      {"size on a fixed type", [&](auto& p) { PatchFile(p, d3 + 86, "\x04"); }, 8961},
      {"scale on a string", [&](auto& p) { PatchFile(p, d2 + 87, "\x02"); }, 8961},
      {"bad default",
       [&](auto& p) {
         // A length of 3 and a text that is no number, for a BCD field. The literal is split
         // because a, b and c would otherwise be read as part of the hex escape.
         PatchFile(p, d3 + 196,
                   "\x03"
                   "abc");
       },
       8961},
      {"bad minimum", [&](auto& p) { PatchFile(p, d3 + 94, "\x01x"); }, 8961},
      {"wrong offset", [&](auto& p) { PatchFile(p, d3 + 90, Le16(30)); }, 8961},
      {"auto-increment offset", [&](auto& p) { PatchFile(p, 127 + 90, Le16(9)); }, 8961},
      {"record size", [](auto& p) { PatchFile(p, 21, Le16(44)); }, 8961},
      {"partial record", [](auto& p) { PatchFile(p, 127 + 4 * 768 + 2 * 43, "x"); }, 8961},
      {"record count", [](auto& p) { PatchFile(p, 13, Le32(4)); }, 8961},
      {"too many fields", [](auto& p) { PatchFile(p, 23, Le16(1025)); }, 8961},
      {"truncated header", [](auto& p) { std::filesystem::resize_file(p, 50); }, 9217},
      {"truncated descriptors", [](auto& p) { std::filesystem::resize_file(p, 127 + 900); }, 9217},
      {"sound file", [](auto&) {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new table for each case, so that damage does not add up.
    const std::string path = SampleTable();
    c.damage(path);
    EXPECT_EQ(OpenAndValidate(path), c.code);
    EXPECT_EQ(registry.RegisteredCount(), 0u);  // a failed open leaves nothing open
    std::filesystem::remove(path);
  }
}

// Files of other programs and random damage open with an engine error, never
// a crash or a hang.
TEST_F(DataFileTest, ForeignAndDamagedFilesFailCleanly) {
  // The fixed seed gives the same bytes in every run, so a failing round can be repeated.
  std::mt19937 random(4711);
  const std::string path = dir.file("FOREIGN.DAT");
  for (int round = 0; round < 60; ++round) {
    std::string bytes;
    // Every third round, 20 of the 60, uses pure noise of 0 to 5999 bytes. The others start from a
    // sound table and change one to four bytes.
    if (round % 3 == 0) {
      bytes.resize(random() % 6000);
      for (char& b : bytes) b = static_cast<char>(random());
    } else {
      // A sound table with a few random bytes changed.
      bytes = FileBytes(SampleTable());
      std::filesystem::remove(dir.file("T.DAT"));
      for (int i = 0; i < 1 + round % 4; ++i) {
        bytes[random() % bytes.size()] = static_cast<char>(random());
      }
    }
    {
      // The stream lives in its own block so that the bytes are written out before the engine
      // opens the file.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    const int code = OpenAndValidate(path);
    // 0 is allowed because a changed byte may land where any value is valid, such as inside a
    // text. The other codes are those of the validation cases above.
    EXPECT_TRUE(code == 0 || code == 8961 || code == 9217 || code == 12035 || code == 15878)
        << "round " << round << " code " << code;
    if (code == 0) {
      // Whatever validated must also read.
      TDataFile file(nullptr, &registry);
      file.FileName = path;
      file.Open();
      // Record numbers run from 1 to one below the next free number, so a table without records
      // skips the loop.
      for (std::int32_t n = 1; n < file.NextRecordNo(); ++n) {
        TRecord* record = nullptr;
        EXPECT_EQ(EngineErrorOf([&] { file.GetRecord(nullptr, n, record); }), 0);
        file.ReleaseRecord(record);
      }
    }
  }
}

}  // namespace
}  // namespace norvik
