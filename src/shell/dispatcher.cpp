// The main window's command dispatcher, child-form opener and the commands
// that close the child forms first.

#include <QPointer>
#include <memory>

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "shell/command_table.h"
#include "shell/data_module.h"
#include "shell/document_layout_form.h"
#include "shell/main_window.h"

namespace norvik {

namespace {

constexpr const char* kPickListForm = "frmDefault";
constexpr const char* kLayoutForm = "frmLayout";
constexpr const char* kSetupWizardForm = "frmGLSetup";

// Asks to close the other child forms when there are any; false when the
// user says no or a form refuses to close.
bool CloseChildFormsFirst(TfrmMain& Main) {
  // With nothing else open the user is not asked at all.
  if (!Main.ufOtherFormsOpen()) return true;
  if (!ufConfirm(ufTranslateText("Close all forms that currently open?"))) return false;
  return Main.CloseChildForms();
}

// Frees a form when the scope ends, unless it went already.
class TFreeWhenDone {
 public:
  // Holds a reference to the caller's QPointer, not a copy of the form pointer, so it sees the
  // null left when the form is destroyed early. The QPointer must be declared before this guard so
  // that it outlives it.
  explicit TFreeWhenDone(QPointer<TForm>& Form) : form_(Form) {}
  ~TFreeWhenDone() {
    if (!form_.isNull()) form_->Free();
  }
  TFreeWhenDone(const TFreeWhenDone&) = delete;
  TFreeWhenDone& operator=(const TFreeWhenDone&) = delete;

 private:
  QPointer<TForm>& form_;
};

}  // namespace

// Gives the name the rights are checked under. A tool button maps through its own name, a menu
// item through the ancestor directly below the menu bar entry. An empty result means that no right
// governs the command, and ufCommandGate lets it pass.
std::string TfrmMain::ufCommandRightsItem(TComponent* Sender) const {
  if (auto* button = dynamic_cast<TSpeedButton*>(Sender)) {
    if (button == spbSnapShot) return "mnuSnapshot";
    return ufToolButtonRightsItem(button->Name());
  }
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (item == nullptr) return "";
  const TMenuItem* root = mnuMain->Items();
  // The item directly below the menu bar entry governs its sub-items.
  while (item->Parent() != nullptr && item->Parent()->Parent() != root) item = item->Parent();
  if (item->Parent() == nullptr || item->Parent()->Name() == "mnuWindow") return "";
  return item->Name();
}

// True when the program can carry the command out, whatever the user's rights. The two service
// commands need their callback; the others need a dispatch row and a registered form class.
bool TfrmMain::ufCommandAvailable(const std::string& CommandName) const {
  if (CommandName == "mnuPostToGL") return static_cast<bool>(services_.PostToGeneralLedger);
  if (CommandName == "mnuCalcBal") return static_cast<bool>(services_.RecalculateBalances);
  const TDispatchRow* row = ufDispatchRow(CommandName);
  if (row == nullptr) return false;
  const TFormClass* formClass = services_.Forms.Find(row->FormName);
  if (formClass == nullptr) return false;
  // These two kinds work by calling the class's Run, so a class without one cannot serve them.
  // Modeless and Modal only need the form itself.
  const bool needsEntry = row->Show == TShowKind::Entry || row->Show == TShowKind::HiddenRun;
  return !needsEntry || static_cast<bool>(formClass->Run);
}

// Only switches commands off and never on again, so it does not undo a disabling made elsewhere.
// Items without a click handler are passed over.
void TfrmMain::upDisableMissingCommands() {
  const TFormClass* pickList = services_.Forms.Find(kPickListForm);
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* item = dynamic_cast<TMenuItem*>(Components(i));
    if (item == nullptr || item->Name().empty() || !item->OnClick) continue;
    const std::string& name = item->Name();
    const bool command = ufDispatchRow(name) != nullptr || name == "mnuPostToGL" || name == "mnuCalcBal";
    // Pick-list items have no test in ufCommandAvailable. They are recognised by being leaves
    // below one of four parent menus, and all depend on the one pick-list form class.
    const bool pickListItem = MenuItem(name) != nullptr && item->Count() == 0 &&
                              item->Parent() != nullptr &&
                              (item->Parent()->Name() == "mnuTerm" || item->Parent()->Name() == "mnuShipVia" ||
                               item->Parent()->Name() == "mnuDefaultValueList" ||
                               item->Parent()->Name() == "mnuPaidType");
    if (pickListItem) {
      if (pickList == nullptr || !pickList->Run) item->SetEnabled(false);
    } else if (command && !ufCommandAvailable(name)) {
      item->SetEnabled(false);
    }
  }
  for (TSpeedButton* button : toolButtons_) {
    if (!ufCommandAvailable(button->Name())) button->SetEnabled(false);
  }
}

