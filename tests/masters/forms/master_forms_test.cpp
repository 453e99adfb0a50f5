// The master forms on a seeded company, offscreen: each opens from its menu
// command, saves a record through its controls, and tabs in the order the
// eye reads it. NORVIK_SCREENSHOT_DIR set: each form is also painted at the
// screen's size into a PNG file there.

#include <gtest/gtest.h>

#include <QImage>
#include <QScreen>
#include <QTextCursor>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/query/dataset/program_table.h"
#include "masters/forms/currency_form.h"
#include "common/settings_rows.h"
#include "masters/forms/inventory_form.h"
#include "masters/forms/job_form.h"
#include "masters/forms/master_forms.h"
#include "masters/forms/salesrep_form.h"
#include "masters/forms/warehouse_form.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "shell/main_window.h"
#include "shell/seeded_root.h"
#include "support/main_window_driver.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

// A card that binds the contact and phone edits above the memo, as the
// customer and vendor cards do.
class TfrmContactProbe : public TfrmMasterFile {
 public:
  // The form is named frmCustomer, the same name that OpenContactProbe registers and looks up. The
  // service reads CUSTOMER.DB through the definition built here, and the last call names the four
  // fields that the contact and phone edits write.
  explicit TfrmContactProbe(TComponent* AOwner) : TfrmMasterFile(AOwner, "frmCustomer", "Customer") {
    TMasterDef def;
    def.FormName = "frmCustomer";
    def.Caption = "Customer";
    def.TableName = "CUSTOMER.DB";
    def.IdField = "CUST_ID";
    def.NoField = "CUST_NO";
    def.NoteFields = {"CUST_NAME"};
    def.CounterKey = "cust_id";
    def.SortKeyRscName = "ContactProbeSortKey";
    def.DefaultSortTitles = "Customer No";
    def.DefaultSortFields = "CUST_NO";
    def.EmptyNoMessage = "Customer No. can not be empty!";
    AttachService(std::make_unique<TMasterService>(def, FormEnv()));
    SetMemoField("NOTE");
    SetMemoContactFields("CUST_CONT1", "CUST_CONT2", "CUST_PHON1", "CUST_PHON2");
  }
  // The record shown while the form is made: the wait window is up then.
  void dbedtIDChange() override {
    // The base does its work first, then the wait window is looked at. The flag is only ever set,
    // so later record changes, when the wait window is gone, do not undo what was seen while the
    // form was made.
    TfrmMasterFile::dbedtIDChange();
    if (Splash() != nullptr && Splash()->Visible()) sawSplash = true;
  }
  bool sawSplash = false;
};

class MasterFormsTest : public SeededRootTest {
 protected:
  // The forms are registered before a test can call Main(), because the window is built from these
  // services and its menu commands open what is registered there.
  MasterFormsTest() { upRegisterMasterForms(services); }
  // The window is freed in the destructor body, while services, which it was given, still exists;
  // members are destroyed only after the body ends.
  ~MasterFormsTest() override { upFreeTestMainWindow(main_); }
  TfrmMain& Main() {
    // The data module has to run before the window is made on it. It is started only while main_
    // is null, so calls after the first reach the same window.
    if (main_ == nullptr) StartDataModule();
    return ufTestMainWindow(main_, DataModule(), services);
  }
  // The values of a field over every row of a company table.
  std::vector<std::string> Column(const std::string& TableName, const std::string& Field) {
    // Uses a table object of its own, apart from the form's, so a test sees the rows that were
    // posted and not what is still being edited in the form.
    TCTable table(nullptr);
    table.SetDatabaseName("Norvikdbase");
    table.SetTableName(TableName);
    table.Open();
    std::vector<std::string> values;
    for (table.First(); !table.Eof(); table.Next()) values.push_back(table.FieldByName(Field)->AsString());
    table.Close();
    // Sorted as text, so expectations do not depend on the order of the rows: EUR comes before USD
    // whichever was added first. An empty table gives an empty vector.
    std::sort(values.begin(), values.end());
    return values;
  }
  int AuditRows(const std::string& Type) {
    TCTable& log = *DataModule().tblAuditLog;
    // Refreshed first so that rows written since the log was last read are counted. The count
    // walks the data module's own table and leaves it at the end.
    log.Refresh();
    int count = 0;
    // The comparison adds 1 for a matching row and 0 for another.
    for (log.First(); !log.Eof(); log.Next()) count += log.FieldByName("type")->AsString() == Type;
    return count;
  }
  // The windowed controls of the page that take Tab, in tab order, are in
  // reading order: by row, then left to right.
  static void ExpectReadingOrder(TForm* Form, TControl* Page) {
    // The tab sequence covers the whole form, so each control's parents are climbed and it is kept
    // only when the page is among them. The climb starts at the parent, so the page itself is not
    // counted. Controls that are not showing are left out.
    std::vector<TControl*> shown;
    for (TControl* control : Form->TabSequence(true)) {
      for (TControl* up = control->Parent(); up != nullptr; up = up->Parent()) {
        if (up == Page) {
          if (control->Showing()) shown.push_back(control);
          break;
        }
      }
    }
    // With fewer than two controls the loop below would compare nothing and pass. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    ASSERT_GE(shown.size(), 2u);
    for (std::size_t i = 1; i < shown.size(); ++i) {
      // Both positions are taken relative to the page, since neighbours in tab order may sit in
      // different containers.
      const QPoint a = shown[i - 1]->Widget()->mapTo(Page->Widget(), QPoint(0, 0));
      const QPoint b = shown[i]->Widget()->mapTo(Page->Widget(), QPoint(0, 0));
      // Tops less than 10 pixels apart count as one row, because controls on a row need not line
      // up exactly. Tops of 40 and 46 are one row and are compared by left edge; 40 and 52 are two
      // rows, and the upper one must come first.
      const bool sameRow = std::abs(a.y() - b.y()) < 10;
      EXPECT_TRUE(sameRow ? a.x() < b.x() : a.y() < b.y())
          << shown[i - 1]->Name() << " before " << shown[i]->Name();
    }
  }
  // The card a menu command opens.
  template <class TCard>
  TCard* OpenCard(const char* Command, const char* Name) {
    return ufOpenFromMenu<TCard>(Main(), Command, Name);
  }
  // The customer command opens the probe card.
  TfrmContactProbe* OpenContactProbe() {
    // Registered before the command is run, so the command creates the probe instead of another
    // card.
    services.Forms.Register("frmCustomer",
                            {[](TComponent* Owner) -> TForm* { return new TfrmContactProbe(Owner); }, {}, {}});
    return OpenCard<TfrmContactProbe>("mnuCustomer", "frmCustomer");
  }
  // The main window at a screen's size, not maximized, so the forms opened
  // next fill that size.
  void SizeMain(int Width, int Height) {
    // The window leaves the maximized state first, as a maximized window would not keep the bounds
    // set next. The events are then processed so the layout has settled before anything is opened
    // or measured.
    Main().SetWindowState(wsNormal);
    Main().SetBounds(0, 0, Width, Height);
    ProcessEvents();
  }
  // Every control shown on the page lies inside it: nothing is cut off.
  static void ExpectInside(TControl* Page, const std::string& Where) {
    const QRect page = Page->Widget()->rect();
    for (QWidget* child : Page->Widget()->findChildren<QWidget*>()) {
      // isVisibleTo asks whether the child would show if the page did, so the check does not
      // depend on the windows above the page. Widgets without an object name are skipped.
      if (!child->isVisibleTo(Page->Widget()) || child->objectName().isEmpty()) continue;
      // Parts of composite controls are judged with their control.
      if (child->parentWidget() != Page->Widget()) continue;
      // The rectangle may touch the page's edge but not cross it. On a page 400 wide, a control at
      // x 300 with width 100 is inside, and one with width 101 is not.
      const QRect rect(child->mapTo(Page->Widget(), QPoint(0, 0)), child->size());
      EXPECT_TRUE(page.contains(rect)) << Where << ": " << child->objectName().toStdString() << " at "
                                       << rect.x() << "," << rect.y() << " " << rect.width() << "x"
                                       << rect.height() << " outside " << page.width() << "x" << page.height();
    }
  }
  // Named by the caller, who adds the size where the form was sized.
  static void Screenshot(TForm* Form, const std::string& Name) { upScreenshotForm(Form, Name, false); }

