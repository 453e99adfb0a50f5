// Scrambled tables end to end: what their files hold, the password the
// session must have to open them, and a restructure that keeps (or gives) a
// table its password.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_exception.h"
#include "engine/storage/restructure_fixture.h"
#include "engine/storage/scramble.h"

namespace norvik::test {
namespace {

// Texts that must not be found in a scrambled table's files.
const std::vector<std::string> kSecrets = {"ZEBRA-NAME", "QUOKKA-CODE", "WOMBAT-NOTE", "Secret"};

std::vector<TRRow> SecretRows() {
  return {{"ZEBRA-NAME-1", "QUOKKA-CODE-1", "WOMBAT-NOTE " + std::string(700, 'w'), 1},
          {"ZEBRA-NAME-2", "QUOKKA-CODE-2", "WOMBAT-NOTE two", 2}};
}

class ScrambledTableTest : public RestructureTest {
 protected:
  void TearDown() override { SetScrambleKeys(TScrambleKeys{}); }

  // The secrets found in clear in any of the table's files.
  std::vector<std::string> SecretsInFiles(const std::string& Table) const {
    std::vector<std::string> found;
    for (const char* extension : {".DAT", ".IDX", ".BLB"}) {
      const std::string bytes = FileBytes(dir.file(Table + extension));
      for (const std::string& secret : kSecrets) {
        if (bytes.find(secret) != std::string::npos)
          found.push_back(Table + extension + ": " + secret);
      }
    }
    return found;
  }

  // The engine error of opening the table with only these passwords.
  int OpenWith(const std::string& Table, const std::vector<std::string>& Passwords) {
    session->RemoveAllPasswords();
    for (const std::string& password : Passwords) session->AddPassword(password);
    auto cursor = NewCursor(Table, false);
    return EngineErrorOf([&] { cursor->Open(); });
  }
};

TEST_F(ScrambledTableTest, TheFilesOfAScrambledTableHoldNoPlainText) {
  CreateR("P", SecretRows());
  session->AddPassword("Secret");
  CreateR("S", SecretRows(), true, "Secret");
  // The same rows in a plain table show every text, so the search would find them.
  EXPECT_EQ(SecretsInFiles("P").size(), 4u);
  EXPECT_EQ(SecretsInFiles("S"), std::vector<std::string>{});
  EXPECT_EQ(Rows("S", {"NAME", "CODE", "NOTE"}), Rows("P", {"NAME", "CODE", "NOTE"}));
}

TEST_F(ScrambledTableTest, OnlyTheExactPasswordOpensTheTable) {
  session->AddPassword("Secret");
  CreateR("S", SecretRows(), true, "Secret");
  struct Case {
    const char* Name;
    std::vector<std::string> Passwords;
    int Error;
  };
  const Case cases[] = {
      {"none", {}, kPasswordRequired},
      {"wrong", {"Wrong"}, kPasswordRequired},
      {"other case", {"secret"}, kPasswordRequired},
      {"longer", {"Secret1"}, kPasswordRequired},
      {"among others", {"Wrong", "Secret"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(OpenWith("S", c.Passwords), c.Error);
  }
  session->RemoveAllPasswords();
  auto cursor = NewCursor("S", false);
  try {
    cursor->Open();
    ADD_FAILURE() << "opened without the password";
  } catch (const ETesselEngineError& error) {
    EXPECT_STREQ(error.what(),
                 "Tessel Engine Error # 10498 Insufficient rights to table 'S', a password is "
                 "required");
  }
}

TEST_F(ScrambledTableTest, ARestructureKeepsThePasswordWhicheverWayItTakes) {
  struct Case {
    const char* Name;
    void (*Change)(TRestructureOptions&);
  };
  const Case cases[] = {
      {"descriptors",
       [](TRestructureOptions& Options) { Options.Definition.Description = "renamed"; }},
      {"indexes",
       [](TRestructureOptions& Options) {
         Options.Definition.Indexes.push_back(KeyOn("ByCode", {3}));
       }},
      {"full rebuild",
       [](TRestructureOptions& Options) {
         Options.Definition.Fields[4].FieldType = kFieldSmallInt;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    session->RemoveAllPasswords();
    session->AddPassword("Secret");
    CreateR("S", SecretRows(), true, "Secret");
    const auto rows = Rows("S", {"NAME", "CODE", "NOTE", "AMOUNT"});
    TRestructureOptions options = DefinitionOf("S");
    ASSERT_EQ(options.Definition.Password, "Secret");
    c.Change(options);
    Restructure("S", options);

    EXPECT_EQ(SecretsInFiles("S"), std::vector<std::string>{});
    EXPECT_EQ(OpenWith("S", {}), kPasswordRequired);
    EXPECT_EQ(OpenWith("S", {"Secret"}), 0);
    EXPECT_EQ(Rows("S", {"NAME", "CODE", "NOTE", "AMOUNT"}), rows);
    auto cursor = NewCursor("S", false);
    EXPECT_TRUE(cursor->IsEncrypted());
    EXPECT_EQ(cursor->GetPassword(), "Secret");
  }
}

TEST_F(ScrambledTableTest, ARestructureScramblesAPlainTableWithAPasswordTheSessionDoesNotHold) {
  CreateR("S", SecretRows());
  TRestructureOptions options = DefinitionOf("S");
  options.Definition.Encrypted = true;
  options.Definition.Password = "Secret";
  Restructure("S", options);
  // The password was the session's only for the copy.
  EXPECT_FALSE(session->PasswordExists("Secret"));
  EXPECT_EQ(SecretsInFiles("S"), std::vector<std::string>{});
  EXPECT_EQ(OpenWith("S", {}), kPasswordRequired);
  EXPECT_EQ(OpenWith("S", {"Secret"}), 0);
  EXPECT_EQ(Rows("S", {"NAME"}).size(), 2u);

  // And back to plain: the texts are in clear again.
  options = DefinitionOf("S");
  options.Definition.Encrypted = false;
  options.Definition.Password.clear();
  Restructure("S", options);
  EXPECT_EQ(OpenWith("S", {}), 0);
  EXPECT_EQ(SecretsInFiles("S").size(), 4u);
}

TEST_F(ScrambledTableTest, TheScramblingKeysAreASettingThatTablesDependOn) {
  session->AddPassword("Secret");
  CreateR("S", SecretRows(), true, "Secret");
  const TScrambleKeys defaults = GetScrambleKeys();
  TScrambleKeys other = defaults;
  other.TextLowSeed = static_cast<std::uint8_t>(defaults.TextLowSeed + 1);
  SetScrambleKeys(other);
  // The stored password no longer reads as the one the session holds.
  EXPECT_EQ(OpenWith("S", {"Secret"}), kPasswordRequired);
  SetScrambleKeys(defaults);
  EXPECT_EQ(OpenWith("S", {"Secret"}), 0);
}

}  // namespace
}  // namespace norvik::test
