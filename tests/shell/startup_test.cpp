// Start-up of the data module on a seeded data root: the databases, the main
// tables, the settings loaded from SYSRSC.DB and COMPANY.DB, the audit rows,
// and the clear failures of a broken root.

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/session.h"
#include "platform/data/fields.h"
#include "engine/storage/scramble.h"
#include "seeded_root.h"
#include "shell/table_builder.h"

namespace norvik::test {
namespace {

// Starts the data module on a seeded data root and compares the global settings, the open tables
// and the rows it writes with literal values. A test that needs other data first starts the
// module, changes rows through the helpers below, which work on the module's own tables, and then
// loads again with LoadCompanySettings or a second dbmMainCreate. Until that second load the
// globals still hold the old values. The last test instead damages the root on disk and expects a
// locally made module to throw EStartUpError.
class StartUpTest : public SeededRootTest {
 protected:
  // Writes a settings row of the started company.
  void SetRow(const std::string& Name, const std::string& Value, const char* Field = "RscData") {
    // Needs a started module. RscData is the usual field; the password switch lives in RscBinary,
    // so its test names the field.
    upSetRsc(*DataModule().tblSysRsc, Name, Field, Value);
  }
  void EmptySettings() {
    TCTable& rows = *DataModule().tblSysRsc;
    // The table is closed before it is emptied. The globals keep what the start loaded until the
    // caller loads the settings again.
    rows.Close();
    rows.EmptyTable();
  }
  // Sets a field of the company's row in COMPANY.DB.
  void SetCompanyField(const std::string& Field, const std::string& Value) {
    TCTable& company = *DataModule().tblCompany;
    company.Close();
    // The filter would restrict which rows can be reached. Without it the edit lands on the row
    // the table opens on, so this relies on the wanted company being first in the list.
    company.SetFiltered(false);
    company.Open();
    company.Edit();
    company.FieldByName(Field)->SetAsString(Value);
    company.Post();
    // Leaves the list closed and filtered, the state in which start-up itself leaves it.
    company.Close();
    company.SetFiltered(true);
  }
};

TEST_F(StartUpTest, OpensTheSeededCompanyWithItsDatabasesTablesAndSettings) {
  TdbmMain& dbm = StartDataModule();
  // The root carries a final separator here, while the company folder and the private folder
  // checked below do not.
  EXPECT_EQ(Settings().gExeDir, Root().string() + "/");
  EXPECT_TRUE(dbm.dbaseSysData->Connected());
  EXPECT_TRUE(dbm.dbaseID->Connected());
  EXPECT_TRUE(dbm.dbaseNorvik->Connected());
  EXPECT_EQ(dbm.dbaseNorvik->DatabaseName(), "NorvikdBase");
  ASSERT_EQ(dbm.MainTables().size(), 15u);
  for (TCTable* table : dbm.MainTables()) EXPECT_TRUE(table->Active()) << table->TableName();
  // The company list is the exception among the open tables: start-up reads its row and leaves it
  // closed with the filter on.
  EXPECT_FALSE(dbm.tblCompany->Active());
  EXPECT_TRUE(dbm.tblCompany->Filtered());
  EXPECT_EQ(dbm.tblAuditLog->DatabaseName(), "dbaseID");
  EXPECT_EQ(DefaultSession().PrivateDir(), Root().string() + "/temp");

  EXPECT_EQ(Settings().gCompanyId, "00");
  EXPECT_EQ(Settings().gCompanyDir, Root().string() + "/00");
  EXPECT_EQ(Settings().gLanguage, English);
  EXPECT_EQ(Settings().gCountry, kCountryUSA);
  EXPECT_EQ(Settings().gCompanyName, "My Company");
  EXPECT_EQ(Settings().gHomeCurrency, "USD");
  EXPECT_EQ(Settings().gTaxMode, 0);
  // The seeded rows give 2, while an empty settings table gives 1, so this value shows that the
  // rows were really read.
  EXPECT_EQ(Settings().gDecimal, 2);
  EXPECT_FALSE(Settings().gPasswordRequired);
  EXPECT_TRUE(Settings().gMultipleWarehouse);
  EXPECT_TRUE(dbm.SettingsReport().Warnings.empty());
}

TEST_F(StartUpTest, AnIniValueWithoutFinalSeparatorStillNamesTheRoot) {
  WriteIni(Root().string());
  StartDataModule();
  EXPECT_EQ(Settings().gExeDir, Root().string() + "/");
  EXPECT_EQ(Settings().gCompanyName, "My Company");
}

TEST_F(StartUpTest, WithoutAStartUpRowTheFirstCompanyOpens) {
  StartDataModule();
  SetCompanyField("StartUp", "False");
  // Cleared so that the "00" expected below must come from the second start and cannot be left
  // over from the first.
  Settings().gCompanyId.clear();
  DataModule().dbmMainCreate(TOpenMode::StartUp);
  EXPECT_EQ(Settings().gCompanyId, "00");
  EXPECT_EQ(Settings().gCompanyName, "My Company");
}

TEST_F(StartUpTest, AnEmptySettingsTableLoadsTheDefaults) {
  StartDataModule();
  EmptySettings();
  // Planted values that differ from the defaults 0 and false: the load must overwrite a setting
  // even when its row is absent.
  Settings().gInventoryMethod = 7;
  Settings().gPasswordRequired = true;
  DataModule().LoadCompanySettings();
  const TProgramSettings& s = Settings();
  EXPECT_EQ(s.gGLClosingDate, 1);
  EXPECT_EQ(s.gGLCutOffDate, 73049);
  EXPECT_EQ(s.gDecimal, 1);
  EXPECT_EQ(s.gDecimalUP, 1);
  EXPECT_EQ(s.gInventoryMethod, 0);
  EXPECT_EQ(s.gFiscalYearStartingMonth, 1);
  for (int copies : {s.gInvoiceNumberOfCopy, s.gPQNumberOfCopy, s.gPONumberOfCopy, s.gSONumberOfCopy,
                     s.gLendNumberOfCopy, s.gReceiveNumberOfCopy, s.gVoucherNumberOfCopy,
                     s.gJournalNumberOfCopy, s.gCheckNumberOfCopy, s.gStatementNumberOfCopy}) {
    EXPECT_EQ(copies, 1);
  }
  for (double height : {s.gInvoiceLetterHeadHeight, s.gSOLetterHeadHeight, s.gVoucherLetterHeadHeight}) {
    EXPECT_EQ(height, 1);
  }
  EXPECT_EQ(s.gInvoiceLetterHeadHeightUnit, "in");
  EXPECT_EQ(s.gPOLetterHeadHeightUnit, "in");
  EXPECT_EQ(s.gSaleTax, 0);
  EXPECT_EQ(s.gPurchaseTax, 0);
  EXPECT_FALSE(s.gPasswordRequired);
  EXPECT_FALSE(s.gImprint);
  EXPECT_FALSE(s.gBarCodeInvoice);
  // The one switch checked here whose default is on.
  EXPECT_TRUE(s.gMultipleWarehouse);
  EXPECT_FALSE(s.gMultipleCurrency);
  EXPECT_EQ(s.gAcctCash, "");
  EXPECT_EQ(s.gDateFormat, dfAmerican);
  // An absent row is normal and gives no warning; a row with an unreadable number does.
  EXPECT_TRUE(DataModule().SettingsReport().Warnings.empty());
}

TEST_F(StartUpTest, SwitchesAreYesExactlyAndThePasswordSwitchIsTheBinaryField) {
  StartDataModule();
  // Case counts, so "yes" is off, but surrounding blanks do not, so " Yes " is on.
  SetRow("Imprint", "yes");
  SetRow("MultiplePriceLevel", " Yes ");
  // The "Yes" in RscData must be ignored, because the empty RscBinary decides and leaves the
  // password switch off.
  SetRow("PasswordRequired", "Yes", "RscData");
  SetRow("PasswordRequired", "", "RscBinary");
  DataModule().LoadCompanySettings();
  EXPECT_FALSE(Settings().gImprint);
  EXPECT_TRUE(Settings().gMultiplePriceLevel);
  EXPECT_FALSE(Settings().gPasswordRequired);
}

TEST_F(StartUpTest, AMalformedWholeNumberTakesItsDefaultAndIsReportedAndTheLoadGoesOn) {
  StartDataModule();
  // Four ways to be malformed: no digits, trailing text after a digit, a value beyond the 32-bit
  // range, and a word where a day number belongs. The account number after them is good and must
  // survive.
  SetRow("Decimal", "two");
  SetRow("InventoryMethod", "1x");
  SetRow("InvoiceNumberOfCopy", "99999999999");
  SetRow("GLCutOffDate", "soon");
  SetRow("AcctEndInventory", "1400");
  DataModule().LoadCompanySettings();
  EXPECT_EQ(Settings().gDecimal, 1);
  EXPECT_EQ(Settings().gInventoryMethod, 0);
  EXPECT_EQ(Settings().gInvoiceNumberOfCopy, 1);
  // Rows read after the bad ones still load.
  EXPECT_EQ(Settings().gGLCutOffDate, 73049);
  EXPECT_EQ(Settings().gAcctEndInventory, "1400");
  const std::vector<std::string>& warnings = DataModule().SettingsReport().Warnings;
  // Four bad values but three warnings: GLCutOffDate falls back to its default without a report.
  // The warnings do not follow the order in which the rows were written above.
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0], MalformedSettingWarning("InventoryMethod", "1x", "0"));
  EXPECT_NE(warnings[1].find("\"InvoiceNumberOfCopy\""), std::string::npos);
  EXPECT_NE(warnings[2].find("\"Decimal\""), std::string::npos);