  TShellServices services;
  TfrmMain* main_ = nullptr;
};

TEST_F(MasterFormsTest, TheItemFormOpensFromItsCommandAndSavesAnItemWithItsPicture) {
  TfrmInventory* form = nullptr;
  // Goes through the menu item's click, so the registration, the command and the opening of the
  // child form are all covered; the form is then fetched by its name.
  Main().upButtonClick(Main().MenuItem("mnuInventory"));
  ProcessEvents();
  form = dynamic_cast<TfrmInventory*>(Main().ChildForm("frmInventory"));
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(Main().MenuItem("mnuInventory")->Enabled());
  EXPECT_TRUE(form->Service().AddMode()) << "no items yet: a new one";

  ExpectReadingOrder(form, form->tshCustGen);
  TypeInto(form->dbedtPART_NO, "w-100");
  form->cboPartType->SetItemIndex(1);
  // The item is chosen by program, so the change handler is called directly and its effect does
  // not depend on an event being fired. The stored type S below is what index 1 gives.
  form->cboPartTypeChange(form->cboPartType);
  TypeInto(form->dbedtUNIT_PRICE, "12.5");
  TypeInto(form->dbedtPART_SPEC, "Widget");
  // A picture loaded on the Image page.
  const fs::path png = dir.path() / "w.png";
  // A small picture made on the spot, so the test needs no image file from outside its temporary
  // folder.
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(png.string())));
  // Stands in for the file dialog, which would wait for a user. The path is captured by copy, so
  // the handler does not depend on the local variable.
  form->OnPickPicture = [png] { return png.string(); };
  form->pctCust->SetActivePage(form->tshImage);
  ClickControl(form->btnImageLoad);
  EXPECT_FALSE(form->imgItem->Empty());
  Screenshot(form, "item-image");
  form->pctCust->SetActivePage(form->tshCustGen);
  Screenshot(form, "item");
  ClickControl(form->btnSave);
  ProcessEvents();
  // The streamed text is evaluated only when the check fails, so front() is not called on the
  // empty list of a passing run.
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();

  EXPECT_EQ(Column("INVENTOR.DB", "PART_NO"), std::vector<std::string>{"W-100"});
  EXPECT_EQ(Column("INVENTOR.DB", "PART_TYPE"), std::vector<std::string>{"S"});
  EXPECT_EQ(Column("INVENTOR.DB", "UNIT_PRICE"), std::vector<std::string>{"12.5"});
  // The id is needed because the stored picture is named after it and not after its source: w.png
  // becomes the id plus .png in the company folder, and IMG_NAME holds that name. at(0) throws if
  // no item was saved.
  const std::string id = Column("INVENTOR.DB", "INVENT_ID").at(0);
  EXPECT_EQ(Column("INVENTOR.DB", "IMG_NAME"), std::vector<std::string>{id + ".png"});
  EXPECT_TRUE(fs::exists(Company() / (id + ".png")));
  EXPECT_EQ(AuditRows("Add"), 1);
  EXPECT_TRUE(form->Service().AddMode()) << "the next new item";

  // The same number again, in another case, is refused by the form's save.
  TypeInto(form->dbedtPART_NO, "W-100");
  answers.Clear();
  ClickControl(form->btnSave);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Duplicated no., Please enter an unique no.!"});
  EXPECT_EQ(Column("INVENTOR.DB", "PART_NO").size(), 1u);

  // A drill-down request for the item shows it.
  answers.Clear();
  // The answer is queued before the request, since the question comes up while the drill-down is
  // leaving the unsaved record.
  answers.Answer(mrNo);  // the unsaved new record is not kept
  // The request is the item number, a separator character and the form's name. The separator is a
  // character of its own because in one literal the f of frmInventory would be read as part of the
  // hexadecimal escape. Starting from a std::string makes each plus a concatenation. The form
  // empties the setting once it has taken the request.
  Settings().gDrillDownNo = std::string("W-100") + '\x02' + "frmInventory";
  form->upOpenDrillDown();
  EXPECT_TRUE(Settings().gDrillDownNo.empty());
  EXPECT_FALSE(form->Service().AddMode());
  EXPECT_EQ(form->dbedtPART_NO->Text(), "W-100");
  EXPECT_TRUE(form->dbedtPART_NO->ReadOnly()) << "the number of a saved item is not typed over";
}

