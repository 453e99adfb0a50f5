// Both form walkers over a sample form (menu, pages, grid titles, radio
// items, labels, buttons, report parts), with an in-memory dictionary and
// with a Dic.db engine table.

#include "common/forms/translator.h"

#include <memory>

#include "common/forms/dic_dictionary.h"
#include "common/forms/dictionary.h"
#include "engine_fixture.h"
#include "forms_fixture.h"
#include "platform/print/print_controls.h"
#include "platform/ui/application.h"
#include "platform/ui/containers.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/ui/string_grid.h"

namespace norvik::test {
namespace {

TDictionaryRow Row(const std::string& english, const std::string& french,
                   const std::string& taiwanese = "") {
  TDictionaryRow row{{"English", english}, {"French", french}};
  if (!taiwanese.empty()) row["Taiwanese"] = taiwanese;
  return row;
}

std::unique_ptr<TMemoryDictionary> SampleDictionary() {
  return std::make_unique<TMemoryDictionary>(std::vector<TDictionaryRow>{
      Row("Customers", "Clients"),
      Row("File", "Fichier"),
      Row("General", "Generalites"),
      Row("Notes", "Remarques"),
      Row("Name", "Nom"),
      Row("Amount", "Montant"),
      Row("Payment", "Paiement"),
      Row("Cash", "Especes"),
      Row("Check", "Cheque"),
      Row("Customer", "  Client  "),
      Row("Totals", "Totaux"),
      Row("Save", "Enregistrer"),
      Row("Print", "Imprimer"),
      Row("Print the list", "Imprimer la liste"),
      Row("Active", "Actif"),
      Row("Invoice", "Facture"),
      Row("Date :", "Le :"),
      Row("Page :", "Feuille :"),
      Row("Close", ""),
  });
}

// A form with one control of every class the walkers know.
struct SampleForm {
  TForm* form;
  TMenuItem* mnuFile;
  TPageControl* pgcMain;
  TDBGrid* grdLines;
  TRadioGroup* rgpPayment;
  TLabel* lblCustomer;
  TDBText* dbtxtCustomer;
  TPanel* pnlTotals;
  TPanel* pnlEmpty;
  TButton* btnSave;
  TButton* btnClose;
  TSpeedButton* spbPrint;
  TCheckBox* chkActive;
  TStringGrid* sgdNames;
  TQRLabel* qrlTitle;
  TQRSysData* qrsysDate;
  TQRSysData* qrsysPage;
  TQRDBText* qrdAmount;
  TQRShape* qrsBox;