  // The data module still opens the company with such rows.
  Settings().gCompanyName.clear();
  // The name was cleared just before, so finding it again proves that this start got through the
  // bad rows.
  DataModule().dbmMainCreate(TOpenMode::StartUp);
  EXPECT_EQ(Settings().gCompanyName, "My Company");
}

TEST_F(StartUpTest, TheCountryDecidesTaxModeCurrencyWordRetentionAndCompanyName) {
  struct Case {
    int countryIndex;  // position in the company list's country list
    TCountry country;
    int taxMode;
    const char* currencyWord;
    bool retentionMode;  // with "SampleOwnershipType" = "RetentionTax"
    bool readsRetention;
    const char* companyName;
  };
  // The index in the list is not the country's value: index 8 gives 14 and index 6 gives 8. Mexico
  // and Chile both read the 5.5 rate, but Chile does not take the retention mode although the
  // ownership row is the same for all cases.
  const Case cases[] = {
      {8, 14, 1, "", false, false, "Acme"},                // Taiwan
      {6, 8, 1, "Ringgit", false, false, "Acme 123-X"},    // Malaysia
      {7, 9, 1, "", true, true, "Acme 123-X"},             // Mexico
      {9, 15, 0, "", false, false, "Acme"},                // USA
      {13, 19, 0, "", false, true, "Acme 123-X"},          // Chile
  };
  StartDataModule();
  // The trailing blanks must go before the number is joined on, giving "Acme 123-X" for Malaysia,
  // Mexico and Chile and plain "Acme" for the others.
  SetCompanyField("CompanyName", "Acme   ");
  SetCompanyField("ROC_NO", "123-X");
  SetRow("SampleOwnershipType", "RetentionTax");
  SetRow("RetentionTax", "5.5");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country);
    SetCompanyField("CountryIndex", std::to_string(c.countryIndex));
    // Reset for each case; otherwise the 5.5 loaded for Mexico could carry over into the USA case,
    // which expects 0.
    Settings().gRetentionTax = 0;
    DataModule().dbmMainCreate(TOpenMode::StartUp);
    EXPECT_EQ(Settings().gCountry, c.country);
    EXPECT_EQ(Settings().gTaxMode, c.taxMode);
    EXPECT_EQ(Settings().gCurrencyWord, c.currencyWord);
    EXPECT_EQ(Settings().gRetentionTaxMode, c.retentionMode);
    EXPECT_EQ(Settings().gRetentionTax, c.readsRetention ? 5.5 : 0);
    EXPECT_EQ(Settings().gCompanyName, c.companyName);
  }
}