TEST_F(MasterFormsTest, TheItemFormRefusesALongUnitAndKeepsTheItemTyped) {
  Main().upButtonClick(Main().MenuItem("mnuInventory"));
  ProcessEvents();
  auto* form = dynamic_cast<TfrmInventory*>(Main().ChildForm("frmInventory"));
  ASSERT_NE(form, nullptr);
  TypeInto(form->dbedtPART_NO, "nut");
  // Five characters against a limit of four bytes. The box must accept them all, so that the save
  // refuses the unit instead of storing a shortened one.
  TypeInto(form->cboUnit_Meas, "BOXES");
  EXPECT_EQ(form->cboUnit_Meas->Text(), "BOXES") << "typed whole, not cut";
  ClickControl(form->btnSave);
  ProcessEvents();
  ASSERT_FALSE(answers.Texts().empty());
  // The refusal may be shown more than once, so every text is compared and none is counted. The
  // ASSERT before it keeps the loop from passing on an empty list.
  for (const std::string& text : answers.Texts()) EXPECT_EQ(text, "Maximum size is 4 bytes.");
  EXPECT_TRUE(Column("INVENTOR.DB", "PART_NO").empty()) << "nothing saved";
  EXPECT_EQ(form->dbedtPART_NO->Text(), "NUT") << "the item typed is kept";

  answers.Clear();
  // The box is emptied first so that BOX is not typed onto the refused text.
  form->cboUnit_Meas->SetText("");
  TypeInto(form->cboUnit_Meas, "BOX");
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_EQ(Column("INVENTOR.DB", "UNIT_MEAS"), std::vector<std::string>{"BOX"});
}

TEST_F(MasterFormsTest, TheMemoSearchFindsTextWithoutCaseAndSaysWhenThereIsNoMore) {
  Main().upButtonClick(Main().MenuItem("mnuInventory"));
  ProcessEvents();
  auto* form = dynamic_cast<TfrmInventory*>(Main().ChildForm("frmInventory"));
  ASSERT_NE(form, nullptr);
  form->pctCust->SetActivePage(form->tshCustMemo);
  // The item card has no contact fields: the stamp and the memo take their place.
  EXPECT_FALSE(form->udbedtCustVendorMemoContact1->Visible());
  // Without the contact edits the memo moves up; a top below 60 pixels shows that no gap was left
  // for them.
  EXPECT_LT(form->dbmmoCustVendMemoMemo->Top(), 60);
  TypeInto(form->dbedtPART_NO, "memo-1");
  form->dbmmoCustVendMemoMemo->setPlainText(QStringLiteral("Call AB today\nab again"));
  // textCursor() returns a copy, so moving it does nothing until it is set back. The caret is put
  // at the start because the downward search runs from the caret.
  QTextCursor start = form->dbmmoCustVendMemoMemo->textCursor();
  start.setPosition(0);
  form->dbmmoCustVendMemoMemo->setTextCursor(start);
  ClickControl(form->bbnCustVendorNotesMemoSearch);
  ProcessEvents();
  ASSERT_NE(form->FindMemoText, nullptr);
  EXPECT_TRUE(form->FindMemoText->Visible());
  TypeInto(form->edtFindMemoText, "ab");
  Screenshot(form, "item-memo");
  // Positions count from 0 and the line break counts as one. In the text above, AB takes 5 and 6
  // and the break is at 13, so ab on the second line takes 14 and 15. The selection's end is one
  // past the last character, hence 7 and 16.
  const std::pair<int, int> found[] = {{5, 7}, {14, 16}};
  for (const auto& [from, to] : found) {
    ClickControl(form->btnFindMemoNext);
    const QTextCursor cursor = form->dbmmoCustVendMemoMemo->textCursor();
    EXPECT_EQ(cursor.selectionStart(), from);
    EXPECT_EQ(cursor.selectionEnd(), to);
  }
  EXPECT_TRUE(answers.Texts().empty());
  // A third search finds nothing after position 16 and must say so; it does not start over from
  // the top.
  ClickControl(form->btnFindMemoNext);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"No Match Found"});
  // Upwards from the last match: the first one.
  answers.Clear();
  // The failed search left the second match selected, so searching upwards from there arrives at
  // position 5.
  ClickControl(form->rbFindUp);
  ClickControl(form->btnFindMemoNext);
  EXPECT_EQ(form->dbmmoCustVendMemoMemo->textCursor().selectionStart(), 5);
  form->FindMemoText->Hide();
}

