// The seed tool's output: a data root written from the delivered sources,
// read back through the dataset layer and compared with the sources.

#include "seed/seed_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/fiscal_year.h"
#include "delivered_checks.h"
#include "engine/query/dataset/tessel_table.h"
#include "engine/storage/data_session.h"
#include "platform/core/date_time.h"
#include "platform/data/field.h"
#include "platform/data/field_defs.h"
#include "platform/data/index_defs.h"
#include "shell/table_builder.h"
#include "support/temp_dir.h"

namespace norvik::seed::checks {
namespace {

namespace fs = std::filesystem;

// Tables of a data root, read through one engine session.
class TRootReader {
 public:
  explicit TRootReader(fs::path Root) : root_(std::move(Root)) { session_ = std::make_unique<TDataSession>(); }
  // The tables were given pointers to these folders, so they are destroyed before the folders are
  // closed, and the session goes last.
  ~TRootReader() {
    tables_.clear();
    for (const auto& [path, folder] : folders_) session_->CloseDirectory(folder);
  }

  // Opens a folder on first use and returns the same pointer from then on; it is valid until the
  // reader is destroyed. The reference into the map lets the new pointer be stored by plain
  // assignment.
  TDataDirectory* Folder(const std::string& Path) {
    TDataDirectory*& folder = folders_[Path];
    if (folder == nullptr) folder = session_->OpenDirectory("", (root_ / Path).string() + "/");
    return folder;
  }

  // Each call makes a new table object, even for a name used before, and keeps it until the reader
  // ends. The vector holds pointers, so a returned reference survives later calls. The caller
  // opens and closes the table.
  TTesselTable& Table(const std::string& Path, const std::string& Name) {
    tables_.push_back(std::make_unique<TTesselTable>(nullptr));
    tables_.back()->SetDataDirectory(Folder(Path));
    tables_.back()->SetTableName(Name);
    return *tables_.back();
  }

  // Every row, each value in the sources' syntax; Null values are left out.
  TTableRows Rows(const std::string& Path, const std::string& Name) {
    TTesselTable& table = Table(Path, Name);
    table.Open();
    TTableRows rows;
    for (table.First(); !table.Eof(); table.Next()) {
      TRowTexts row;
      for (int i = 0; i < table.FieldCount(); ++i) {
        const TField& field = *table.Fields()[i];
        if (!field.IsNull()) row[field.FieldName()] = TextOf(field);
      }
      rows.push_back(std::move(row));
    }
    table.Close();
    return rows;
  }

  // Fields and indexes as the engine holds them, one line each.
  std::string Definition(const std::string& Path, const std::string& Name) {
    // The table is not opened here; the two updates fetch its definitions. Field lines come before
    // index lines, which AFieldAddedToOneSourceChangesThatTableOnly relies on. SourceDefinition
    // builds the same text from a source, so any change of format has to be made in both.
    TTesselTable& table = Table(Path, Name);
    table.FieldDefs().Update();
    table.UpdateIndexDefs();
    std::string text;
    for (int i = 0; i < table.FieldDefs().Count(); ++i) {
      const TFieldDef& field = table.FieldDefs()[i];
      text += "field " + field.Name() + " " + std::to_string(field.DataType()) + " " + std::to_string(field.Size()) + "\n";
    }
    for (int i = 0; i < table.IndexDefs().Count(); ++i) {
      const TIndexDef& index = table.IndexDefs()[i];
      text += "index " + index.Name() + " " + index.Fields() + OptionText(index.Options()) + "\n";
    }
    return text;
  }

  // Options are written in a fixed order, each with its own leading space, so two equal sets give
  // equal text however they were listed. An empty set adds nothing.
  static std::string OptionText(TIndexOptions Options) {
    return std::string(Options.Contains(ixPrimary) ? " Primary" : "") + (Options.Contains(ixUnique) ? " Unique" : "") +
           (Options.Contains(ixDescending) ? " Descending" : "") +
           (Options.Contains(ixCaseInsensitive) ? " CaseInsensitive" : "");
  }