void TfrmMain::RefuseCommand() {
  MessageDlg(ufTranslateText(kNoAccessRightMessage), mtWarning, {mbOK}, 0);
}

bool TfrmMain::ufCommandGate(const std::string& RightsItem) {
  // An empty item passes without a rights check, so callers must resolve the item first when a
  // right is meant to apply.
  if (RightsItem.empty() || ufCommandAllowed(RightsItem)) return true;
  RefuseCommand();
  return false;
}

void TfrmMain::upButtonClick(TComponent* Sender) {
  auto* button = dynamic_cast<TSpeedButton*>(Sender);
  if (button == nullptr && dynamic_cast<TMenuItem*>(Sender) == nullptr) {
    MessageDlg("For developer only: Unknown buttons or menus...", mtInformation, {mbOK}, 0);
    return;
  }
  const std::string name = Sender->Name();
  const TDispatchRow* row = ufDispatchRow(name);
  // A refused or missing command leaves its button as its form is.
  auto releaseButton = [&] {
    // The button is down only while its form exists; without a dispatch row it goes up.
    if (button != nullptr) button->SetDown(row != nullptr && ufChildFormExists(row->FormName));
  };
  const std::string rightsItem = ufCommandRightsItem(Sender);
  // The gate comes first, so a user without the right gets the refusal message even if the command
  // is also unavailable. RunDispatchRow relies on the availability test, since it uses the form
  // class without checking it.
  if (!ufCommandGate(rightsItem) || row == nullptr || !ufCommandAvailable(name)) {
    releaseButton();
    return;
  }
  RunDispatchRow(name, row->Number, rightsItem);
}

void TfrmMain::RunDispatchRow(const std::string& CommandName, int RowNumber, const std::string& RightsItem) {
  // Row numbers count from 1, so row 1 is element 0; at() throws for a number outside the table.
  const TDispatchRow& row = DispatchTable().at(RowNumber - 1);
  const TFormClass& formClass = *services_.Forms.Find(row.FormName);
  const TChildWindow window = row.Show == TShowKind::Modeless ? TChildWindow::InWorkArea : TChildWindow::OwnWindow;
  // The command passed the gate under its own right (New and Delete Company
  // share one form).
  QPointer<TForm> form = OpenChildForm(row.FormName, RightsItem.empty() ? ufFormCommandRight(row.FormName) : RightsItem, window);
  // Null means that the form was not opened: the right was refused, the active document could not
  // be saved, or there was nothing to view.
  if (form.isNull()) return;
  switch (row.Show) {
    case TShowKind::Modeless:
      form->Show();
      break;
    case TShowKind::Modal:
      form->ShowModal();
      // Closing may already have freed the form, as the default OnClose set in OpenChildForm does,
      // so the QPointer is asked first.
      if (!form.isNull()) form->Free();
      break;
    case TShowKind::Entry:
      formClass.Run(*form, CommandName);
      break;
    case TShowKind::HiddenRun: {
      // OpenChildForm may hand back a form that was open before the command. It is hidden too, and
      // freed after the run like a new one.
      form->Hide();
      // The form goes whatever the run does.
      TFreeWhenDone freeForm(form);
      formClass.Run(*form, CommandName);
      break;
    }
  }
}