TEST_F(MasterFormsTest, TheContactAndPhoneEditsAboveTheMemoWriteTheirFields) {
  auto* form = OpenContactProbe();
  ASSERT_NE(form, nullptr);
  // The card may open on a saved customer or on a new one. New is clicked only when needed, so the
  // edits below always fill a new record.
  if (!form->Service().AddMode()) ClickControl(form->btnNew);
  // The probe adds no edit for the number, so the field is set directly; with an empty number the
  // save would be refused.
  form->Service().Table().FieldByName("CUST_NO")->SetAsString("C-77");
  form->pctCust->SetActivePage(form->tshCustMemo);
  ProcessEvents();
  EXPECT_TRUE(form->udbedtCustVendorMemoContact1->Showing());
  // The memo has to start below the bottom edge of the second contact edit, which is its top plus
  // its height.
  EXPECT_GT(form->dbmmoCustVendMemoMemo->Top(),
            form->udbedtCustVendorMemoContact2->Top() + form->udbedtCustVendorMemoContact2->Height());
  ExpectReadingOrder(form, form->tshCustMemo);
  TypeInto(form->udbedtCustVendorMemoContact1, "Ann Lee");
  TypeInto(form->udbedtCustVendorMemoPhone1, "555-0101");
  TypeInto(form->udbedtCustVendorMemoContact2, "Bo Chan");
  TypeInto(form->udbedtCustVendorMemoPhone2, "555-0102");
  Screenshot(form, "memo-contacts");
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  const std::pair<const char*, const char*> stored[] = {
      {"CUST_CONT1", "Ann Lee"}, {"CUST_PHON1", "555-0101"}, {"CUST_CONT2", "Bo Chan"}, {"CUST_PHON2", "555-0102"}};
  for (const auto& [field, value] : stored) {
    // The table may hold other customers, so the value is looked for anywhere in the column and
    // the column is not compared as a whole.
    const std::vector<std::string> values = Column("CUSTOMER.DB", field);
    EXPECT_NE(std::find(values.begin(), values.end(), value), values.end()) << field;
  }
}

TEST_F(MasterFormsTest, TheWarehouseFormOpensFromItsCommandAndSavesAWarehouse) {
  Main().upButtonClick(Main().MenuItem("mnuWarehouse"));
  ProcessEvents();
  auto* form = dynamic_cast<TfrmWarehouse*>(Main().ChildForm("frmWarehouse"));
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->Service().AddMode()) << "the delivered warehouse is shown";
  ClickControl(form->btnNew);
  ExpectReadingOrder(form, form->tshCustGen);
  // Matches the delivered warehouse MAIN in another case, so the save must refuse it and add no
  // row.
  TypeInto(form->uebedtNo, "main");
  ClickControl(form->btnSave);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Duplicated no., Please enter an unique no.!"});
  answers.Clear();
  // The refused number is still in the edit; selecting it makes WH2 replace it instead of being
  // added to it.
  form->uebedtNo->SelectAll();
  TypeInto(form->uebedtNo, "WH2");
  TypeInto(form->dbedtWH_DESC, "Second store");
  Screenshot(form, "warehouse");
  ClickControl(form->btnSave);
  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_EQ(Column("WHHD.DB", "WH_NO"), (std::vector<std::string>{"MAIN", "WH2"}));
  EXPECT_EQ(AuditRows("Add"), 1);

  // The navigator: entering it leaves the untouched new record; typing searches.
  FocusControlForTest(form->dbgrdNavigator);
  EXPECT_FALSE(form->Service().AddMode());
  // Letters typed in the grid go to the search box and move the table to the first fitting number,
  // here from w to WH2.
  TypeText("w");
  EXPECT_EQ(form->edtSearchNav->Text(), "w");
  EXPECT_EQ(form->Service().Table().FieldByName("WH_NO")->AsString(), "WH2");
  PressKey(VK_BACK);
  EXPECT_EQ(form->edtSearchNav->Text(), "");
  // Moves to WH2 first, so that the next Backspace, pressed with the search text already empty,
  // can be seen to jump back to MAIN.
  form->Service().Last();
  PressKey(VK_BACK);
  EXPECT_EQ(form->Service().Table().FieldByName("WH_NO")->AsString(), "MAIN") << "the first record";
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(MasterFormsTest, TheWarehouseComposerButtonsFollowTheCountry) {
  struct Case {
    TCountry Country;
    bool Name, Address;
    int Rows;
  };
  // Each row gives the country, whether the name button and the address button show, and the
  // address button's rButtonsTop. That last value is compared only where the address button shows,
  // so the 8 of countries 0 and 15 is not tested.
  const Case cases[] = {{0, true, false, 8}, {6, true, true, 6}, {14, true, true, 8}, {15, false, false, 8}};
  Main();  // loading the company sets its country: each case sets its own after
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Country));
    // Set before the card is opened, because each pass makes the card anew and its buttons are
    // tested as they stand after opening.
    Settings().gCountry = c.Country;
    Main().upButtonClick(Main().MenuItem("mnuWarehouse"));
    ProcessEvents();
    auto* form = dynamic_cast<TfrmWarehouse*>(Main().ChildForm("frmWarehouse"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->nbtnWH_CONT->Visible(), c.Name);
    EXPECT_EQ(form->abtnWH_ADD1->Visible(), c.Address);
    if (c.Address) {
      EXPECT_EQ(form->abtnWH_ADD1->rButtonsTop, c.Rows);
    }
    if (c.Country == 6) {
      Screenshot(form, "warehouse-japan");
      // The name composer opens over the address table for the contact.
      bool opened = false;
      // The hook acts for the user while a dialog is modal; the cancel result ends the dialog so
      // that the click returns. It refers to the local flag, so the earlier hook must be put back
      // before the flag goes out of scope.
      const TModalHook saved = SetModalHook([&](TForm* Dialog) {
        opened = dynamic_cast<TfrmName*>(Dialog) != nullptr;
        Dialog->SetModalResult(mrCancel);
      });
      ClickControl(form->nbtnWH_CONT);
      ProcessEvents();
      SetModalHook(saved);
      EXPECT_TRUE(opened);
      answers.Clear();  // the composer's own notes on a company without name lists
      // Drops any change begun in the card, so that closing it has nothing to save or ask about.
      form->Service().Cancel();
    }
    form->Close();
    ProcessEvents();
    // The card must be gone before the next pass, or the command could bring back one made for the
    // country before.
    ASSERT_EQ(Main().ChildForm("frmWarehouse"), nullptr);
  }
}