 private:
  // The forms given here must agree with those of Normalized, since WrittenRowsAreTheSourceRows
  // compares the two as plain text. Null is filtered out by Rows before this is called.
  static std::string TextOf(const TField& Field) {
    char buffer[64];
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    switch (Field.DataType()) {
      case ftSmallint:
      case ftInteger:
      case ftWord:
      case ftAutoInc: return std::to_string(Field.AsInteger());
      case ftBoolean: return Field.AsBoolean() ? "True" : "False";
      // Both sides print floats with 15 significant digits, so "0.10" in a source and 0.1 in a
      // table meet as "0.1".
      case ftFloat: std::snprintf(buffer, sizeof buffer, "%.15g", Field.AsFloat()); return buffer;
      case ftCurrency:
      // Decimals go through their whole-number raw value, which avoids rounding in a double.
      case ftBCD: return DecimalText(Field.AsCurrency().Raw());
      case ftDate:
        DecodeDate(Field.AsDateTime(), y, mo, d);
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, mo, d);
        return buffer;
      case ftTime:
        DecodeTime(Field.AsDateTime(), h, mi, s, ms);
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", h, mi, s);
        return buffer;
      case ftDateTime:
        DecodeDateTime(Field.AsDateTime(), y, mo, d, h, mi, s, ms);
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
        return buffer;
      default: return Field.AsString();
    }
  }

 public:
  // 1/10,000 units as the shortest decimal text.
  static std::string DecimalText(long long Raw) {
    // The sign is set aside and put back at the end, so padding and the point deal with digits
    // only: -12500 becomes "12500", "1.2500", "1.25" and then "-1.25".
    std::string text = std::to_string(Raw < 0 ? -Raw : Raw);
    // Padding to five digits leaves at least one before the point: 5 becomes "00005" and then
    // "0.0005". Longer numbers get no padding.
    text.insert(0, std::max<std::ptrdiff_t>(0, 5 - static_cast<std::ptrdiff_t>(text.size())), '0');
    text.insert(text.size() - 4, ".");
    while (text.back() == '0') text.pop_back();
    // The zeros stop at the point, so 1000000 gives "100." and not "1"; only the bare point is
    // left to remove. Zero itself ends as "0".
    if (text.back() == '.') text.pop_back();
    return (Raw < 0 ? "-" : "") + text;
  }