// Opens the named form or brings back the one already open, and returns null when it does neither.
// The order matters: rights first, then saving the active document, and only then any change to
// what is on screen. An empty RightsItem falls back to the form's own command right.
TForm* TfrmMain::OpenChildForm(const std::string& FormName, const std::string& RightsItem, TChildWindow Window) {
  if (!ufCommandGate(RightsItem.empty() ? ufFormCommandRight(FormName) : RightsItem)) return nullptr;
  const TFormClass* formClass = services_.Forms.Find(FormName);
  if (formClass == nullptr) return nullptr;

  // The document being edited is saved before another form opens.
  TForm* active = ActiveMDIChild();
  if (active != nullptr && ufIsAutoSaveForm(active->Name())) {
    const TFormClass* activeClass = services_.Forms.Find(active->Name());
    if (activeClass != nullptr && activeClass->AutoSave) {
      try {
        activeClass->AutoSave(*active);
      } catch (...) {
        // The menu item and button names derive from the form name without its "frm": "frmSO"
        // gives "SO", then "SOrder", so "mnuSOrder" and "spbSOrder". The button then follows the
        // menu item's check mark, as the new form does not open.
        std::string stem = FormName.size() > 3 ? FormName.substr(3) : "";
        if (stem == "SO") stem = "SOrder";
        if (stem == "PO") stem = "POrder";
        TMenuItem* item = MenuItem("mnu" + stem);
        auto* button = dynamic_cast<TSpeedButton*>(FindComponent("spb" + stem));
        if (item != nullptr && button != nullptr) button->SetDown(item->Checked());
        return nullptr;
      }
    }
  }

  if (ufRestoresChildForms(FormName)) {
    upRestoreChildForms();
    MenuItem("mnuToolBar")->SetEnabled(true);
  }

  HideCoachWindow();
  TForm* form = ChildForm(FormName);
  if (form != nullptr) {
    upShowChildForm(FormName);
  } else {
    // Asked only before a new form is created; one already open is shown without this test.
    if (!ufAnythingToView(FormName)) {
      MessageDlg(ufTranslateText("Nothing to view..."), mtInformation, {mbOK}, 0);
      upMarkFormButton(FormName, false);
      return nullptr;
    }
    form = formClass->Create(Application);
    // The autosave step above looks the active form up by its name, so the form must carry the
    // name it is registered under.
    if (form->Name() != FormName) form->SetName(FormName);
    // A child form shows inside the main window unless it is shown modally.
    if (Window == TChildWindow::InWorkArea) ShowInWorkArea(*form);
    // Only a form without its own close handler gets this one. Freeing the form on close is what
    // raises the destroyed signal connected next.
    if (!form->OnClose) form->OnClose = [](TComponent*, TCloseAction& Action) { Action = caFree; };
    // FormName is copied into the lambda because the caller's string may be gone when the form
    // closes. With this as context, Qt drops the connection once the main window is destroyed.
    QObject::connect(form, &QObject::destroyed, this, [this, FormName] { upChildFormClose(FormName); });
    form->DoCreate();
    if (FormName != "frmCompany") {
      dbm_.LogAuditEntry(ufTranslateText(form->Caption()), ufTranslateText("Access"), "", "", "", "");
    }
  }
  upMarkFormButton(FormName, true);
  return form;
}