TEST_F(MasterFormsTest, TheCurrencyFormOpensFromItsCommandAndSavesACurrency) {
  Settings().gHomeCurrency = "USD";
  bool shown = false;
  // The currency form is modal, so the menu click further down does not return until the form
  // ends; all work on it therefore happens in this hook. Other modal forms are passed over.
  const TModalHook saved = SetModalHook([&](TForm* Form) {
    auto* form = dynamic_cast<TfrmCurrency*>(Form);
    if (form == nullptr) return;
    shown = true;
    // The dialog has no pages, so the form itself serves as the page.
    ExpectReadingOrder(form, form);
    ClickControl(form->btnNew);
    TCTable& cur = form->Currencies().Table();
    // The grid's cells: the first column is the id.
    form->grdCur->SetSelectedIndex(0);
    // Written through the grid's selected field and not by field name. The CUR_ID values read at
    // the end then prove that the first column is the id.
    form->grdCur->SelectedField()->SetAsString("EUR");
    cur.FieldByName("CUR_DESC")->SetAsString("Euro");
    cur.FieldByName("RATE_TO")->SetAsFloat(1);
    cur.FieldByName("RATE_FR")->SetAsFloat(0);
    // Rate 0 is refused and the form stays.
    ClickControl(form->btnOK);
    EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Both rates must be greater than 0!"});
    EXPECT_EQ(form->ModalResult(), mrNone);
    cur.FieldByName("RATE_FR")->SetAsFloat(1.1);
    // "=" between the foreign amount and the home amount, on every row.
    const std::vector<std::string> equals = GridColumn(form->grdCur, 3);
    // The expected column is as long as the one found, but at least two long. Two rows must read =
    // and =; with a single row the lengths differ and the check fails, so a grid that lost a row
    // cannot pass.
    EXPECT_EQ(equals, std::vector<std::string>(equals.size() < 2 ? 2 : equals.size(), "="));
    Screenshot(form, "currency");
    ClickControl(form->btnOK);
    EXPECT_EQ(form->ModalResult(), mrOk);
    // If the second OK was refused too, the form is cancelled here, so the test fails on the check
    // above instead of waiting on an open dialog.
    if (form->ModalResult() == mrNone) form->SetModalResult(mrCancel);
  });
  Main().upButtonClick(Main().MenuItem("mnuCurrency"));
  ProcessEvents();
  SetModalHook(saved);
  // The checks in the hook count only if it met the currency form; without this the test could
  // pass having tested little.
  EXPECT_TRUE(shown);
  EXPECT_EQ(Column("CUR.DB", "CUR_ID"), (std::vector<std::string>{"EUR", "USD"}));
}

// The cards fit the smallest screen the program supports and the common
// wider ones: the field columns give up width, nothing is cut off.
TEST_F(MasterFormsTest, TheCardsFitEveryPageAt1024x768AndWiderScreens) {
  const std::pair<int, int> sizes[] = {{1024, 768}, {1280, 800}, {1366, 768}};
  const std::pair<const char*, const char*> cards[] = {
      {"mnuInventory", "frmInventory"}, {"mnuWarehouse", "frmWarehouse"}, {"mnuSalesMan", "frmSalesMan"},
      {"mnuJob", "frmJob"}};
  Main();  // loading the company sets its country
  Settings().gCountry = 14;  // the composer buttons beside the name boxes show
  for (const auto& [width, height] : sizes) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    SizeMain(width, height);
    for (const auto& [command, name] : cards) {
      // Opened as the base card type, which is enough for the pages and the service and lets one
      // loop handle all four cards.
      auto* form = OpenCard<TfrmMasterFile>(command, name);
      ASSERT_NE(form, nullptr) << name;
      for (int i = 0; i < form->pctCust->PageCount(); ++i) {
        TTabSheet* page = form->pctCust->Pages(i);
        if (!page->TabVisible()) continue;
        form->pctCust->SetActivePage(page);
        // The page is changed by program, so the handler is called here to bring the page to the
        // state a user would see. A card without a handler is allowed for.
        if (form->pctCust->OnChange) form->pctCust->OnChange(form->pctCust);  // as a click on the tab
        ProcessEvents();
        ExpectInside(page, std::string(name) + " " + page->Name() + " " + size);
        if (page == form->tshCustGen || page == form->tshCustHist) {
          // substr(3) drops the frm prefix, so frmJob at the first size gives a name that starts
          // with Job- and ends with -1024x768.
          Screenshot(form, std::string(name).substr(3) + "-" + page->Caption() + "-" + size);
        }
      }
      // A card with no records opens on a new one. Cancelling it first lets the card close without
      // a question, which the last check of this test requires.
      form->Service().Cancel();
      form->Close();
      ProcessEvents();
    }
    // The currency dialog keeps its size: centred on the main window.
    const TModalHook saved = SetModalHook([&](TForm* Dialog) {
      ExpectInside(Dialog, "currency " + size);
      Screenshot(Dialog, "currency-" + size);
      Dialog->SetModalResult(mrCancel);
    });
    Main().upButtonClick(Main().MenuItem("mnuCurrency"));
    ProcessEvents();
    SetModalHook(saved);
  }
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
}