 private:
  fs::path root_;
  std::unique_ptr<TDataSession> session_;
  // The folders are raw pointers, handed back through CloseDirectory and not deleted here.
  std::map<std::string, TDataDirectory*> folders_;
  std::vector<std::unique_ptr<TTesselTable>> tables_;
};

// A source value in the form TRootReader gives it back.
std::string Normalized(const TFieldSource& Field, const std::string& Text) {
  // Text must not be empty: the number cases would throw in std::stod or read a missing first
  // character. NormalizedRows skips empty values before calling.
  char buffer[64];
  switch (Field.Type) {
    case TFieldTypeCode::Boolean: return SameName(Text, "True") ? "True" : "False";
    case TFieldTypeCode::Float: std::snprintf(buffer, sizeof buffer, "%.15g", std::stod(Text)); return buffer;
    case TFieldTypeCode::Currency:
    case TFieldTypeCode::BCD: {
      // The sign is read from the text because the whole part can't carry it: "-0.5" has the whole
      // part 0, which would lose the minus.
      const bool negative = Text.front() == '-';
      const std::size_t point = Text.find('.');
      // Without a point the count is still huge after the subtraction, so substr takes the rest of
      // the text.
      std::string whole = Text.substr(negative ? 1 : 0, point - (negative ? 1 : 0));
      std::string fraction = point == std::string::npos ? "" : Text.substr(point + 1);
      // Four digits make the fraction a count of 1/10,000: "12.5" gives "5000", so raw is 12 *
      // 10000 + 5000 = 125000 and the result "12.5". Digits past the fourth are cut, not rounded.
      fraction.resize(4, '0');
      const long long raw = std::stoll(whole) * 10000 + std::stoll(fraction);
      return TRootReader::DecimalText(negative ? -raw : raw);
    }
    // Seconds may be left out in a source: "08:30" has 5 characters and becomes "08:30:00". A date
    // with such a time has 16.
    case TFieldTypeCode::Time: return Text.size() == 5 ? Text + ":00" : Text;
    case TFieldTypeCode::DateTime: return Text.size() == 16 ? Text + ":00" : Text;
    default: return Text;
  }
}

// Source gives the rows and Definition the field types; they differ for a source that brings rows
// but no fields of its own. Definition has to know each field that has a value, since the result
// of FindField is used without a check.
TTableRows NormalizedRows(const TTableSource& Source, const TTableSource& Definition) {
  TTableRows rows;
  for (const TRowSource& row : Source.Rows) {
    TRowTexts texts;
    for (const TRowValue& value : row.Values) {
      // An empty text stands for Null, which TRootReader::Rows leaves out as well.
      if (!value.Text.empty()) texts[value.Field] = Normalized(*Definition.FindField(value.Field), value.Text);
    }
    rows.push_back(std::move(texts));
  }
  return rows;
}

// The source's side of TRootReader::Definition, in the same line format. Types are compared as
// numbers, so TFieldTypeCode and the engine's field types have to share their values.
std::string SourceDefinition(const TTableSource& Table) {
  std::string text;
  for (const TFieldSource& f : Table.Fields) {
    text += "field " + f.Name + " " + std::to_string(static_cast<int>(f.Type)) + " " + std::to_string(f.Size) + "\n";
  }
  for (const TIndexSource& i : Table.Indexes) {
    TIndexOptions options = ufIndexOptions(i.OptionsText);
    // A primary key is unique, and the engine keeps no name for it.
    if (options.Contains(ixPrimary)) options.Include(ixUnique);
    // A primary key leaves two spaces after "index", just as the engine's empty index name does in
    // Definition.
    text += "index " + (options.Contains(ixPrimary) ? std::string() : i.Name) + " " + i.FieldsText +
            TRootReader::OptionText(options) + "\n";
  }
  return text;
}

// The dot belongs to the test: "ID.DB" matches, while a longer name that merely begins with ID
// does not. SameName takes the place of an exact comparison.
bool IsCounterTable(const std::string& Name) { return SameName(Name.substr(0, 3), "ID."); }
bool IsAuditTable(const std::string& Name) { return SameName(Name.substr(0, 8), "AUDITLOG"); }

// The tables of a folder of a root, by the stems of their data files.
std::vector<std::string> TablesIn(const fs::path& Folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder)) {
    if (entry.path().extension() == ".DAT") names.push_back(entry.path().stem().string());
  }
  // directory_iterator promises no order, and callers compare these lists directly.
  std::sort(names.begin(), names.end());
  return names;
}

// Every file below a folder with its size and time of last change.
std::map<std::string, std::string> Snapshot(const fs::path& Folder) {
  // A file rewritten with the same bytes still shows through its time. For a folder only its
  // presence is recorded, so a changed folder time makes no difference.
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Folder)) {
    const std::string name = fs::relative(entry.path(), Folder).string();
    files[name] = entry.is_regular_file()
                      ? std::to_string(entry.file_size()) + "@" +
                            std::to_string(entry.last_write_time().time_since_epoch().count())
                      : "folder";
  }
  return files;
}

// Folders with tables in a seeded root, relative to it; "00" is the seeded company.
const char* const kFolders[] = {"SysData", "DefData/Common", "DefData/Engl", "00", "00/ID"};