  SampleForm() {
    form = new TForm(Application);
    form->SetCaption("Customers");
    form->SetFont({"", 8, {}, clWindowText});
    auto* menu = new TMainMenu(form);
    form->SetMenu(menu);
    mnuFile = new TMenuItem(form);
    mnuFile->SetCaption("File");
    menu->Items()->Add(mnuFile);
    pgcMain = MakeControl<TPageControl>(form, form, "pgcMain", 0, 0, 300, 200);
    for (const char* caption : {"General", "Notes"}) {
      auto* sheet = new TTabSheet(form);
      sheet->SetPageControl(pgcMain);
      sheet->SetCaption(caption);
    }
    grdLines = MakeControl<TDBGrid>(form, pgcMain->Pages(0), "grdLines", 0, 0, 200, 100);
    grdLines->Columns().Add()->SetTitleCaption("Name");
    grdLines->Columns().Add()->SetTitleCaption("Amount");
    rgpPayment = MakeControl<TRadioGroup>(form, form, "rgpPayment", 0, 210, 120, 60);
    rgpPayment->SetCaption("Payment");
    rgpPayment->Items().Assign({"Cash", "Check"});
    lblCustomer = MakeControl<TLabel>(form, form, "lblCustomer", 0, 280, 80, 16);
    lblCustomer->SetCaption("Customer");
    dbtxtCustomer = MakeControl<TDBText>(form, form, "dbtxtCustomer", 90, 280, 80, 16);
    dbtxtCustomer->SetCaption("Customer");
    pnlTotals = MakeControl<TPanel>(form, form, "pnlTotals", 0, 300, 100, 30);
    pnlTotals->SetCaption("Totals");
    pnlEmpty = MakeControl<TPanel>(form, form, "pnlEmpty", 0, 340, 100, 30);
    btnSave = MakeControl<TButton>(form, form, "btnSave", 120, 300, 75, 25);
    btnSave->SetCaption("Save");
    btnClose = MakeControl<TButton>(form, form, "btnClose", 200, 300, 75, 25);
    btnClose->SetCaption("Close");
    spbPrint = MakeControl<TSpeedButton>(form, form, "spbPrint", 280, 300, 25, 25);
    spbPrint->SetCaption("Print");
    spbPrint->SetHint("Print the list");
    chkActive = MakeControl<TCheckBox>(form, form, "chkActive", 120, 340, 80, 20);
    chkActive->SetCaption("Active");
    sgdNames = MakeControl<TStringGrid>(form, form, "sgdNames", 0, 380, 100, 60);

    qrlTitle = new TQRLabel(form);
    qrlTitle->SetCaption("Invoice");
    qrlTitle->SetFont({"", 8, {fsUnderline}, clBlack});
    qrsysDate = new TQRSysData(form);
    qrsysDate->SetData(qrsDate);
    qrsysDate->SetText("Date :");
    qrsysDate->SetFont({"", 8, {}, clBlack});
    qrsysPage = new TQRSysData(form);
    qrsysPage->SetData(qrsPageNumber);
    qrsysPage->SetText("Page :");
    qrdAmount = new TQRDBText(form);
    qrdAmount->SetFont({"", 9, {}, clBlack});
    qrsBox = new TQRShape(form);
    qrsBox->Pen().Color = clGray;
    qrsBox->Brush().Color = clNone;
  }
  ~SampleForm() { form->Free(); }
};

class TranslatorTest : public FormsTest {};

// What upTranslateForm makes of the sample form in French.
void ExpectFrenchSampleForm(const SampleForm& s) {
  EXPECT_EQ(s.form->Caption(), "Clients");
  EXPECT_EQ(s.mnuFile->Caption(), "Fichier");
  EXPECT_EQ(s.pgcMain->Pages(0)->Caption(), "Generalites");
  EXPECT_EQ(s.pgcMain->Pages(1)->Caption(), "Remarques");
  EXPECT_EQ(s.grdLines->Columns()[0]->Title().Caption, "Nom");
  EXPECT_EQ(s.grdLines->Columns()[1]->Title().Caption, "Montant");
  EXPECT_EQ(s.rgpPayment->Caption(), "Paiement");
  EXPECT_EQ(s.rgpPayment->Items().ToVector(), (std::vector<std::string>{"Especes", "Cheque"}));
  EXPECT_EQ(s.lblCustomer->Caption(), "Client");      // trimmed
  EXPECT_EQ(s.dbtxtCustomer->Caption(), "Customer");  // shows data: no rule
  EXPECT_EQ(s.pnlTotals->Caption(), "Totaux");
  EXPECT_EQ(s.btnSave->Caption(), "Enregistrer");
  EXPECT_EQ(s.btnClose->Caption(), "Close");  // empty cell: English stays
  EXPECT_EQ(s.spbPrint->Caption(), "Imprimer");
  EXPECT_EQ(s.spbPrint->Hint(), "Imprimer la liste");
  EXPECT_EQ(s.chkActive->Caption(), "Actif");
  EXPECT_EQ(s.qrlTitle->Caption(), "Facture");
  EXPECT_EQ(s.qrsysDate->Text(), "Le :");
  EXPECT_EQ(s.qrsysPage->Text(), "Feuille :");

  const std::string font = ufGetLanguageFont(French);
  for (TControl* control :
       std::initializer_list<TControl*>{s.form, s.pgcMain, s.grdLines, s.rgpPayment, s.lblCustomer,
                                        s.pnlTotals, s.btnSave, s.spbPrint, s.chkActive}) {
    EXPECT_EQ(control->Font().Name, font) << control->Name();
  }
  EXPECT_EQ(s.qrlTitle->Font().Name, font);
  EXPECT_EQ(s.qrdAmount->Font().Name, font);
  // Not a far-eastern language: sizes and underline stay.
  EXPECT_EQ(s.form->Font().Size, 8);
  EXPECT_TRUE(s.qrlTitle->Font().Style.Contains(fsUnderline));
}

TEST_F(TranslatorTest, FormIsTranslatedIntoTheProgramLanguageClassByClass) {
  TDictionaryScope dictionary(SampleDictionary());
  Settings().gLanguage = French;
  Settings().gPreviousLanguage = English;
  SampleForm s;
  upTranslateForm(s.form);
  ExpectFrenchSampleForm(s);
}

TEST_F(TranslatorTest, FormIsTranslatedFromADicDbTable) {
  EngineFolder folder;
  folder.CreateDicDb(SampleDictionary()->Rows());
  TDictionaryScope none(nullptr);
  SetDictionaryLoader(DicDbLoader(folder.NewTable("Dic.db")));
  Settings().gLanguage = French;
  Settings().gPreviousLanguage = English;
  {
    SampleForm s;
    upTranslateForm(s.form);
    ExpectFrenchSampleForm(s);
  }

  // The Taiwanese size rule, with a Big5 text from the table.
  SetCurrentCodePage(InstallationCodePageFromName("Big5"));
  EngineFolder big5;
  const std::string invoice = "\xB5\x6F\xB2\xBC";
  big5.CreateDicDb({{{"English", "Invoice"}, {"Taiwanese", invoice}}});
  TDictionaryScope taiwanese(nullptr);
  SetDictionaryLoader(DicDbLoader(big5.NewTable("Dic.db")));
  Settings().gLanguage = Taiwanese;
  SampleForm s;
  s.form->SetFont({"", 8, {}, clWindowText});
  upTranslateForm(s.form);
  EXPECT_EQ(s.form->Font().Size, 9);
  EXPECT_EQ(s.qrlTitle->Caption(), invoice);
  EXPECT_EQ(s.form->Caption(), "Customers");  // no row: the English text
}

TEST_F(TranslatorTest, TextsStayWhileNoDictionaryIsLoadedOrTheLanguageIsEnglish) {
  for (TLanguages language : {French, English}) {
    TDictionaryScope none(language == French ? nullptr : SampleDictionary());
    Settings().gLanguage = language;
    SampleForm s;
    upTranslateForm(s.form);
    EXPECT_EQ(s.form->Caption(), "Customers");
    EXPECT_EQ(s.mnuFile->Caption(), "File");
    EXPECT_EQ(s.lblCustomer->Caption(), "Customer");
    EXPECT_EQ(s.rgpPayment->Items().Strings(0), "Cash");
    EXPECT_EQ(s.qrlTitle->Caption(), "Invoice");
    EXPECT_EQ(ufTranslateText("Customers"), "Customers");
  }
}

TEST_F(TranslatorTest, TaiwaneseFontRulesOfBothWalkers) {
  SetCurrentCodePage(InstallationCodePageFromName("Big5"));
  TDictionaryScope dictionary(SampleDictionary());
  Settings().gLanguage = Taiwanese;
  const std::string big5Font = "\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9";
  EXPECT_EQ(ReportFontName(Taiwanese), big5Font);

  struct Case {
    int formSize;
    int afterProgramWalker;
    int afterTranslator;
  };
  for (const Case& c : {Case{8, 9, 10}, Case{9, 9, 10}, Case{10, 10, 10}, Case{12, 12, 12}}) {
    SampleForm viaDictionary;
    viaDictionary.form->SetFont({"", c.formSize, {}, clWindowText});
    upTranslateForm(viaDictionary.form);
    EXPECT_EQ(viaDictionary.form->Font().Size, c.afterProgramWalker) << c.formSize;

    TMemoryDictionary table = *SampleDictionary();
    TTranslator translator(nullptr);
    translator.SetrDataSet(&table);
    translator.SetrLanguage(Taiwanese);
    SampleForm viaTranslator;
    viaTranslator.form->SetFont({"", c.formSize, {}, clWindowText});
    translator.upTranslateForm(viaTranslator.form);
    EXPECT_EQ(viaTranslator.form->Font().Size, c.afterTranslator) << c.formSize;
  }

  SampleForm s;
  upTranslateForm(s.form);
  EXPECT_EQ(s.qrlTitle->Font().Name, big5Font);
  EXPECT_FALSE(s.qrlTitle->Font().Style.Contains(fsUnderline));
  EXPECT_EQ(s.lblCustomer->Font().Name, ufGetLanguageFont(Taiwanese));
}

TEST_F(TranslatorTest, TranslatorComponentRulesForReportsAndPanels) {
  TMemoryDictionary table = *SampleDictionary();
  TTranslator translator(nullptr);
  translator.SetrDataSet(&table);
  translator.SetrLanguage(French);
  Settings().gLanguage = Japanese;  // the report size rules follow the program language
  SampleForm s;
  translator.upTranslateForm(s.form);

  EXPECT_EQ(s.lblCustomer->Caption(), "  Client  ");  // not trimmed by this walker
  EXPECT_EQ(s.pnlEmpty->Caption(), "");
  EXPECT_EQ(s.pnlTotals->Caption(), "Totaux");
  EXPECT_EQ(s.sgdNames->Font().Name, ufGetLanguageFont(French));
  EXPECT_EQ(s.qrlTitle->Caption(), "Facture");
  EXPECT_EQ(s.qrlTitle->Font().Size, 10);
  EXPECT_TRUE(s.qrlTitle->Font().Style.Contains(fsUnderline));
  EXPECT_EQ(s.qrdAmount->Font().Size, 10);
  EXPECT_EQ(s.qrsysDate->Font().Size, 9);
  EXPECT_EQ(s.qrsysDate->Text(), "Le :");
  EXPECT_EQ(s.qrsysPage->Text(), "Feuille :");
  EXPECT_EQ(s.qrsBox->Pen().Color, clBlack);
  EXPECT_EQ(s.qrsBox->Brush().Color, clWhite);
  EXPECT_EQ(s.form->Font().Size, 8);  // only Taiwanese raises the form's font here
}

TEST_F(TranslatorTest, TranslatorWithoutDictionaryKeepsEveryText) {
  TTranslator translator(nullptr);
  translator.SetrLanguage(French);
  SampleForm s;
  translator.upTranslateForm(s.form);
  EXPECT_EQ(s.form->Caption(), "Customers");
  EXPECT_EQ(s.btnSave->Caption(), "Save");
  EXPECT_EQ(translator.ufTranslate(""), "");
}

TEST_F(TranslatorTest, DeveloperModeRecordsUnknownTextsUpToSixtyCharacters) {
  auto owned = std::make_unique<TMemoryDictionary>();
  TMemoryDictionary* table = owned.get();
  TDictionaryScope dictionary(std::move(owned));
  Settings().gLanguage = French;
  Settings().gDeveloperMode = true;
  const std::string sixty(60, 'x');
  const std::string sixtyOne(61, 'y');
  EXPECT_EQ(ufTranslateText(sixty), sixty);
  EXPECT_EQ(ufTranslateText(sixtyOne), sixtyOne);
  EXPECT_EQ(ufTranslateText("   "), "   ");  // blank texts are not recorded
  ASSERT_EQ(table->Rows().size(), 1u);
  EXPECT_EQ(ufGetLanguageText(English, table->Rows()[0]), sixty);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(
      answers.Texts()[0],
      "For developer only\rThe following message is greater than 60 characters.\r\n" + sixtyOne);

  // The translator records only while its own switch is on and its language is English.
  TTranslator translator(nullptr);
  translator.SetrDataSet(table);
  EXPECT_EQ(translator.ufTranslate("Unknown"), "Unknown");
  translator.SetrDevelopment(true);
  EXPECT_EQ(translator.ufTranslate("Unknown"), "Unknown");
  ASSERT_EQ(table->Rows().size(), 2u);
  EXPECT_EQ(ufGetLanguageText(English, table->Rows()[1]), "Unknown");

  // Out of developer mode nothing is recorded.
  Settings().gDeveloperMode = false;
  ufTranslateText("Another");
  EXPECT_EQ(table->Rows().size(), 2u);
}

TEST_F(TranslatorTest, TranslationBetweenLanguages) {
  TDictionaryScope dictionary(std::make_unique<TMemoryDictionary>(std::vector<TDictionaryRow>{
      {{"English", " Balance "}, {"French", "Solde"}, {"German", "Saldo"}},
  }));
  EXPECT_EQ(ufTranslateTextBetween(French, German, "Solde"), "Saldo");
  EXPECT_EQ(ufTranslateTextBetween(French, French, "Solde"), "Solde");
  EXPECT_EQ(ufTranslateTextBetween(French, English, "Solde"), " Balance ");
  // Italian has no column: the English text, trimmed.
  EXPECT_EQ(ufTranslateTextBetween(French, Italian, "Solde"), "Balance");
  EXPECT_EQ(ufTranslateTextBetween(English, German, " Balance "), "Saldo");
  EXPECT_EQ(ufTranslateTextBetween(German, French, "Unbekannt"), "Unbekannt");
}

TEST_F(TranslatorTest, LoaderRunsOnceAtTheFirstLookup) {
  TDictionaryScope empty(nullptr);
  int loads = 0;
  SetDictionaryLoader([&loads] {
    ++loads;
    return SampleDictionary();
  });
  Settings().gLanguage = English;
  EXPECT_EQ(ufTranslateText("Save"), "Save");
  EXPECT_EQ(loads, 0);
  Settings().gLanguage = French;
  EXPECT_EQ(ufTranslateText("Save"), "Enregistrer");
  EXPECT_EQ(ufTranslateText("Print"), "Imprimer");
  EXPECT_EQ(loads, 1);
}

}  // namespace
}  // namespace norvik::test