TEST_F(MasterFormsTest, AWaitWindowShowsWhileACardIsMadeAndGoesWhenItShows) {
  auto* form = OpenContactProbe();
  ASSERT_NE(form, nullptr);
  // The probe set this flag while it was being made; by now the form holds no wait window any
  // more, so it could not be seen from here.
  EXPECT_TRUE(form->sawSplash);
  EXPECT_EQ(form->Splash(), nullptr);
  // The form's pointer being null does not prove the window is gone, so the application's
  // top-level windows are searched for a visible one as well.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(window->objectName() == "frmSplash" && window->isVisible());
  }
}

TEST_F(MasterFormsTest, TheUnitAndCategoryListsCompleteReloadAndOfferANewEntry) {
  auto* form = OpenCard<TfrmInventory>("mnuInventory", "frmInventory");
  ASSERT_NE(form, nullptr);
  // Reads a stored list through a table of its own, so the comparison is with what was written and
  // not with what the combo box holds.
  auto rscList = [](const char* Name) {
    TCTable rsc(nullptr);
    rsc.SetDatabaseName("Norvikdbase");
    rsc.SetTableName("SYSRSC.DB");
    const std::string text = ufGetRsc(rsc, Name, "RscMemo");
    rsc.Close();
    return text;
  };
  TypeInto(form->dbedtPART_NO, "bolt");
  // Typing completes from the list; deleting the completion keeps what was typed.
  FocusControlForTest(form->cboUnit_Meas);
  // One small p is completed to PCS, in capitals. Backspace then removes only the completed part
  // and leaves P; completing again at once would make a unit such as P impossible to type.
  TypeText("p");
  ProcessEvents();
  EXPECT_EQ(form->cboUnit_Meas->Text(), "PCS");
  PressKey(VK_BACK);
  EXPECT_EQ(form->cboUnit_Meas->Text(), "P");
  // A new unit is offered for the list on leaving; Yes writes the list.
  form->cboUnit_Meas->SelectAll();
  TypeText("CTN");
  ProcessEvents();
  // Queued before the focus moves, since leaving the box is what raises the question.
  answers.Answer(mrYes);
  FocusControlForTest(form->dbedtUNIT_PRICE);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_NE(answers.Texts().front().find("CTN"), std::string::npos);
  // The new unit is added at the end of the comma-separated list, and the entries before it keep
  // their order.
  EXPECT_EQ(rscList("InvtUnit_Meas"), "EA, BOX, PCS, KG, CTN");
  // A category answered No stays out of the list; the item keeps it.
  answers.Clear();
  FocusControlForTest(form->cboCategory);
  TypeText("Tools");
  ProcessEvents();
  answers.Answer(mrNo);
  FocusControlForTest(form->dbedtUNIT_PRICE);
  EXPECT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(rscList("InvtCategory"), "General");
  // Another user's addition shows when the list drops down.
  {
    TCTable rsc(nullptr);
    rsc.SetDatabaseName("Norvikdbase");
    rsc.SetTableName("SYSRSC.DB");
    // Written past the open form, whose combo box still holds the list it read earlier.
    upSetRsc(rsc, "InvtCategory", "RscMemo", "General, Spare Parts");
    rsc.Close();
  }
  // Dropping the list down is what makes it read again; it is closed at once because only the
  // reloading is tested. Tools is missing from the result because it was answered with No.
  form->cboCategory->showPopup();
  form->cboCategory->hidePopup();
  EXPECT_EQ(form->cboCategory->Items().ToVector(), (std::vector<std::string>{"General", "Spare Parts"}));
  EXPECT_EQ(form->cboCategory->Text(), "Tools") << "the text typed stays";
  answers.Clear();
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(Column("INVENTOR.DB", "UNIT_MEAS"), std::vector<std::string>{"CTN"});
  EXPECT_EQ(Column("INVENTOR.DB", "CATAGORY"), std::vector<std::string>{"Tools"});
}