// Seeds one root for the whole suite, which the tests then share. They must leave that root and
// sources_ as they are: a test that changes something copies what it needs or works in a TempDir
// of its own.
class SeedWriterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new norvik::test::TempDir;
    // A failure is kept as text and reported by SetUp, so each test fails with the reason instead
    // of running on a half-made root.
    try {
      sources_ = new TDataSources(ReadDataSources(NORVIK_DATA_DIR));
      outcome_ = SeedDataRoot(*sources_, (dir_->path() / "root").string());
    } catch (const std::exception& e) {
      error_ = e.what();
    }
  }
  static void TearDownTestSuite() {
    delete sources_;
    sources_ = nullptr;
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, where sources_ could still be
    // null.
    if (!error_.empty()) FAIL() << error_;
  }

  static fs::path Root() { return dir_->path() / "root"; }

  // The reference points into Tables, so it lasts only as long as that vector is unchanged. A
  // missing name throws, which fails the calling test.
  static const TTableSource& Source(const std::vector<TTableSource>& Tables, const std::string& Name) {
    for (const TTableSource& table : Tables) {
      if (SameName(table.Name, Name)) return table;
    }
    throw std::runtime_error("no source " + Name);
  }

  inline static norvik::test::TempDir* dir_ = nullptr;
  inline static TDataSources* sources_ = nullptr;
  // Starting from AlreadySeeded means the first test can't pass unless SeedDataRoot really
  // returned Seeded.
  inline static TSeedOutcome outcome_ = TSeedOutcome::AlreadySeeded;
  inline static std::string error_;
};

TEST_F(SeedWriterTest, AFreshRootIsSeededOnceAndThenLeftAlone) {
  EXPECT_EQ(outcome_, TSeedOutcome::Seeded);
  std::vector<std::string> system;
  // Sources carry names such as "COMPANY.DB", while TablesIn gives stems, so the extension is
  // dropped before comparing.
  for (const TTableSource& table : sources_->System) system.push_back(fs::path(table.Name).stem().string());
  std::sort(system.begin(), system.end());
  EXPECT_EQ(TablesIn(Root() / "SysData"), system);
  EXPECT_EQ(TablesIn(Root() / "DefData" / "Common"), (std::vector<std::string>{"ID", "TAX"}));
  EXPECT_EQ(TablesIn(Root() / "DefData" / "Engl"), (std::vector<std::string>{"CATEGORY", "CATE_GPH", "CUR", "FMLAYOUT", "GLCAT", "GLCHART", "GLCHARTS", "REPORT", "RPT_GPH", "SYSRSC", "WHHD"}));
  EXPECT_EQ(TablesIn(Root() / "00" / "ID"), (std::vector<std::string>{"AUDITLOG", "ID"}));
  // Nothing is left of the staging folders.
  EXPECT_TRUE(fs::is_empty(Root() / "temp"));

  const auto before = Snapshot(Root());
  // The root was seeded without a trailing slash and is now given with one; both must be taken for
  // the same folder. The snapshots then prove that no file was added, removed or rewritten.
  EXPECT_EQ(SeedDataRoot(*sources_, Root().string() + "/"), TSeedOutcome::AlreadySeeded);
  EXPECT_EQ(Snapshot(Root()), before);

  // SysData under another spelling counts too.
  norvik::test::TempDir other;
  fs::create_directories(other.path() / "SYSDATA");
  EXPECT_EQ(SeedDataRoot(*sources_, other.path().string()), TSeedOutcome::AlreadySeeded);
  // The one entry is the SYSDATA folder itself, so not even a temp folder was made.
  EXPECT_EQ(Snapshot(other.path()).size(), 1u);
}