bool TfrmMain::ufAnythingToView(const std::string& FormName) {
  const TViewTest* test = ufViewTest(FormName);
  if (test == nullptr) return true;
  // A user who may add or modify gets the form even when it is empty, since the first record has
  // to be entered somewhere.
  if (ufHasModifyRight(ufFormRightsItem(FormName), TRightAdd::AlsoAdd)) return true;
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName(test->TableName);
  table.SetFilter(test->Filter);
  // An empty filter text leaves filtering off, so any row in the table counts.
  table.SetFiltered(*test->Filter != '\0');
  table.Open();
  const bool anything = !table.Eof();
  table.Close();
  return anything;
}

bool TfrmMain::ufOtherFormsOpen() const {
  for (TForm* form : ChildForms()) {
    if (form->Name() != "frmNorvik") return true;
  }
  return false;
}

void TfrmMain::upCloseFormsAndDispatch(TComponent* Sender) {
  // A refused command asks nothing and closes nothing.
  if (ufCommandGate(ufCommandRightsItem(Sender)) && CloseChildFormsFirst(*this)) upButtonClick(Sender);
}

void TfrmMain::mnuPostToGLClick(TComponent* Sender) {
  if (!ufCommandGate(ufCommandRightsItem(Sender))) return;
  // The callback is tested before the question, so nobody is asked to close forms for a command
  // that cannot run.
  if (services_.PostToGeneralLedger && CloseChildFormsFirst(*this)) services_.PostToGeneralLedger();
}

void TfrmMain::mnuCalcBalClick(TComponent* Sender) {
  if (!ufCommandGate(ufCommandRightsItem(Sender))) return;
  if (services_.RecalculateBalances && CloseChildFormsFirst(*this)) services_.RecalculateBalances();
}

void TfrmMain::upShowPickListForm(TComponent* Sender) {
  if (!ufCommandGate(ufCommandRightsItem(Sender))) return;
  const TFormClass* pickList = services_.Forms.Find(kPickListForm);
  if (pickList == nullptr || !pickList->Run) return;
  // The list is shown modally, so one still showing is only brought to the
  // front. The main window owns the form, which is not an MDI child: it is
  // looked for among the window's components.
  if (auto* shown = dynamic_cast<TForm*>(FindComponent(kPickListForm))) {
    // A visible list is only raised. A hidden leftover is freed instead, so that the command
    // starts with a new form.
    if (shown->Visible()) return upShowForm(shown);
    shown->Free();
  }
  QPointer<TForm> form = pickList->Create(this);
  if (form->Name() != kPickListForm) form->SetName(kPickListForm);
  form->DoCreate();
  // Each command gets a form of its own, freed whatever the list does.
  TFreeWhenDone freeForm(form);
  // One form class serves all the lists; the sender's name tells it which one to show.
  pickList->Run(*form, Sender->Name());
}

void TfrmMain::upShowSetupWizard() {
  if (!ufCommandGate(ufFormCommandRight(kSetupWizardForm))) return;
  const TFormClass* wizard = services_.Forms.Find(kSetupWizardForm);
  if (wizard == nullptr) return;
  QPointer<TForm> form = wizard->Create(Application);
  // The guard also covers a wizard that freed itself on closing and a ShowModal that throws.
  TFreeWhenDone freeForm(form);
  form->ShowModal();
}

void TfrmMain::upShowLayoutForm(std::string_view FormName, std::string_view Caption) {
  if (!ufCommandGate(ufFormCommandRight(kLayoutForm))) return;
  if (TForm* form = ChildForm(kLayoutForm)) return upShowForm(form);
  auto* layout = new TfrmLayout(this);
  layout->SetName(kLayoutForm);
  // The form is placed in the work area before upShowLayout, which loads the rows and makes it
  // visible.
  ShowInWorkArea(*layout);
  layout->DoCreate();
  layout->upShowLayout(FormName, Caption);
}

void TfrmMain::ShowInWorkArea(TForm& Form) {
  // Forms with another style, and all forms while there is no MDI area, stay windows of their own.
  if (Form.FormStyle() == fsNormal && MDIArea() != nullptr) Form.MakeMDIChild(*this);
}

}  // namespace norvik