TEST_F(MasterFormsTest, TheSalesRepFormSavesThroughItsControlsAndChecksTheNumberOnEverySave) {
  // Fixes today at 15 December 2026, so that the month and year sums on the History page always
  // cover the same documents.
  FixedClock clock(2026, 12, 15);
  EXPECT_TRUE(Main().MenuItem("mnuSalesMan")->Enabled());
  auto* form = OpenCard<TfrmSalesMan>("mnuSalesMan", "frmSalesMan");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Service().AddMode());
  ExpectReadingOrder(form, form->tshCustGen);
  TypeInto(form->dbedtSALE_NO, "R1");
  TypeInto(form->dbedtSALE_NAME, "Ann Lee");
  // Three decimals are typed but two are kept: 2.345 is stored as 2.35.
  TypeInto(form->dbedtCOMM_RATE, "2.345");
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(Column("SALESMAN.DB", "SALE_NO"), std::vector<std::string>{"R1"});
  EXPECT_EQ(Column("SALESMAN.DB", "COMM_RATE"), std::vector<std::string>{"2.35"});
  // No region was typed, so East was filled in for the new rep.
  EXPECT_EQ(Column("SALESMAN.DB", "REGION"), std::vector<std::string>{"East"});
  EXPECT_EQ(AuditRows("Add"), 1);
  ASSERT_TRUE(form->Service().AddMode()) << "the next new rep";

  // Leaving the number tests it, and so does the save that Next starts
  // after its question (Prior has no record before a new one).
  form->Service().Cancel();
  ClickControl(form->btnNew);
  EXPECT_TRUE(form->dbedtSALE_NAME->Focused()) << "a new rep starts at the name";
  TypeInto(form->dbedtSALE_NO, "r1");
  answers.Clear();
  // The answers are used in order: OK to the refusal when the focus leaves the number, Yes to
  // saving, and OK to the refusal by the save itself. r1 clashes with R1, as case does not count.
  answers.Answer(mrOk).Answer(mrYes).Answer(mrOk);
  ClickControl(form->btnNext);
  ProcessEvents();
  const std::string duplicate = "Duplicated no., Please enter an unique no.!";
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{duplicate, "Do you want to save this record?", duplicate}));
  EXPECT_TRUE(form->dbedtSALE_NO->Focused()) << "back at the number";
  // An empty number, the name typed: refused by the save Next starts.
  form->Service().Cancel();
  ClickControl(form->btnNew);
  // The number is left untouched this time, so the refusal for an empty one comes from the save
  // alone, after its question.
  TypeInto(form->dbedtSALE_NAME, "Bo Chan");
  answers.Clear();
  answers.Answer(mrYes);
  ClickControl(form->btnNext);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Do you want to save this record?", "ID No. can not be empty!"}));
  EXPECT_EQ(Column("SALESMAN.DB", "SALE_NO").size(), 1u);
  form->Service().Cancel();

  // Switching to another form saves the rep shown without asking: checked too.
  form->Service().Last();
  FocusControlForTest(form->dbedtSALE_NO);
  form->dbedtSALE_NO->SelectAll();
  PressKey(VK_BACK);
  answers.Clear();
  // Called directly in place of a real switch between windows. The only text is the refusal, with
  // no question before it, and the table must still hold R1.
  form->FormDeactivate(nullptr);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"ID No. can not be empty!"});
  EXPECT_EQ(Column("SALESMAN.DB", "SALE_NO"), std::vector<std::string>{"R1"});
  form->Service().Cancel();

  // The History page: this month's and this year's documents of the rep.
  const std::string id = Column("SALESMAN.DB", "SALE_ID").at(0);
  // Appends one posted document for this rep. The table, its key, the rep field and the date field
  // are parameters because invoices and receipts name them differently. Both rates are 1, so the
  // subtotal counts at its own value.
  auto document = [&](const char* Table, const char* Key, const char* Rep, const char* DateField, const char* No,
                      TDateTime Date, double Subtotal) {
    TCTable table(nullptr);
    table.SetDatabaseName("Norvikdbase");
    table.SetTableName(Table);
    table.Open();
    table.Append();
    table.FieldByName(Key)->SetAsString(No);
    table.FieldByName(Rep)->SetAsString(id);
    table.FieldByName(DateField)->SetAsDateTime(Date);
    table.FieldByName("SUBTOTAL")->SetAsCurrency(Currency::FromDouble(Subtotal));
    table.FieldByName("RATE_FR")->SetAsFloat(1);
    table.FieldByName("RATE_TO")->SetAsFloat(1);
    table.Post();
    table.Close();
  };
  // Of the three invoices only the first falls in December 2026, so the month gives 120. The third
  // is from May of the same year, so the year gives 120 + 80 = 200. The second has the right month
  // but the wrong year, and its 999 would stand out in either sum.
  document("INVOHD.DB", "INVOHD_ID", "SALE_ID", "INVO_DATE", "900001", EncodeDate(2026, 12, 2), 120);
  document("INVOHD.DB", "INVOHD_ID", "SALE_ID", "INVO_DATE", "900002", EncodeDate(2025, 12, 2), 999);
  document("INVOHD.DB", "INVOHD_ID", "SALE_ID", "INVO_DATE", "900003", EncodeDate(2026, 5, 2), 80);
  // The receipt of 2025 counts nowhere, so month and year both give 60.
  document("RECEHD.DB", "RECEHD_ID", "PURC_ID", "RECE_DATE", "900001", EncodeDate(2025, 1, 2), 999);
  document("RECEHD.DB", "RECEHD_ID", "PURC_ID", "RECE_DATE", "900002", EncodeDate(2026, 12, 3), 60);
  form->pctCust->SetActivePage(form->tshCustHist);
  // The documents are in place before the page's handler runs, since the sums are expected to show
  // right after it.
  form->pctCust->OnChange(form->pctCust);
  ProcessEvents();
  // Formats the expected amounts with the card's own function, so the test depends on the sums and
  // not on how money is displayed.
  auto money = [](double Value) { return TfrmMasterFile::ufHistoryMoneyText(Currency::FromDouble(Value)); };
  EXPECT_EQ(form->edtMtdSales->Text(), money(120));
  EXPECT_EQ(form->edtYtdSales->Text(), money(200));
  EXPECT_EQ(form->edtMtdPurchase->Text(), money(60));
  EXPECT_EQ(form->edtYtdPurchase->Text(), money(60));
  EXPECT_EQ(form->edtYtdSalesReturn->Text(), money(0));
  // The History page only shows sums, so the buttons that change a record are off there. They have
  // to come on again on the memo page, which is checked below.
  EXPECT_FALSE(form->btnDelete->Enabled());
  EXPECT_FALSE(form->btnCancel->Enabled());
  EXPECT_FALSE(form->btnSave->Enabled());
  Screenshot(form, "salesrep-history");
  form->pctCust->SetActivePage(form->tshCustMemo);
  form->pctCust->OnChange(form->pctCust);
  ProcessEvents();
  EXPECT_TRUE(form->btnDelete->Enabled());
  EXPECT_TRUE(form->btnSave->Enabled());
  // The first contact edit shows the rep's own name, as typed into SALE_NAME.
  EXPECT_EQ(form->udbedtCustVendorMemoContact1->Text(), "Ann Lee");
  FocusControlForTest(form->dbmmoCustVendMemoMemo);
  TypeText("Call back");
  Screenshot(form, "salesrep-memo");
  answers.Clear();
  ClickControl(form->btnSave);
  EXPECT_EQ(Column("SALESMAN.DB", "NOTE"), std::vector<std::string>{"Call back"});
  // Delete on the memo page empties the note after its question; the rep stays.
  answers.Answer(mrYes);
  // On this page Delete clears the note in the record being edited and leaves the rep alone. The
  // save after it is what writes the empty note to the table.
  ClickControl(form->btnDelete);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Are you sure to delete all the Note ?"});
  ClickControl(form->btnSave);
  EXPECT_EQ(Column("SALESMAN.DB", "NOTE"), std::vector<std::string>{""});
  EXPECT_EQ(Column("SALESMAN.DB", "SALE_NO"), std::vector<std::string>{"R1"});
}

