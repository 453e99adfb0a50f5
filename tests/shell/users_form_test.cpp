// The Access Control form offscreen: Save only with a user, passwords never
// shown, the manager not deletable, and the work table in use elsewhere.

#include "shell/users_form.h"

#include <QPointer>
#include <string>
#include <vector>

#include "common/forms/modal_script.h"
#include "platform/data/field.h"
#include "platform/ui/menus.h"
#include "shell/users_password.h"
#include "shell/users_rights.h"
#include "shell/users_table.h"
#include "users_fixture.h"

namespace norvik::test {
namespace {

class UsersFormTest : public ShellDataTest {
 protected:
  UsersFormTest() {
    Settings().gUserId = "100001";
    owner = new TForm(nullptr);
    menu = new TMainMenu(owner);
    auto* file = new TMenuItem(owner);
    file->SetName("mnuFile");
    file->SetCaption("&File");
    menu->Items()->Add(file);
    for (const char* name : {"mnuOpenCo", "mnuQuit", "mnuReports"}) {
      auto* item = new TMenuItem(owner);
      item->SetName(name);
      item->SetCaption(name + 3);
      file->Add(item);
    }
    auto* window = new TMenuItem(owner);
    window->SetName("mnuWindow");
    window->SetCaption("&Window");
    menu->Items()->Add(window);
  }
  ~UsersFormTest() override {
    if (form) form->Free();
    owner->Free();
  }
  TfrmAccess* Open() {
    form = new TfrmAccess(nullptr, menu);
    form->DoCreate();
    return form.data();
  }
  void Pick(const std::string& login) {
    form->cboUser_Name->SetCaption(login);
    form->cboUser_NameChange(form->cboUser_Name);
  }

  TCTable& users = CreateTable("USERS.DB", "SysData", TRows::Delivered);
  TCTable& ids = CreateTable("NORVIKID.DB", "SysData", TRows::Delivered);
  TCTable& access = CreateTable("ACCESS.DB", "SysData");
  TCTable& rsc = CreateTable("SYSRSC.DB", "Norvikdbase", TRows::Delivered);
  TForm* owner;
  TMainMenu* menu;
  QPointer<TfrmAccess> form;
};

TEST_F(UsersFormTest, SaveNeedsAUserAndANewUserIsStoredWithAHashedPassword) {
  Open();
  ASSERT_TRUE(form->Opened());
  EXPECT_FALSE(form->btnSave->Enabled()) << "no user: nothing to save into";
  EXPECT_FALSE(form->btnDelete->Enabled());
  Pick("clerk");
  EXPECT_TRUE(form->btnSave->Enabled());
  EXPECT_EQ(form->EditedUserId(), "");
  form->edtPassword->SetCaption("Secret9");
  form->edtPassword2->SetCaption("Secret9");
  answers.Answer(mrOk);
  form->btnSave->Click();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Please enter full name."});
  EXPECT_EQ(form->edtPassword->Caption(), "") << "the typed password does not stay";
  form->edtPassword->SetCaption("Secret9");
  form->edtPassword2->SetCaption("Secret9");
  form->edtUser_FullName->SetCaption("Clerk One");
  form->btnSave->Click();
  EXPECT_EQ(form->EditedUserId(), "100002");
  EXPECT_EQ(form->edtUser_Id->Caption(), "100002");
  EXPECT_EQ(ufReadUserRights("100002").Access.DelimitedText(), "mnuQuit");

  Pick("Manager");
  EXPECT_EQ(form->EditedUserId(), "100001");
  EXPECT_EQ(form->edtUser_FullName->Caption(), "Manager");
  Pick("clerk");
  EXPECT_EQ(form->edtPassword->Caption(), "") << "the stored password is never loaded";
  EXPECT_EQ(form->edtPassword2->Caption(), "");
  EXPECT_EQ(FolderBytes("SysData", "USERS").find("Secret9"), std::string::npos);
  users.Open();
  users.SetIndexName("");
  ASSERT_TRUE(users.FindKey({Variant(std::string("100002"))}));
  EXPECT_TRUE(ufPasswordMatches(users.FieldByName("Password")->AsString(), "Secret9"));
  users.Close();
}

TEST_F(UsersFormTest, TheManagerAndTheCurrentUserStayAndOthersAreDeletedOnYes) {
  Open();
  Pick("x");
  form->edtPassword->SetCaption("p");
  form->edtPassword2->SetCaption("p");
  form->edtUser_FullName->SetCaption("X");
  form->btnSave->Click();
  ASSERT_EQ(form->EditedUserId(), "100002");

  answers.Answer(mrOk).Answer(mrNo).Answer(mrYes);
  Pick("Manager");
  form->btnDelete->Click();
  Pick("x");
  form->btnDelete->Click();  // No
  EXPECT_EQ(ufFindLoginName(users, "x"), "100002");
  form->btnDelete->Click();  // Yes
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Cannot delete this user.",
                                                       "Do you want to delete this user?",
                                                       "Do you want to delete this user?"}));
  EXPECT_EQ(ufFindLoginName(users, "x"), "");
  EXPECT_EQ(ufFindLoginName(users, "Manager"), "100001");
  EXPECT_EQ(form->EditedUserId(), "");
}

TEST_F(UsersFormTest, TheWorkTableInUseElsewhereClosesTheForm) {
  access.SetExclusive(true);
  access.Open();
  answers.Answer(mrOk);
  Open();
  ProcessEvents();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"File is in use by another."});
  if (form) {
    EXPECT_FALSE(form->Opened());
  }
  access.Close();
}

}  // namespace
}  // namespace norvik::test