TEST_F(SeedWriterTest, WrittenRowsAreTheSourceRows) {
  TRootReader reader(Root());
  const auto compare = [&](const std::string& Folder, const TTableSource& Source) {
    // A source with rows only borrows its field types from the dictionary source of the same name.
    const TTableSource& definition = Source.HasDefinition ? Source : *sources_->Definition(Source.Name);
    TTableRows expected = NormalizedRows(Source, definition);
    TTableRows written = reader.Rows(Folder, Source.Name);
    // Sorting takes row order out of the comparison, while a row that is missing or doubled still
    // shows.
    std::sort(expected.begin(), expected.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected) << Folder << "/" << Source.Name;
  };
  for (const TTableSource& source : sources_->System) {
    // The dictionary's own rows come from data/dictionary (next test).
    if (!SameName(source.Name, "TABLES.DB") && !SameName(source.Name, "FIELDS.DB") &&
        !SameName(source.Name, "INDEXES.DB")) {
      compare("SysData", source);
    }
  }
  for (const auto& [folder, tables] : sources_->DefData) {
    for (const TTableSource& source : tables) compare("DefData/" + folder, source);
  }
  // The company holds the default data of Common and of its language.
  for (const char* name : {"TAX.DB", "CUR.DB", "SYSRSC.DB", "GLCHARTS.DB"}) {
    // Only the number of rows is compared, because the contents may differ: the company's
    // SYSRSC.DB has a GLCutOffDate value that the language folder's leaves blank.
    EXPECT_EQ(reader.Rows("00", name).size(), reader.Rows(SameName(name, "TAX.DB") ? "DefData/Common" : "DefData/Engl", name).size())
        << name;
  }
}