TEST_F(MasterFormsTest, TheJobFormSavesAQuotedNumberShowsItsProfitAndRefusesDuplicatesOnClose) {
  EXPECT_TRUE(Main().MenuItem("mnuJob")->Enabled());
  auto* form = OpenCard<TfrmJob>("mnuJob", "frmJob");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Service().AddMode());
  ExpectReadingOrder(form, form->tshCustGen);
  EXPECT_FALSE(form->udbedtCustVendorMemoContact1->Visible()) << "no contacts above the job's memo";
  // The apostrophe is deliberate: put unescaped into a quoted text, it would end that text early.
  // The number has to survive the save, the History sums and the test for duplicates.
  TypeInto(form->dbedtJOB_NO, "O'Neil 1");
  TypeInto(form->dbedtJOB_DESC, "Kitchen");
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(Column("JOB.DB", "JOB_NO"), std::vector<std::string>{"O'Neil 1"});

  // Its journal lines: revenue 500, cost 300, and a balance-sheet line that does not count.
  {
    TCTable lines(nullptr);
    lines.SetDatabaseName("Norvikdbase");
    lines.SetTableName("JOURDT.DB");
    lines.Open();
    // Each row holds the line's id, account, debit and credit. The lines are tied to the job by
    // its number, apostrophe included, and not by an id.
    const std::tuple<const char*, const char*, double, double> rows[] = {
        {"900001", "4100", 0, 500}, {"900002", "5100", 300, 0}, {"900003", "1200", 75, 0}};
    for (const auto& [id, account, debit, credit] : rows) {
      lines.Append();
      lines.FieldByName("JourHd_Id")->SetAsString("900001");
      lines.FieldByName("JourDt_Id")->SetAsString(id);
      lines.FieldByName("Job_No")->SetAsString("O'Neil 1");
      lines.FieldByName("Acct_No")->SetAsString(account);
      lines.FieldByName("Debit_Amt")->SetAsCurrency(Currency::FromDouble(debit));
      lines.FieldByName("Credit_Amt")->SetAsCurrency(Currency::FromDouble(credit));
      lines.Post();
    }
    lines.Close();
  }
  form->Service().Cancel();
  // The save left the form on a new job, so it returns to the saved one, whose sums the History
  // page is to show.
  form->Service().Last();
  form->pctCust->SetActivePage(form->tshCustHist);
  form->pctCust->OnChange(form->pctCust);
  auto money = [](double Value) { return TfrmMasterFile::ufHistoryMoneyText(Currency::FromDouble(Value)); };
  EXPECT_EQ(form->edtRevenue->Text(), money(500));
  EXPECT_EQ(form->edtCost->Text(), money(300));
  // 500 - 300 = 200. If the 75 on account 1200 were counted as a cost, this would be 125.
  EXPECT_EQ(form->edtNetProfit->Text(), money(200));
  Screenshot(form, "job-history");

  // Close saves after the question: a duplicate is refused and the form stays.
  form->pctCust->SetActivePage(form->tshCustGen);
  ClickControl(form->btnNew);
  TypeInto(form->dbedtJOB_NO, "o'neil 1");
  answers.Clear();
  answers.Answer(mrYes);
  ClickControl(form->btnClose);
  ProcessEvents();
  ASSERT_FALSE(answers.Texts().empty());
  // Only the last text is compared, because the question about saving comes before the refusal.
  EXPECT_EQ(answers.Texts().back(), "Duplicated no., Please enter an unique no.!");
  // An ASSERT, because the form is used again below and must still be the same open card.
  ASSERT_EQ(Main().ChildForm("frmJob"), form);
  // Closing the window saves without asking: refused the same way.
  answers.Clear();
  form->Close();
  ProcessEvents();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Duplicated no., Please enter an unique no.!"});
  ASSERT_EQ(Main().ChildForm("frmJob"), form);
  EXPECT_EQ(Column("JOB.DB", "JOB_NO"), std::vector<std::string>{"O'Neil 1"});
  // Cancelling drops the duplicate, so this time Close has nothing to save and the card can go.
  form->Service().Cancel();
  form->Close();
  ProcessEvents();
  EXPECT_EQ(Main().ChildForm("frmJob"), nullptr);
}

}  // namespace
}  // namespace norvik::test