TEST_F(StartUpTest, AuditRowsTakeTheNextLogIdAndTheUpperCasedTable) {
  TdbmMain& dbm = StartDataModule();
  Settings().gUserId = "100001";
  dbm.LogAuditEntry("Invoice", "Access", "", "", "", "");
  dbm.LogAuditEntry("Invoice", "Add", "invohd.db", "I1", "D1", "note");
  TCTable& log = *dbm.tblAuditLog;
  // Appending leaves the cursor away from the start, so the walk has to begin with First.
  log.First();
  std::vector<std::string> ids, tables;
  for (; !log.Eof(); log.Next()) {
    ids.push_back(log.FieldByName("LOG_ID")->AsString());
    tables.push_back(log.FieldByName("table_name")->AsString());
  }
  // Exactly two rows, so the start itself logged none. An empty table name stays empty;
  // "invohd.db" is stored in upper case.
  EXPECT_EQ(ids, (std::vector<std::string>{"10001", "10002"}));
  EXPECT_EQ(tables, (std::vector<std::string>{"", "INVOHD.DB"}));
}

TEST_F(StartUpTest, ScrambleKeysComeFromTheIniAndBadValuesKeepTheDefault) {
  // The keys are shared by the whole process. The destructor puts them back however the test ends,
  // and the saved copy doubles as the expected defaults.
  struct TRestoreKeys {
    TScrambleKeys saved = GetScrambleKeys();
    ~TRestoreKeys() { SetScrambleKeys(saved); }
  } restore;
  // The unnamed stream is destroyed at the end of this statement, so the file is written out
  // before the keys are loaded.
  std::ofstream(ProgramDir() / "norvik.ini") << "[Engine]\nDataLowSeed=17\nDataHighSeed=x\nTextHighSeed=300\n";
  upLoadScrambleKeys(ufIniFileName(Places()));
  const TScrambleKeys keys = GetScrambleKeys();
  // 17 is taken; "x" is no number, 300 is refused although it is one, and TextLowSeed is absent,
  // so those three keep their previous values.
  EXPECT_EQ(keys.DataLowSeed, 17);
  EXPECT_EQ(keys.DataHighSeed, restore.saved.DataHighSeed);
  EXPECT_EQ(keys.TextLowSeed, restore.saved.TextLowSeed);
  EXPECT_EQ(keys.TextHighSeed, restore.saved.TextHighSeed);
}