TEST_F(SeedWriterTest, TheWrittenDictionaryDescribesEveryTable) {
  TRootReader reader(Root());
  TDataDictionary dictionary(reader.Folder("SysData"));
  TDictionaryOpenScope open(dictionary);
  std::vector<std::string> names;
  for (const TTableSource& table : sources_->Dictionary) names.push_back(table.Name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(dictionary.TableNames(), names);
  for (const TTableSource& source : sources_->Dictionary) {
    const TDictionaryTable written = dictionary.Definition(source.Name);
    // ASSERT stops here on a different count, since the loop below indexes both lists by the same
    // i. Fields have to come in the source's order, too.
    ASSERT_EQ(written.Fields.size(), source.Fields.size()) << source.Name;
    for (std::size_t i = 0; i < source.Fields.size(); ++i) {
      EXPECT_EQ(written.Fields[i].FieldName, source.Fields[i].Name) << source.Name;
      EXPECT_EQ(written.Fields[i].Type, static_cast<int>(source.Fields[i].Type)) << source.Fields[i].Name;
      EXPECT_EQ(written.Fields[i].Size, source.Fields[i].Size) << source.Fields[i].Name;
    }
    ASSERT_EQ(written.Indexes.size(), source.Indexes.size()) << source.Name;
    for (std::size_t i = 0; i < source.Indexes.size(); ++i) {
      EXPECT_EQ(written.Indexes[i].IndexName, source.Indexes[i].Name) << source.Name;
      EXPECT_EQ(written.Indexes[i].IndexFields, source.Indexes[i].FieldsText) << source.Indexes[i].Name;
      EXPECT_EQ(written.Indexes[i].IndexOptions, source.Indexes[i].OptionsText) << source.Indexes[i].Name;
    }
  }
  // The readable type names beside the codes.
  TTableRows fields = reader.Rows("SysData", "FIELDS.DB");
  ASSERT_FALSE(fields.empty());
  for (const TRowTexts& row : fields) {
    // The description is worked out again from the stored code, so the two columns of a row can't
    // drift apart.
    EXPECT_EQ(Value(row, "TypeDesc"),
              FieldTypeDescription(static_cast<TFieldTypeCode>(std::stoi(Value(row, "Type")))));
  }
}

TEST_F(SeedWriterTest, EveryDictionaryTableIsInTheCompanyWithItsNamedIndexes) {
  TRootReader reader(Root());
  for (const TTableSource& source : sources_->Dictionary) {
    // The counter table is delivered with the default data, and its definition is compared there
    // by the loop further down.
    if (IsCounterTable(source.Name)) continue;
    // The audit table lives in the company's ID folder, not beside its other tables; the check
    // after the loop makes sure that it is not in both.
    const std::string folder = IsAuditTable(source.Name) ? "00/ID" : "00";
    EXPECT_EQ(reader.Definition(folder, source.Name), SourceDefinition(source)) << source.Name;
    // Opened shared and closed again.
    TTesselTable& table = reader.Table(folder, source.Name);
    table.Open();
    EXPECT_EQ(table.FieldCount(), static_cast<int>(source.Fields.size())) << source.Name;
    table.Close();
  }
  EXPECT_FALSE(fs::exists(Root() / "00" / "AUDITLOG.DAT"));
  // Default data tables have the dictionary's definitions, or their own.
  for (const auto& [folder, tables] : sources_->DefData) {
    for (const TTableSource& source : tables) {
      const TTableSource& definition = source.HasDefinition ? source : *sources_->Definition(source.Name);
      EXPECT_EQ(reader.Definition("DefData/" + folder, source.Name), SourceDefinition(definition)) << source.Name;
    }
  }
  for (const TTableSource& source : sources_->System) {
    EXPECT_EQ(reader.Definition("SysData", source.Name), SourceDefinition(source)) << source.Name;
  }
}

TEST_F(SeedWriterTest, TheCompanyHasEveryCounterAndItsSettings) {
  TRootReader reader(Root());
  ExpectEveryCounter(reader.Rows("00/ID", "ID.DB"), "written ID.DB");
  const TTableRows userIds = reader.Rows("SysData", "NorvikId.db");
  // The count is asserted because row 0 is read next; the same goes for the company row below.
  ASSERT_EQ(userIds.size(), 1u);
  EXPECT_EQ(Value(userIds[0], "ID_NAME"), "USER_ID");
  const TTableRows companies = reader.Rows("SysData", "COMPANY.DB");
  ASSERT_EQ(companies.size(), 1u);
  // The company row comes from SysData and the rest from the company's folder, so this also checks
  // that the row's language and country indexes fit the lists in that company's settings.
  ExpectSettingsRows(reader.Rows("00", "SYSRSC.DB"), companies[0], reader.Rows("00", "WHHD.DB"), "written SYSRSC.DB");
}

TEST_F(SeedWriterTest, TheDeliveredCompanyPostsFromTheFiscalYearItWasSeededIn) {
  TRootReader reader(Root());
  const auto cutOff = [&](const char* Folder) {
    for (const TRowTexts& row : reader.Rows(Folder, "SYSRSC.DB")) {
      if (Value(row, "RscName") == "GLCutOffDate") return Value(row, "RscData");
    }
    // A missing row gives a text of its own; an empty string would pass for the blank date
    // expected of the default data.
    return std::string("<no row>");
  };
  // The setting holds the date as a whole day number in text, hence the cast before to_string.
  const auto firstDay = static_cast<long long>(ufFiscalYearStart(Date(), 1));
  EXPECT_EQ(cutOff("00"), std::to_string(firstDay));
  // A company made later gets its date from the setup wizard.
  EXPECT_EQ(cutOff("DefData/Engl"), "");
}

TEST_F(SeedWriterTest, CompaniesStartWithTheMinimalChartThatHoldsEveryAccountSetting) {
  TRootReader reader(Root());
  TTableRows minimal;
  for (const TRowTexts& row : reader.Rows("DefData/Engl", "GLCHARTS.DB")) {
    // GLCHARTS.DB holds the sample charts; its rows marked "Y" make up the minimal one.
    if (Value(row, "Default") != "Y") continue;
    TRowTexts account = row;
    // These columns are dropped so that the remaining fields can equal a GLCHART.DB row, which is
    // compared as a whole map.
    for (const char* sampleOnly : {"OWNER_TYPE", "BUSINESS_TYPE", "Default"}) account.erase(sampleOnly);
    minimal.push_back(std::move(account));
  }
  // New companies copy it from the language folder; the seeded one has it.
  for (const char* folder : {"DefData/Engl", "00"}) {
    SCOPED_TRACE(folder);
    const TTableRows chart = reader.Rows(folder, "GLCHART.DB");
    // Nothing is sorted here, so the accounts must also come in the same order.
    EXPECT_EQ(chart, minimal);
  }
  ExpectEveryAccountInChart(reader.Rows("00", "SYSRSC.DB"), reader.Rows("00", "GLCAT.DB"),
                            reader.Rows("00", "GLCHART.DB"), "seeded company");
}

TEST_F(SeedWriterTest, ExistingCompanyTablesAreLeftUntouched) {
  // A copy of the seeded company with a row put in, one table removed and
  // an audit row written.
  norvik::test::TempDir work;
  fs::copy(Root() / "00", work.path() / "01", fs::copy_options::recursive);
  fs::copy(Root() / "SysData", work.path() / "SysData", fs::copy_options::recursive);
  // fs::remove just returns false for a file that isn't there, so a table without one of the three
  // files is no error.
  for (const char* extension : {".DAT", ".IDX", ".BLB"}) fs::remove(work.path() / "01" / (std::string("VENDOR") + extension));
  TRootReader reader(work.path());
  TTesselTable& customers = reader.Table("01", "CUSTOMER.DB");
  customers.Open();
  customers.Append();
  customers.FieldByName("CUST_ID")->SetAsString("10001");
  customers.Post();
  customers.Close();
  TTesselTable& audit = reader.Table("01/ID", "AUDITLOG.DB");
  audit.Open();
  // This row exists to be lost: the audit table is made anew even when it is already there, unlike
  // CUSTOMER.DB.
  audit.AppendRecord({Variant("10001")});
  audit.Close();
  // Taken after both tables are closed, so that the test's own writes are part of the starting
  // state.
  auto before = Snapshot(work.path() / "01");

  TDataDictionary dictionary(reader.Folder("SysData"));
  std::vector<std::string> created;
  upCreateTables(dictionary, reader.Folder("01"), reader.Folder("01/ID"),
                 {.OnTable = [&](const std::string& Name) { created.push_back(Name); }});

  // AUDITLOG.DB is reported although it existed, and the order of the calls is checked as well.
  EXPECT_EQ(created, (std::vector<std::string>{"AUDITLOG.DB", "VENDOR.DB"}));
  EXPECT_EQ(reader.Rows("01", "CUSTOMER.DB").size(), 1u);
  EXPECT_TRUE(reader.Rows("01/ID", "AUDITLOG.DB").empty());
  // The first source of Common has to be the counter table for this count to mean anything.
  EXPECT_EQ(reader.Rows("01/ID", "ID.DB").size(), sources_->DefData.at("Common").front().Rows.size());
  EXPECT_EQ(reader.Definition("01", "VENDOR.DB"), SourceDefinition(Source(sources_->Dictionary, "VENDOR.DB")));
  // Every other file is as it was.
  auto after = Snapshot(work.path() / "01");
  // Files of the two tables just created are taken out of both snapshots. The dot after each name
  // keeps the match to that table alone.
  for (auto* files : {&before, &after}) {
    std::erase_if(*files, [](const auto& entry) {
      return entry.first.starts_with("VENDOR.") || entry.first.starts_with("ID/AUDITLOG.");
    });
  }
  EXPECT_EQ(after, before);
}

TEST_F(SeedWriterTest, AFieldAddedToOneSourceChangesThatTableOnly) {
  norvik::test::TempDir work;
  const fs::path data = CopyWithAddedWarehouseField(NORVIK_DATA_DIR, work.path());
  // Asserted, because the readers below need a complete second root.
  ASSERT_EQ(SeedDataRoot(ReadDataSources(data), (work.path() / "root").string()), TSeedOutcome::Seeded);

  TRootReader before(Root());
  TRootReader after(work.path() / "root");
  int changed = 0;
  for (const char* folder : kFolders) {
    // Equal lists let the loop below walk the names of one root and read both.
    ASSERT_EQ(TablesIn(work.path() / "root" / folder), TablesIn(Root() / folder)) << folder;
    for (const std::string& table : TablesIn(Root() / folder)) {
      const std::string was = before.Definition(folder, table);
      const std::string is = after.Definition(folder, table);
      if (table != "WHHD") {
        EXPECT_EQ(is, was) << folder << "/" << table;
        continue;
      }
      ++changed;
      // Everything before the first index line is fields, so the expected text is the old one with
      // the new field put in as the last. In "1 40", 1 is the type number of string and 40 the
      // size.
      const std::size_t firstIndex = was.find("index ");
      EXPECT_EQ(is, was.substr(0, firstIndex) + "field WH_EMAIL 1 40\n" + was.substr(firstIndex)) << folder;
    }
  }
  EXPECT_EQ(changed, 2);  // the default data's and the company's
  // The delivered warehouse row is there, the new field empty.
  const TTableRows rows = after.Rows("00", "WHHD.DB");
  ASSERT_EQ(rows.size(), 1u);
  // Rows leaves Null out and Value gives an empty text for an absent field, so this holds for a
  // Null e-mail.
  EXPECT_EQ(Value(rows[0], "WH_EMAIL"), "");
  EXPECT_FALSE(Value(rows[0], "WHHD_ID").empty());
}

TEST_F(SeedWriterTest, UnusableSourcesAreRefusedBeforeAnythingMoves) {
  norvik::test::TempDir work;
  // Works on a copy, since the other tests read the shared sources.
  TDataSources partial = *sources_;
  std::erase_if(partial.System, [](const TTableSource& table) { return SameName(table.Name, "FIELDS.DB"); });
  EXPECT_THROW(SeedDataRoot(partial, (work.path() / "root").string()), std::runtime_error);
  // This refusal comes before even the root folder is made, while the next one leaves an empty
  // temp folder behind.
  EXPECT_FALSE(fs::exists(work.path() / "root"));

  // A company id names a folder; one that leads out of the root is refused.
  TDataSources escaping = *sources_;
  for (TTableSource& table : escaping.System) {
    if (!SameName(table.Name, "COMPANY.DB")) continue;
    for (TRowValue& value : table.Rows.at(0).Values) {
      // Three steps up from a folder like root/temp/seed-1 lead to the work folder, where "out"
      // would appear; the checks below look there and inside the root.
      if (SameName(value.Field, "CompanyId")) value.Text = "../../../out";
    }
  }
  EXPECT_THROW(SeedDataRoot(escaping, (work.path() / "root").string()), std::runtime_error);
  EXPECT_FALSE(fs::exists(work.path() / "root" / "SysData"));
  EXPECT_FALSE(fs::exists(work.path() / "out"));
  EXPECT_FALSE(fs::exists(work.path() / "root" / "out"));
  // The staging folder must be gone after a refusal, too.
  EXPECT_TRUE(fs::is_empty(work.path() / "root" / "temp"));
}

TEST_F(SeedWriterTest, AnInterruptedSeedIsCompleted) {
  norvik::test::TempDir work;
  const fs::path root = work.path() / "root";
  // A run that stopped after moving the default data in place.
  fs::create_directories(root / "DefData");
  // The marker shows whether an existing DefData is kept or replaced.
  std::ofstream(root / "DefData" / "mine.txt") << "kept";
  // A staging folder left from an earlier run must not stop the new one.
  fs::create_directories(root / "temp" / "seed-1");
  // DefData alone doesn't count as a seeded root, whereas a SysData folder does, even an empty
  // one.
  ASSERT_EQ(SeedDataRoot(*sources_, root.string()), TSeedOutcome::Seeded);
  EXPECT_TRUE(fs::exists(root / "DefData" / "mine.txt"));
  // An existing DefData is kept as it stands and not merged with the new one, so Common is absent
  // while SysData and the company are filled in.
  EXPECT_FALSE(fs::exists(root / "DefData" / "Common"));
  EXPECT_EQ(TablesIn(root / "SysData"), TablesIn(Root() / "SysData"));
  EXPECT_EQ(TablesIn(root / "00"), TablesIn(Root() / "00"));
}

}  // namespace
}  // namespace norvik::seed::checks