TEST_F(StartUpTest, ErrorRowsGoToErrorsDb) {
  TdbmMain& dbm = StartDataModule();
  dbm.AppendErrorRow(10241, "EDBEngineError", "Record locked by another user", "100001", 45000.5);
  TCTable& errors = *dbm.tblErrors;
  // The append must leave the table closed, hence the Open before reading the row back.
  EXPECT_FALSE(errors.Active());
  errors.Open();
  ASSERT_EQ(errors.RecordCount(), 1);
  EXPECT_EQ(errors.FieldByName("ErrorCode")->AsInteger(), 10241);
  EXPECT_EQ(errors.FieldByName("ClassName")->AsString(), "EDBEngineError");
  EXPECT_EQ(errors.FieldByName("UserId")->AsString(), "100001");
  errors.Close();
}

TEST_F(StartUpTest, AMissingIdFolderIsCreated) {
  // Unlike the company folder, whose loss stops the start, this one is made again.
  std::filesystem::remove_all(Company() / "ID");
  StartDataModule();
  EXPECT_TRUE(std::filesystem::is_directory(Company() / "ID"));
}

TEST_F(StartUpTest, ABrokenRootEndsStartUpWithAMessageThatSaysWhere) {
  struct Case {
    const char* what;
    std::function<void(SeededRootTest&)> breakRoot;
    std::string expected;  // part of the message
  };
  const Case cases[] = {
      {"missing company folder",
       [](SeededRootTest& t) { std::filesystem::remove_all(t.Root() / "00"); }, "00\" does not exist"},
      {"unreadable company list",
       [](SeededRootTest& t) {
         // The file stays in place but is no longer a table, which must give a different message
         // from a missing one.
         std::ofstream(t.Root() / "SysData" / ufDataFileName("COMPANY.DB"), std::ios::trunc)
             << "not a table";
       },
       "COMPANY.DB\" cannot be read"},
      {"missing main table",
       [](SeededRootTest& t) { std::filesystem::remove(t.Root() / "00" / ufDataFileName("CUR.DB")); },
       "\"CUR.DB\" of company \"00\" cannot be opened"},
      {"missing system folder",
       [](SeededRootTest& t) { std::filesystem::remove_all(t.Root() / "SysData"); }, "does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SeededRootTest* self = this;
    // Each case begins with a fresh copy of the template, so the damage of one case cannot cause
    // the message expected in the next.
    std::filesystem::remove_all(Root());
    std::filesystem::copy(SeededTemplate(), Root(), std::filesystem::copy_options::recursive);
    c.breakRoot(*self);
    try {
      // Local to the try block, so the failed module is already destroyed when the handler runs.
      TdbmMain dbm(nullptr, Places());
      dbm.dbmMainCreate(TOpenMode::StartUp);
      ADD_FAILURE() << "start-up did not fail";
    } catch (const EStartUpError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    // The default session outlives the module; it is shut down before the next case deletes and
    // copies the root.
    DefaultSession().SetActive(false);
  }
}

}  // namespace
}  // namespace norvik::test
