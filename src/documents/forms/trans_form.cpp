/*
 * Runs the window of one document: it builds the controls, shows what the document holds and
 * carries each edit back into it. The data live in document_, while presenter_ keeps the state
 * (browse, edit, insert, pending) and decides which buttons are on. An edit goes to the document
 * first, then DocumentChanged tells the presenter, then upRefresh reads everything back, so the
 * screen shows stored values and not typed ones. While upRefresh fills the controls filling_ is
 * set, and the change handlers return at once. Every move to another document must pass
 * SettlePending first, which saves or cancels pending changes or keeps the user where he is.
 */
#include "documents/forms/trans_form.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidgetItem>
#include <algorithm>
#include <functional>

#include "common/forms/dictionary.h"
#include "common/forms/lookup_dialog.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "documents/forms/grid_columns.h"
#include "documents/forms/gov_invoice_print_form.h"
#include "documents/forms/line_dialogs.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_text.h"
#include "reporting/forms/print_launcher.h"
#include "shell/data_module.h"
#include "shell/main_window.h"

namespace norvik {

namespace {

// The button panel's width; the buttons are 24 pixels narrower, which leaves 12 on either side.
constexpr int kButtonsWidth = 104;
// Column widths are given in characters and turned into pixels with this factor: a width of 6
// becomes 54.
constexpr int kCharWidth = 9;

// The default columns of a document's line grid, for forms whose settings
// rows name none.
constexpr const char* kDefaultItemsFields = "part_no, part_desc, qty, unit_meas, unit_price, disc_pct, tax_code, ext_price";
// Matched to the fields above by position, so both lists must keep the same number of entries in
// the same order.
constexpr const char* kDefaultItemsTitles = "Item, Description, Qty, Unit, Price, %Disc, Tax, Amount";

// The drop-down editor of a grid column: an editable combo over the rows
// Rows gives when the cell is entered (so it shows what the tables and
// settings hold now), showing one column per width, the first column's
// value taken into the cell. Painting stays the grid's own.
class TGridListDelegate : public QStyledItemDelegate {
 public:
  using TRows = std::function<std::vector<std::vector<std::string>>()>;
  // Takes the delegate the grid has at this moment for painting, so it must be built before the
  // grid's general delegate is changed. The grid becomes the parent of this object.
  TGridListDelegate(QAbstractItemView* Grid, std::vector<int> Widths, int VisibleRows, TRows Rows)
      : QStyledItemDelegate(Grid),
        paint_(Grid->itemDelegate()),
        widths_(std::move(Widths)),
        visibleRows_(VisibleRows),
        rows_(std::move(Rows)) {}

  // Handing the painting on keeps a list column looking like its neighbours; only the editor
  // differs.
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    paint_->paint(Painter, Option, Index);
  }

  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* combo = new QComboBox(Parent);
    combo->setObjectName("cboGridList");
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(visibleRows_);
    const auto rows = rows_();
    // The model belongs to the combo, so it goes when the grid closes the editor.
    auto* model = new QStandardItemModel(static_cast<int>(rows.size()), static_cast<int>(widths_.size()), combo);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // A row with fewer values than there are widths leaves its last cells empty; surplus values
      // are dropped.
      for (std::size_t c = 0; c < widths_.size() && c < rows[r].size(); ++c) {
        model->setItem(static_cast<int>(r), static_cast<int>(c), new QStandardItem(ToQString(rows[r][c])));
      }
    }
    combo->setModel(model);
    combo->setModelColumn(0);
    if (widths_.size() > 1) {
      // Several columns: the drop-down is a table without titles.
      auto* view = new QTableView(combo);
      view->horizontalHeader()->hide();
      view->verticalHeader()->hide();
      view->setSelectionBehavior(QAbstractItemView::SelectRows);
      view->setShowGrid(false);
      combo->setView(view);
      int width = 0;
      for (std::size_t c = 0; c < widths_.size(); ++c) {
        view->setColumnWidth(static_cast<int>(c), widths_[c] * kCharWidth);
        width += widths_[c] * kCharWidth;
      }
      // The popup may be wider than the cell: widths of 6 and 20 give 54 + 180 + 4 = 238 pixels.
      view->setMinimumWidth(width + 4);
    }
    return combo;
  }

  void setEditorData(QWidget* Editor, const QModelIndex& Index) const override {
    auto* combo = static_cast<QComboBox*>(Editor);
    const QString text = Index.data(Qt::EditRole).toString();
    // A value the list does not have still appears, because the edit text is set in either case;
    // the index only marks the matching row in the drop-down.
    const int row = combo->findText(text);
    if (row >= 0) combo->setCurrentIndex(row);
    combo->setEditText(text);
    // What is typed replaces the value, as in the grid's other cells.
    if (combo->lineEdit() != nullptr) combo->lineEdit()->selectAll();
  }

  void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override {
    auto* combo = static_cast<QComboBox*>(Editor);
    const QString text = combo->currentText().trimmed();
    // Leaving a cell untouched writes nothing and so causes no line edit. The comparison uses the
    // trimmed text.
    if (text != Index.data(Qt::EditRole).toString()) Model->setData(Index, text, Qt::EditRole);
  }

 private:
  // Borrowed from the grid, not owned; it must stay alive as long as this delegate paints.
  QAbstractItemDelegate* paint_;
  std::vector<int> widths_;
  int visibleRows_;
  TRows rows_;
};

}  // namespace

// Ctrl + left button on a side button drags it (the mouse captured, the
// button brought to the front); releasing it over another side button
// drops it there. A press without Ctrl is the button's own.
class TfrmTrans::TSideButtonDrag : public QObject {
 public:
  // Being a child of the form, the filter is deleted with it, and form_ stays valid for as long as
  // the filter can be called.
  TSideButtonDrag(TfrmTrans& Form, std::vector<TButton*> Buttons)
      : QObject(&Form), form_(Form), buttons_(std::move(Buttons)) {
    for (TButton* button : buttons_) button->installEventFilter(this);
  }

 protected:
  // Returning true keeps an event from the button, so a drag never clicks it; returning false lets
  // the button handle the event as usual.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    auto* button = Find(Watched);
    if (button == nullptr) return false;
    if (Event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(Event);
      if (mouse->button() != Qt::LeftButton || !(mouse->modifiers() & Qt::ControlModifier)) return false;
      dragging_ = button;
      // The form grabs the mouse for the button here, so the release reaches this filter wherever
      // the pointer is by then.
      form_.btnDeleteMouseDown(button);
      return true;
    }
    if (dragging_ == nullptr) return false;
    // Moves are swallowed while dragging; the button stays in its place until the drop.
    if (Event->type() == QEvent::MouseMove) return true;
    // A double click ends the drag too, as Qt sends it in place of the second press.
    if (Event->type() == QEvent::MouseButtonRelease || Event->type() == QEvent::MouseButtonDblClick) {
      auto* mouse = static_cast<QMouseEvent*>(Event);
      TButton* source = dragging_;
      // Cleared before the drop is handled, so events that follow find no drag in progress.
      dragging_ = nullptr;
      source->releaseMouse();
      // The pointer is turned into coordinates of the panel, the ones in which the buttons'
      // geometry is given.
      const QPoint at = source->parentWidget()->mapFromGlobal(source->mapToGlobal(mouse->position().toPoint()));
      // By the buttons' places, so one the panel clips still takes a drop.
      for (TButton* target : buttons_) {
        if (target != source && target->geometry().contains(at)) {
          form_.btnDeleteDragDrop(target, source);
          break;
        }
      }
      return true;
    }
    return false;
  }

 private:
  TButton* Find(QObject* Object) const {
    for (TButton* button : buttons_) {
      if (button == Object) return button;
    }
    return nullptr;
  }
  TfrmTrans& form_;
  std::vector<TButton*> buttons_;
  // Null when no drag is going on; set by a press with Ctrl and cleared by the release.
  TButton* dragging_ = nullptr;
};

// The form's controls as the section arranger sees them.
class TfrmTrans::TFormSection : public TSectionControls {
 public:
  explicit TFormSection(TfrmTrans& Form) : form_(Form) {}
  // Returns a pointer to the single probe_, which the next call overwrites, so a caller may use
  // only one result at a time. A name that is unknown, or belongs to a control of another sort
  // such as a button or grid, gives nullptr.
  TSectionControl* Find(const std::string& Name) override {
    auto* control = dynamic_cast<TControl*>(form_.FindComponent(Name));
    if (control == nullptr) return nullptr;
    TSectionControlKind kind;
    // The kind tells the arranger how to treat the control; check boxes and panels carry their own
    // caption, edits and combos do not.
    if (dynamic_cast<TLabel*>(control) != nullptr) {
      kind = TSectionControlKind::Label;
    } else if (dynamic_cast<TCheckBox*>(control) != nullptr || dynamic_cast<TPanel*>(control) != nullptr) {
      kind = TSectionControlKind::Captioned;
    } else if (dynamic_cast<TEdit*>(control) != nullptr || dynamic_cast<TComboBox*>(control) != nullptr) {
      kind = TSectionControlKind::Edit;
    } else {
      return nullptr;
    }
    probe_ = TProbe(control, kind);
    return &probe_;
  }

 private:
  class TProbe : public TSectionControl {
   public:
    TProbe() = default;
    TProbe(TControl* Control, TSectionControlKind Kind) : control_(Control), kind_(Kind) {}
    TSectionControlKind Kind() const override { return kind_; }
    int Width() const override { return control_->Width(); }
    void SetLeft(int Left) override { control_->SetLeft(Left); }
    void SetVisible(bool Visible) override { control_->SetVisible(Visible); }
    void SetTabOrder(int Order) override { control_->SetTabOrder(Order); }
    void SetCaption(const std::string& Caption) override { control_->SetCaption(Caption); }

   private:
    TControl* control_ = nullptr;
    TSectionControlKind kind_ = TSectionControlKind::Edit;
  };
  TfrmTrans& form_;
  TProbe probe_;
};

// Document must not be null: its form name already sets up the presenter and the window's name.
// For the same reason document_ has to stand before presenter_ in the class, since members are
// initialized in that order. The window becomes an MDI child only if the main form is an MDI form;
// without a main form it is a normal window.
TfrmTrans::TfrmTrans(TComponent* AOwner, std::unique_ptr<TTransDocument> Document)
    : TForm(AOwner, Application != nullptr && Application->MainForm() != nullptr &&
                            Application->MainForm()->FormStyle() == fsMDIForm
                        ? fsMDIChild
                        : fsNormal),
      document_(std::move(Document)),
      presenter_(document_->FormName()),
      sections_(std::make_unique<TFormSection>(*this)) {
  SetName(document_->FormName());
  SetCaption(document_->Caption());
  SetClientWidth(980);
  SetClientHeight(560);
  // Lets the form see keys before the focused control does, which the OnKeyPress handler below
  // depends on.
  SetKeyPreview(true);

  // Header: the title, the customer, the number and the date.
  pnlHeader = MakeControl<TPanel>(this, this, "pnlHeader", 0, 0, 860, 84);
  pnlHeader->SetAlign(alTop);
  pnlHeader->SetCaption("");
  mmoTitle = MakeControl<TLabel>(this, pnlHeader, "mmoTitle", 10, 6, 400, 26);
  TFont title = mmoTitle->Font();
  title.Size = 14;
  title.Style = {fsBold};
  mmoTitle->SetFont(title);
  mmoTitle->SetCaption(document_->Caption());
  lblCust_Id = MakeControl<TLabel>(this, pnlHeader, "lblCust_Id", 10, 47, 70, 18);
  lblCust_Id->SetCaption("Customer");
  dbcboCust_Id = MakeControl<TComboBox>(this, pnlHeader, "dbcboCust_Id", 84, 44, 260, 24);
  dbcboCust_Id->OnChange = Handler(this, &TfrmTrans::dbcboCust_IdChange);
  btnClient = MakeControl<TButton>(this, pnlHeader, "btnClient", 345, 44, 26, 24);
  btnClient->SetCaption("...");
  btnClient->SetTabStop(false);
  // The button opens nothing itself; it only moves the focus into the customer list.
  btnClient->OnClick = [this](TComponent*) {
    if (dbcboCust_Id->CanFocus()) dbcboCust_Id->SetFocus();
  };
  lblTRAN_NO = MakeControl<TLabel>(this, pnlHeader, "lblTRAN_NO", 390, 47, 40, 18);
  lblTRAN_NO->SetCaption("No.");
  dbedtTRAN_NO = MakeControl<TEdit>(this, pnlHeader, "dbedtTRAN_NO", 432, 44, 110, 24);
  lblInvo_date = MakeControl<TLabel>(this, pnlHeader, "lblInvo_date", 560, 47, 40, 18);
  lblInvo_date->SetCaption("Date");
  dbedtInvo_date = MakeControl<TEdit>(this, pnlHeader, "dbedtInvo_date", 604, 44, 110, 24);
  // The number is shown only, while the date can be typed and is stored when the edit is left.
  BindHeaderEdit(dbedtTRAN_NO, document_->NumberField(), true);
  BindHeaderEdit(dbedtInvo_date, document_->DateField(), false);

  // The side buttons, top to bottom.
  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 0, 0, kButtonsWidth, 560);
  pnlButtons->SetAlign(alRight);
  pnlButtons->SetCaption("");
  // The side column: 34 pixels apart, as wide as the panel less its margins.
  upMakeButtonColumn<TfrmTrans, TButton>(this, pnlButtons, 12, 10, kButtonsWidth - 24, 34, {
      {&btnNew, "btnNew", "&New", &TfrmTrans::btnNewClick},
      {&btnSave, "btnSave", "&Save", &TfrmTrans::btnSaveClick},
      {&btnCancel, "btnCancel", "&Cancel", &TfrmTrans::btnCancelClick},
      {&btnDelete, "btnDelete", "D&elete", &TfrmTrans::btnDeleteClick},
      {&btnFind, "btnFind", "&Find", &TfrmTrans::btnFindClick},
      {&btnPrior, "btnPrior", "P&rior", &TfrmTrans::btnPriorClick},
      {&btnNext, "btnNext", "Nex&t", &TfrmTrans::btnNextClick},
      {&btnPrint, "btnPrint", "&Print", &TfrmTrans::btnPrintClick},
      {&btnHelp, "btnHelp", "&Help", &TfrmTrans::btnHelpClick},
      {&btnClose, "btnClose", "Cl&ose", &TfrmTrans::btnCloseClick},
  });
  // The list gives both the buttons that can be dragged and the places they can be dropped on; a
  // button left out would take no part.
  buttonDrag_ = new TSideButtonDrag(
      *this, {btnNew, btnSave, btnCancel, btnDelete, btnFind, btnPrior, btnNext, btnPrint, btnHelp, btnClose});

  // The pages: the document (grid and totals), receipts, history, memo.
  tnbTrans = MakeControl<TPageControl>(this, this, "tnbTrans", 0, 84, 860, 476);
  tnbTrans->SetAlign(alClient);
  const std::pair<TTabSheet**, std::pair<const char*, const char*>> pages[] = {
      {&tsInvoice, {"tsInvoice", ""}},
      {&tsPayment, {"tsPayment", "Cash Receipt/Adjustment"}},
      {&tsHistory, {"tsHistory", "History"}},
      {&tsMemo, {"tsMemo", "Memo"}},
  };
  for (const auto& [sheet, names] : pages) {
    *sheet = new TTabSheet(this);
    (*sheet)->SetName(names.first);
    (*sheet)->SetCaption(names.second);
    (*sheet)->SetPageControl(tnbTrans);
  }
  tsInvoice->SetCaption(document_->Caption());
  tnbTrans->OnChanging = Handler(this, &TfrmTrans::tnbTransChanging);
  tnbTrans->OnChange = Handler(this, &TfrmTrans::tnbTransChange);

  pnlFooter = MakeControl<TPanel>(this, tsInvoice, "pnlFooter", 0, 350, 850, 100);
  pnlFooter->SetAlign(alBottom);
  pnlFooter->SetCaption("");
  // Makes a label and its edit 78 pixels to the right, and binds the edit to Field. The label gets
  // no member of its own, so upLayoutFooter has to find it by name.
  auto footerEdit = [this](const char* Name, const char* Caption, int Left, int Top, int Width,
                           const std::string& Field, bool ReadOnly) {
    // The caption is named for the edit's field: "lblTAXABLE" for "dbedtTAXABLE".
    auto* label = MakeControl<TLabel>(this, pnlFooter, "lbl" + std::string(Name).substr(5), Left, Top + 3, 76, 18);
    label->SetCaption(Caption);
    auto* edit = MakeControl<TEdit>(this, pnlFooter, Name, Left + 78, Top, Width, 24);
    BindHeaderEdit(edit, Field, ReadOnly);
    return edit;
  };
  // The edits made with true at the end only display a value of the document; discount and tax
  // rate can be typed.
  dbedtSUBTOTAL = footerEdit("dbedtSUBTOTAL", "Subtotal", 8, 6, 100, "SUBTOTAL", true);
  dbedtDISC_AMT = footerEdit("dbedtDISC_AMT", "Discount", 8, 38, 100, "DISC_AMT", false);
  dbedtTAX_RATE = footerEdit("dbedtTAX_RATE", "Tax %", 200, 6, 60, "TAX_RATE", false);
  dbedtTAX_TOTAL = footerEdit("dbedtTAX_TOTAL", "Tax", 200, 38, 100, "TAX_TOTAL", true);
  dbedtCHAR_DESC = MakeControl<TEdit>(this, pnlFooter, "dbedtCHAR_DESC", 400, 6, 120, 24);
  BindHeaderEdit(dbedtCHAR_DESC, "CHAR_DESC", false);
  dbedtCHAR_AMT = MakeControl<TEdit>(this, pnlFooter, "dbedtCHAR_AMT", 524, 6, 90, 24);
  BindHeaderEdit(dbedtCHAR_AMT, "CHAR_AMT", false);
  chkTax_Incl = MakeControl<TCheckBox>(this, pnlFooter, "chkTax_Incl", 400, 40, 200, 20);
  chkTax_Incl->SetCaption("Tax Included");
  chkTax_Incl->OnClick = Handler(this, &TfrmTrans::chkTax_InclClick);
  // Retention tax: its rate and amount, where the charge stands otherwise.
  lblTAX_RATE_RET = MakeControl<TLabel>(this, pnlFooter, "lblTAX_RATE_RET", 400, 9, 76, 18);
  lblTAX_RATE_RET->SetCaption("Retention %");
  dbedtTAX_RATE_RET = MakeControl<TEdit>(this, pnlFooter, "dbedtTAX_RATE_RET", 478, 6, 50, 24);
  BindHeaderEdit(dbedtTAX_RATE_RET, "TAX_RATE_RET", false);
  dbedtTAX_TOTAL_RET = MakeControl<TEdit>(this, pnlFooter, "dbedtTAX_TOTAL_RET", 532, 6, 82, 24);
  BindHeaderEdit(dbedtTAX_TOTAL_RET, "TAX_TOTAL_RET", true);
  dbedtTOTAL = footerEdit("dbedtTOTAL", "Total", 626, 6, 110, "TOTAL", true);
  dbedtBALANCE = footerEdit("dbedtBALANCE", "Balance", 626, 38, 110, "BALANCE", true);
  dbedtTAXABLE = footerEdit("dbedtTAXABLE", "Taxable", 200, 70, 100, "TAXABLE", true);

  ItemsGrid = MakeControl<TStringGrid>(this, tsInvoice, "ItemsGrid", 0, 0, 850, 380);
  ItemsGrid->SetAlign(alClient);
  ItemsGrid->SetFixedCols(0);
  ItemsGrid->SetFixedRows(1);
  ItemsGrid->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goTabs,
                         goAlwaysShowEditor});
  // Typed cells, and items picked by a double click, reach the document through this one handler.
  ItemsGrid->OnSetEditText = Handler(this, &TfrmTrans::ItemsGridSetEditText);
  ItemsGrid->OnEnter = Handler(this, &TfrmTrans::ItemsGridEnter);
  ItemsGrid->OnExit = Handler(this, &TfrmTrans::ItemsGridExit);
  ItemsGrid->OnDblClick = Handler(this, &TfrmTrans::ItemsGridDblClick);

  HistoryGrid = MakeControl<TStringGrid>(this, tsHistory, "HistoryGrid", 0, 0, 850, 440);
  HistoryGrid->SetAlign(alClient);
  HistoryGrid->SetFixedCols(0);
  HistoryGrid->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
  // Titles stay whole also when the font changes after the form is built.
  upKeepColumnsWide(ItemsGrid, true);
  upKeepColumnsWide(HistoryGrid, true);
  mmoNote = MakeControl<TMemo>(this, tsMemo, "mmoNote", 0, 0, 850, 440);
  mmoNote->SetAlign(alClient);
  // The memo is not among the header edits, so it stores its own text on leaving. Unchanged text
  // returns early; otherwise merely visiting the page would mark the document as modified.
  mmoNote->OnExit = [this](TComponent*) {
    if (document_->HeaderText("NOTE") == mmoNote->Text()) return;
    document_->SetHeaderText("NOTE", mmoNote->Text());
    DocumentChanged();
  };

  lkpItems = new TDBLookupDialog(this);
  lkpItems->SetName("lkpItems");
  lkpItems->rCaption = "Inventory Lookup";
  lkpItems->strFields = "part_no, part_desc, part_spec, unit_meas, vend_part";
  lkpItems->strFieldDisplays = "Items, Description, Short Description, Unit, Vendor Item";
  lkpItems->strIndexes = "byPART_NO, byPart_spec, Vend_Part";
  lkpItems->strIndexDisplays = "Items, Short Description, Vendor Item";

  // The life cycle handlers are attached last, when all the controls they use have been made.
  OnCreate = Handler(this, &TfrmTrans::FormCreate);
  OnShow = Handler(this, &TfrmTrans::FormShow);
  OnActivate = Handler(this, &TfrmTrans::FormActivate);
  OnDeactivate = Handler(this, &TfrmTrans::FormDeactivate);
  OnClose = Handler(this, &TfrmTrans::FormClose);
  // Enter and the arrows move between the header fields; the grid and the
  // memo keep them.
  OnKeyPress = [this](TComponent*, char& Key) {
    // Returning without touching Key leaves Enter to the grid or memo, where it has its own use.
    TControl* active = ActiveControl();
    if (active == ItemsGrid || active == HistoryGrid || active == mmoNote) return;
    upEnterAsTab(this, Key);
  };
}

TfrmTrans::~TfrmTrans() = default;

std::string TfrmTrans::T(const std::string& English) const { return ufTranslateText(English); }

// Adds the edit to headerEdits_, which upRefresh uses to show values and HeaderEditExit to store
// them. A read-only edit is shown as well, but is left out of the tab order and gets no exit
// handler.
void TfrmTrans::BindHeaderEdit(TEdit* Edit, const std::string& Field, bool ReadOnly) {
  headerEdits_.emplace_back(Edit, Field);
  Edit->SetReadOnly(ReadOnly);
  if (ReadOnly) {
    Edit->SetTabStop(false);
    return;
  }
  Edit->OnExit = Handler(this, &TfrmTrans::HeaderEditExit);
}

// Blanks count as empty. The answer decides whether pending changes are worth saving or are simply
// cancelled.
bool TfrmTrans::NameEmpty() const { return ufTrimStr(document_->HeaderText(document_->NameField())).empty(); }

// Run before each save. When the presenter finds the party missing, the user gets the message and
// is taken back to the document page with the focus in the customer list, and false stops the
// save.
bool TfrmTrans::ufPartyGiven() {
  const std::string nameField = document_->NameField();
  const std::optional<std::string> missing = TTransPresenter::ufPartyMissing(
      nameField, document_->HeaderText(nameField), document_->HeaderText(TTransPresenter::ufPartyIdField(nameField)));
  if (!missing) return true;
  ufInform(T(*missing));
  if (tnbTrans->ActivePage() != tsInvoice) {
    tnbTrans->SetActivePage(tsInvoice);
    // The presenter is told directly, so that its page is right without relying on the tab
    // control's own events.
    presenter_.PageShown(TTransPage::Document);
  }
  if (dbcboCust_Id->Enabled() && dbcboCust_Id->CanFocus()) dbcboCust_Id->SetFocus();
  return false;
}

// ---- Life cycle ----------------------------------------------------------------------------------

void TfrmTrans::FormCreate(TComponent*) {
  upTranslateForm(this);
  // A derived form that has already called upSetupGrids with its own lists keeps them; the
  // defaults only fill the gap.
  if (itemsSetup_.Columns.empty()) upSetupGrids(kDefaultItemsFields, kDefaultItemsTitles, "", "");
  dbcboCust_Id->Items().Assign(document_->PartyNames());
  document_->SetTaxableItems(ufListItems(ufSettingsMemo("TaxableItems")));
  // The item lookup browses the company's items.
  tblItemsLookup_ = new TCTable(this);
  tblItemsLookup_->SetDatabaseName("Norvikdbase");
  tblItemsLookup_->SetTableName("INVENTOR.DB");
  lkpItems->SetrDataSet(tblItemsLookup_);
  // A user who may add starts a new document; others see the last one.
  const bool add = ufHasModifyRight(TTransPresenter::ufRightsMenuName(Name()), TRightAdd::AlsoAdd);
  bool atEnd = false, atOtherEnd = false;
  // Move is not tried for a user who may add. For others a failing Move, as with no stored
  // document, still starts a new one, so the window always has something to show.
  if (add || !document_->Move(TTransMove::Last, atEnd, atOtherEnd)) {
    const std::string refusal = document_->New();
    if (!refusal.empty()) ufInform(refusal);
    presenter_.HeaderStateChanged(TTransState::Insert);
    presenter_.NewDone();
  } else {
    presenter_.NavigationDone(true, atEnd, atOtherEnd);
  }
  tnbTrans->SetActivePage(tsInvoice);
  // Must come before upRefresh, since the layout can bind the taxable edit to another field.
  upLayoutFooter();
  upRefresh();
}

void TfrmTrans::upLayoutFooter() {
  const TProgramSettings& s = ProgramSettings();
  // Splits tax mode 0 in two. In countries 15 and 19 the rate of the header still applies, so
  // discount, rate and taxable amount stay visible; elsewhere only line taxes count and all three
  // are hidden. Mode 3 hides the discount but keeps the rate, and the tax-included switch shows in
  // neither mode 0 nor mode 3.
  const bool headerRateOnLines = s.gTaxMode == 0 && (s.gCountry == 15 || s.gCountry == 19);
  const bool lineTaxesOnly = s.gTaxMode == 0 && !headerRateOnLines;
  // Tax mode 0 sums the line taxes: no header discount, rate or switch.
  dbedtDISC_AMT->SetVisible(!lineTaxesOnly && s.gTaxMode != 3);
  dbedtTAX_RATE->SetVisible(!lineTaxesOnly);
  chkTax_Incl->SetVisible(s.gTaxMode != 3 && s.gTaxMode != 0);
  // These labels have no members, so they are looked up by name and follow the visibility of their
  // edits.
  for (const char* label : {"lblDISC_AMT", "lblTAX_RATE"}) {
    if (auto* control = dynamic_cast<TControl*>(FindComponent(label))) {
      control->SetVisible(std::string(label) == "lblDISC_AMT" ? dbedtDISC_AMT->Visible() : dbedtTAX_RATE->Visible());
    }
  }
  // Retention tax shows its rate and amount; otherwise the charge stands in
  // the retention label's place, its description and amount side by side.
  const bool retention = document_->RetentionTax();
  for (TControl* control : std::initializer_list<TControl*>{lblTAX_RATE_RET, dbedtTAX_RATE_RET, dbedtTAX_TOTAL_RET}) {
    control->SetVisible(retention);
  }
  dbedtCHAR_DESC->SetVisible(!retention);
  dbedtCHAR_AMT->SetVisible(!retention);
  if (!retention) {
    // With the sizes set in the constructor the description starts at 400 and the amount at 400 +
    // 120 + 4 = 524.
    dbedtCHAR_DESC->SetLeft(lblTAX_RATE_RET->Left());
    dbedtCHAR_AMT->SetLeft(dbedtCHAR_DESC->Left() + dbedtCHAR_DESC->Width() + 4);
  }
  // The taxable amount: hidden where only line taxes count; in mode 0 of
  // countries 15 and 19 it shows the taxed lines' amount in the column of the
  // retention label (no retention there), below the charge.
  auto* lblTAXABLE = dynamic_cast<TControl*>(FindComponent("lblTAXABLE"));
  dbedtTAXABLE->SetVisible(!lineTaxesOnly);
  if (lblTAXABLE != nullptr) lblTAXABLE->SetVisible(!lineTaxesOnly);
  if (headerRateOnLines) {
    // Taken by reference so that the binding itself changes; from then on upRefresh shows TAX_ABLE
    // in this edit.
    for (auto& [edit, field] : headerEdits_) {
      if (edit == dbedtTAXABLE) field = "TAX_ABLE";
    }
    dbedtTAXABLE->SetBounds(lblTAX_RATE_RET->Left() + 78, 38, dbedtTAXABLE->Width(), dbedtTAXABLE->Height());
    if (lblTAXABLE != nullptr) lblTAXABLE->SetBounds(lblTAX_RATE_RET->Left(), 41, lblTAXABLE->Width(), lblTAXABLE->Height());
  }
  if (!dbedtTAX_RATE->Visible()) {
    // The tax total takes the rate's place.
    dbedtTAX_TOTAL->SetTop(dbedtTAX_RATE->Top());
    // The 3 pixels are the offset footerEdit gives its labels, so label and edit stay in line.
    if (auto* label = dynamic_cast<TControl*>(FindComponent("lblTAX_TOTAL"))) label->SetTop(dbedtTAX_RATE->Top() + 3);
  }
}

void TfrmTrans::FormShow(TComponent*) {
  if (auto* main = dynamic_cast<TfrmMain*>(Application->MainForm())) {
    if (main->MDIArea() != nullptr && FormStyle() == fsMDIChild) {
      const QSize area = main->MDIArea()->size();
      // Fills the main window's area less 5 pixels each way. An area of 200 or less in either
      // direction is taken as not yet laid out, and the size stays as built.
      if (area.width() > 200 && area.height() > 200) SetBounds(0, 0, area.width() - 5, area.height() - 5);
    }
  }
}

void TfrmTrans::upFitColumnTitles() {
  upWidenColumnsToText(ItemsGrid, 0, 0);
  upWidenColumnsToText(HistoryGrid, 0, 0);
}

// A number asked for by another window is picked up whenever this one becomes active, so an open
// form serves as well as a new one.
void TfrmTrans::FormActivate(TComponent*) { upDrillDown(); }

void TfrmTrans::FormDeactivate(TComponent*) {
  // Closing also deactivates the window. FormClose settles the changes itself, and a second save
  // from here would cut in.
  if (closing_) return;
  if (presenter_.AutoSaveAction(NameEmpty()) == TPendingAction::Save) upSaveDocument();
}

// Pending changes are saved if a customer name is given and dropped if not. Any refusal, by a
// question or by the save, sets closing_ back and answers caNone, so the window stays open with
// the changes still in it. The main window hears of the close only once it is certain.
void TfrmTrans::FormClose(TComponent*, TCloseAction& Action) {
  closing_ = true;
  if (presenter_.Pending()) {
    if (!NameEmpty()) {
      if (!ufPartyGiven() || !ufSaveAccepted()) {
        closing_ = false;
        Action = caNone;
        return;
      }
      const std::string failure = document_->Save();
      if (!failure.empty()) {
        ufInform(failure);
        closing_ = false;
        Action = caNone;
        return;
      }
    } else {
      document_->Cancel();
    }
  }
  if (auto* main = dynamic_cast<TfrmMain*>(Application->MainForm())) main->upChildFormClose(Name());
  Action = caFree;
}

// ---- Buttons -------------------------------------------------------------------------------------

void TfrmTrans::upSaveDocument() { btnSaveClick(nullptr); }
// The null Sender tells btnCancelClick that the call comes from code, and no other document is
// then brought up.
void TfrmTrans::upCancelDocument() { btnCancelClick(nullptr); }

void TfrmTrans::btnNewClick(TComponent*) {
  const bool add = ufHasModifyRight(TTransPresenter::ufRightsMenuName(Name()), TRightAdd::AlsoAdd);
  if (const auto refusal = presenter_.NewRefusal(add)) {
    ufInform(T(*refusal));
    return;
  }
  // New replaces the document held, so pending changes have to be settled before it.
  if (!SettlePending()) return;
  const std::string failure = document_->New();
  if (!failure.empty()) {
    ufInform(failure);
    return;
  }
  tnbTrans->SetActivePage(tsInvoice);
  presenter_.PageShown(TTransPage::Document);
  // The presenter learns of the new document only after New has succeeded; a failure above leaves
  // its state as it was.
  presenter_.HeaderStateChanged(TTransState::Insert);
  presenter_.NewDone();
  upRefresh();
  ItemsGrid->SetCol(0);
  if (dbcboCust_Id->CanFocus()) dbcboCust_Id->SetFocus();
}

// True means the current document may be left. False means the user declined or the save failed,
// and the caller must stop without moving.
bool TfrmTrans::SettlePending() {
  switch (presenter_.LeaveAction(NameEmpty())) {
    case TPendingAction::Save: {
      if (!ufPartyGiven() || !ufSaveAccepted()) return false;
      // Saves directly and not by btnSaveClick, so the screen is not refreshed here; the callers
      // go on to show another document and refresh then.
      const std::string failure = document_->Save();
      if (!failure.empty()) {
        ufInform(failure);
        return false;
      }
      presenter_.HeaderStateChanged(TTransState::Browse);
      presenter_.Saved();
      return true;
    }
    case TPendingAction::Cancel:
      document_->Cancel();
      presenter_.HeaderStateChanged(TTransState::Browse);
      presenter_.Cancelled(true, !document_->IsNew());
      return true;
    case TPendingAction::None:
      return true;
  }
  return true;
}

void TfrmTrans::btnSaveClick(TComponent*) {
  // A value still in an edit goes into the document first.
  if (auto* edit = dynamic_cast<TEdit*>(ActiveControl())) HeaderEditExit(edit);
  // The party is checked first, so the question in ufSaveAccepted only comes up for a document
  // that has one.
  if (!ufPartyGiven() || !ufSaveAccepted()) return;
  const std::string failure = document_->Save();
  if (!failure.empty()) {
    ufInform(failure);
    return;
  }
  // Reached only after a good save. When it fails the presenter stays pending, which btnPrintClick
  // uses to tell the outcome.
  presenter_.HeaderStateChanged(TTransState::Browse);
  presenter_.Saved();
  upRefresh();
  ItemsGrid->SetCol(0);
}

void TfrmTrans::btnCancelClick(TComponent* Sender) {
  // Read before Cancel, which may change the answer.
  const bool wasNew = document_->IsNew();
  const std::string failure = document_->Cancel();
  if (!failure.empty()) ufInform(failure);
  presenter_.HeaderStateChanged(TTransState::Browse);
  presenter_.Cancelled(Sender == nullptr, !wasNew);
  if (Sender != nullptr && wasNew) {
    // Nothing to show: the last document, or a new one.
    tnbTrans->SetActivePage(tsInvoice);
    presenter_.PageShown(TTransPage::Document);
    ShowStored();
  }
  upRefresh();
}

// Chooses what to show when the current document is gone: a new one for users who may add, the
// last stored one for others, and a new one also when there is no last.
void TfrmTrans::ShowStored() {
  bool atEnd = false, atOtherEnd = false;
  const bool add = ufHasModifyRight(TTransPresenter::ufRightsMenuName(Name()), TRightAdd::AlsoAdd);
  if (!add && document_->Move(TTransMove::Last, atEnd, atOtherEnd)) {
    presenter_.NavigationDone(true, atEnd, atOtherEnd);
    return;
  }
  if (document_->New().empty()) {
    presenter_.HeaderStateChanged(TTransState::Insert);
    presenter_.NewDone();
  }
}

void TfrmTrans::btnDeleteClick(TComponent*) {
  // Delete has two meanings: with the lines active on the document page it removes the current
  // line, otherwise the whole document.
  const bool lines = presenter_.Active() == TTransSource::Lines && tnbTrans->ActivePage() == tsInvoice;
  const int line = ItemsGrid->Row() - 1;
  if (lines && (line < 0 || line >= static_cast<int>(document_->LineCount()) || document_->ReadOnly())) return;
  if (!ufConfirm(T(presenter_.DeleteQuestion("")))) return;
  if (lines) {
    document_->DeleteLine(static_cast<std::size_t>(line));
    DocumentChanged();
    upRefresh();
    if (ItemsGrid->CanFocus()) ItemsGrid->SetFocus();
    return;
  }
  // A document never saved has nothing to delete from the tables, so it is only cancelled.
  if (document_->IsNew()) {
    document_->Cancel();
  } else {
    const std::string failure = document_->Delete();
    if (!failure.empty()) {
      ufInform(failure);
      return;
    }
  }
  presenter_.HeaderStateChanged(TTransState::Browse);
  presenter_.Saved();
  ShowStored();
  upRefresh();
}

void TfrmTrans::btnFindClick(TComponent*) {
  std::string number = ufTrimStr(dbedtTRAN_NO->Text());
  // The prompt starts with the current number. It comes before SettlePending, so dismissing it
  // leaves the pending changes untouched.
  if (!InputQuery(T("Find"), T("Number"), number)) return;
  if (!SettlePending()) return;
  presenter_.FindDone();
  if (!document_->LocateNumber(ufTrimStr(number))) ufInform(T("Cannot drill down to seleted number."));
  // Runs for a failed search too, so the controls match whatever the document holds after it.
  upRefresh();
}

void TfrmTrans::btnPriorClick(TComponent*) {
  if (!SettlePending()) return;
  bool atEnd = false, atOtherEnd = false;
  // When the presenter asks for it, the first step goes to the last document instead of the one
  // before.
  const bool last = presenter_.TakeGoLast();
  document_->Move(last ? TTransMove::Last : TTransMove::Prior, atEnd, atOtherEnd);
  // The flags Move filled in tell the presenter where the list ends; upRefresh then sets the
  // buttons from its answer.
  presenter_.NavigationDone(last, atEnd, atOtherEnd);
  upRefresh();
}

void TfrmTrans::btnNextClick(TComponent*) {
  if (!SettlePending()) return;
  bool atEnd = false, atOtherEnd = false;
  const bool last = presenter_.TakeGoLast();
  document_->Move(last ? TTransMove::Last : TTransMove::Next, atEnd, atOtherEnd);
  presenter_.NavigationDone(true, atEnd, atOtherEnd);
  upRefresh();
}

void TfrmTrans::btnPrintClick(TComponent*) {
  // Gives no result back, so the presenter's pending state is asked instead.
  upSaveDocument();
  // A document the save refused is not printed.
  if (presenter_.Pending()) return;
  upPrintDocument();
}

void TfrmTrans::upPrintDocument() {
  const TPrintCode code = TTransPresenter::ufPrintCode(Name());
  // A code of 0 means this form has no printout.
  if (code.Code == 0) return;
  // The government invoice printout gets the first chance; if it takes the code, the general
  // launcher below is not called.
  if (ufOpenGovInvoicePrint(std::string(1, code.Code), document_->Key())) return;
  // The document print launcher takes the code and the header's key.
  norvik::upPrintDocument(code.Code, document_->Key());
}

void TfrmTrans::btnCloseClick(TComponent*) { Close(); }

void TfrmTrans::btnHelpClick(TComponent*) { upShowHelp("Help/norvik.hlp", HelpContext()); }

// ---- Pages, grid and header ------------------------------------------------------------------------

void TfrmTrans::tnbTransChanging(TComponent*, bool& AllowChange) {
  std::string message;
  // The presenter may refuse without a text; the page then stays and nothing is said.
  if (presenter_.PageChangeRefused(NameEmpty(), document_->LineWithoutWarehouse(), message)) {
    AllowChange = false;
    if (!message.empty()) ufInform(T(message));
  }
}

void TfrmTrans::tnbTransChange(TComponent*) {
  const TTabSheet* page = tnbTrans->ActivePage();
  // Any sheet other than these three counts as the document page.
  presenter_.PageShown(page == tsPayment   ? TTransPage::Payment
                       : page == tsHistory ? TTransPage::History
                       : page == tsMemo    ? TTransPage::Memo
                                           : TTransPage::Document);
  ShowButtons();
}

void TfrmTrans::ItemsGridEnter(TComponent*) {
  // btnDeleteClick asks the presenter which part is active, so it must know when the focus enters
  // and leaves the grid.
  presenter_.GridEnter();
  ShowButtons();
}

void TfrmTrans::ItemsGridExit(TComponent*) {
  presenter_.GridExit();
  ShowButtons();
}

void TfrmTrans::dbcboCust_IdChange(TComponent*) {
  // upRefresh sets this combo as well; without the guard showing a document would count as
  // choosing a customer.
  if (filling_) return;
  const std::string name = dbcboCust_Id->Text();
  // The stored name again is no choice, and so does not mark the document as modified.
  if (name == document_->HeaderText(document_->NameField())) return;
  // Only a name of the list chooses a customer.
  if (dbcboCust_Id->Items().IndexOf(name) < 0) return;
  const std::string refusal = document_->SetHeaderText(document_->NameField(), name);
  if (!refusal.empty()) ufInform(refusal);
  DocumentChanged();
  // A customer can bring other header values with it, so all controls are read again.
  upRefresh();
}

void TfrmTrans::chkTax_InclClick(TComponent*) {
  if (filling_) return;
  const std::string was = document_->HeaderText("TAX_INCL");
  const std::string message = document_->SetHeaderText("TAX_INCL", chkTax_Incl->Checked() ? "True" : "False");
  // The value before and after decides whether something changed; the message alone does not say
  // that.
  if (document_->HeaderText("TAX_INCL") != was) DocumentChanged();
  // A refused switch goes back to what the document holds.
  upRefresh();
  if (!message.empty()) ufInform(message);
}

void TfrmTrans::btnDeleteMouseDown(TButton* Sender) {
  // Raised so that the dragged button lies above its neighbours, and given the mouse until
  // TSideButtonDrag releases it.
  Sender->raise();
  Sender->grabMouse();
}

void TfrmTrans::btnDeleteDragDrop(TButton* Sender, TButton* Source) {
  // The two buttons trade places. They stand in one column, so only the top positions have to
  // change.
  const int top = Sender->Top();
  Sender->SetTop(Source->Top());
  Source->SetTop(top);
}

// Also called by btnSaveClick for the edit that still has the focus. A Sender that is not bound,
// or is read-only, matches no entry and changes nothing.
void TfrmTrans::HeaderEditExit(TComponent* Sender) {
  if (filling_) return;
  if (document_->ReadOnly()) {
    // Puts the stored value back over whatever was typed into a document that may not change.
    upRefresh();
    return;
  }
  for (const auto& [edit, field] : headerEdits_) {
    if (edit != Sender || edit->ReadOnly()) continue;
    // Leaving a field unchanged must not turn a document that is only being looked at into an
    // edited one.
    if (edit->Text() == document_->HeaderText(field)) return;
    const std::string refusal = document_->SetHeaderText(field, edit->Text());
    if (!refusal.empty()) {
      ufInform(refusal);
      // A refused value is replaced by the stored one and the focus goes back, so the user can
      // type again.
      edit->SetText(document_->HeaderText(field));
      if (edit->CanFocus()) edit->SetFocus();
      return;
    }
    DocumentChanged();
    // One header field can change others, such as a rate the totals, so everything is shown again.
    upRefresh();
    return;
  }
}

// Stores one typed cell. Row r belongs to line r - 1, and the empty row at the bottom gives a line
// equal to LineCount, which SetLineText is handed as a new one. Title row, unknown columns and
// cells written by upRefresh are turned away first.
void TfrmTrans::ItemsGridSetEditText(TComponent*, int ACol, int ARow, const std::string& Value) {
  if (filling_ || ARow < 1 || ACol < 0 || ACol >= static_cast<int>(itemsSetup_.Columns.size())) return;
  if (document_->ReadOnly()) {
    upRefresh();
    return;
  }
  const std::size_t line = static_cast<std::size_t>(ARow - 1);
  const std::string field = itemsSetup_.Columns[ACol].Field;
  // Asked before SetLineText, which can raise the count and would make a new line look like an old
  // one.
  const bool inserting = line >= document_->LineCount();
  TLineEditResult result = document_->SetLineText(line, field, Value);
  if (result.NotFound) {
    // The item lookup opens on the typed text; a picked item is taken.
    const std::string picked = ufLookupItem(Value);
    // When the lookup is left without a pick the line is not set a second time; a picked item
    // takes the same way as a typed one.
    result = picked.empty() ? TLineEditResult{true, false, false, {}} : document_->SetLineText(line, field, picked);
  }
  // The count is checked again, because even an edit that was not refused need not have left a
  // line at this place.
  if (!result.Refused && line < document_->LineCount()) {
    if (field == kUnitPickField) upUpdatePickList(Value);
    presenter_.LinePosted(!NameEmpty());
    DocumentChanged();
    if (result.AskCost) {
      auto* dialog = new TfrmCost(this);
      dialog->upSetItem(document_->LineText(line, "PART_NO"), document_->LineText(line, "PART_DESC"));
      // Only OK with a cost given is applied; after anything else the line keeps the cost it has.
      if (dialog->ShowModal() == mrOk && dialog->Cost()) document_->ApplyEnteredCost(line, *dialog->Cost());
      dialog->Free();
    }
  }
  // Comes before the message, so the grid already shows the stored value while the user reads why.
  upRefresh();
  if (!result.Message.empty()) ufInform(result.Message);
  if (!result.Refused && SameText(field, "PART_NO") && presenter_.BarCodeMove(inserting, Value)) {
    // A scanned item: on to the first column of the next new line, once the
    // grid has closed the editor of the cell just typed (moving from inside
    // its commit closed that editor under the grid, which then closed it again).
    const int next = static_cast<int>(document_->LineCount()) + 1;
    QTimer::singleShot(0, ItemsGrid->Widget(), [this, next] {
      ItemsGrid->SetRow(next);
      ItemsGrid->SetCol(0);
    });
  }
}

std::string TfrmTrans::ufLookupItem(const std::string& Text) {
  lkpItems->rFieldName = "part_no";
  lkpItems->rFieldValue = Text;
  // The table is opened at the first lookup and then stays open.
  if (!tblItemsLookup_->Active()) tblItemsLookup_->Open();
  if (!lkpItems->ufExecute()) return {};
  // The lookup works on this same table, so the picked item is the record the table now stands on.
  return ufTrimStr(tblItemsLookup_->FieldByName("PART_NO")->AsString());
}

void TfrmTrans::ItemsGridDblClick(TComponent*) {
  const int col = ItemsGrid->Col();
  const int row = ItemsGrid->Row();
  if (col < 0 || col >= static_cast<int>(itemsSetup_.Columns.size()) || row < 1) return;
  const std::string& field = itemsSetup_.Columns[col].Field;
  const std::size_t line = static_cast<std::size_t>(row - 1);
  // The item column works on the empty bottom row too, where a pick starts a new line. The
  // quantity column needs an existing line, as stock is shown for its item.
  if (field == "PART_NO") {
    const std::string picked = ufLookupItem(document_->LineText(line, "PART_NO"));
    // Passes the pick on as if it had been typed, so all checks and follow-up steps apply.
    if (!picked.empty()) ItemsGridSetEditText(ItemsGrid, col, row, picked);
  } else if (field == "QTY" && line < document_->LineCount()) {
    upShowItemOnHand(line);
  }
}

void TfrmTrans::upShowItemOnHand(std::size_t Line) {
  const auto rows = document_->OnHand(Line);
  // These rows only decide between the notice and the dialog; the dialog then loads its own by the
  // item's key.
  if (rows.empty()) {
    ufInform(T("There is no on-hand quantity for this item."));
    return;
  }
  TTableLineSource source;
  auto* dialog = new TfrmQty(this, source);
  dialog->upSetItem(document_->LineText(Line, "INVENT_ID"));
  dialog->upShowOnHand();
  dialog->Free();
}

void TfrmTrans::upDrillDown() {
  const std::optional<std::string> number = presenter_.TakeDrillDown(ProgramSettings().gDrillDownNo);
  if (!number) return;
  // If the user stays with the pending changes, nothing is searched and the current document
  // remains.
  if (!SettlePending()) return;
  if (!document_->LocateNumber(*number)) {
    ufInform(T("Cannot drill down to seleted number."));
    return;
  }
  tnbTrans->SetActivePage(tsInvoice);
  presenter_.PageShown(TTransPage::Document);
  // A located document is a stored one, so the presenter is set to browsing with nothing pending.
  presenter_.HeaderStateChanged(TTransState::Browse);
  presenter_.Saved();
  upRefresh();
}

// Every accepted edit has to come through here, or Save and the question on leaving would not know
// of it.
void TfrmTrans::DocumentChanged() {
  presenter_.DocumentModified = true;
  // Only browsing turns into editing. A new document stays in the insert state however often it is
  // changed.
  if (presenter_.State() == TTransState::Browse) presenter_.HeaderStateChanged(TTransState::Edit);
  presenter_.LinesChanged = true;
  ShowButtons();
}

// The presenter alone decides; the form copies its answer. Whoever changes the presenter's state
// must call this afterwards, directly or by upRefresh.
void TfrmTrans::ShowButtons() {
  const TTransButtons& b = presenter_.Buttons();
  btnNew->SetEnabled(b.New);
  btnSave->SetEnabled(b.Save);
  btnCancel->SetEnabled(b.Cancel);
  btnDelete->SetEnabled(b.Delete);
  btnFind->SetEnabled(b.Find);
  btnPrior->SetEnabled(b.Prior);
  btnNext->SetEnabled(b.Next);
  btnPrint->SetEnabled(b.Print);
  dbcboCust_Id->SetEnabled(b.Party);
  btnClient->SetEnabled(b.Party);
}

// ---- Showing the document ------------------------------------------------------------------------

void TfrmTrans::upRefresh() {
  // Set for the whole fill, as setting texts, the check box and cells can call the same handlers
  // as the user's own input.
  filling_ = true;
  const std::string name = document_->HeaderText(document_->NameField());
  // The text is set only when it differs, which leaves the combo alone during most refreshes.
  if (dbcboCust_Id->Text() != name) dbcboCust_Id->SetText(name);
  for (const auto& [edit, field] : headerEdits_) edit->SetText(document_->HeaderText(field));
  chkTax_Incl->SetChecked(SameText(document_->HeaderText("TAX_INCL"), "True"));
  mmoNote->SetText(document_->HeaderText("NOTE"));
  FillGrid();
  filling_ = false;
  ShowButtons();
}

void TfrmTrans::FillGrid() {
  const int lines = static_cast<int>(document_->LineCount());
  // One empty row below the lines takes a new line.
  ItemsGrid->SetRowCount(lines + 2);
  // Runs one past the last line on purpose, so the bottom row is blanked: 3 lines give 5 rows,
  // with the titles in row 0 and the empty row as row 4.
  for (int r = 0; r <= lines; ++r) {
    for (std::size_t c = 0; c < itemsSetup_.Columns.size(); ++c) {
      const TGridColumn& column = itemsSetup_.Columns[c];
      ItemsGrid->SetCells(static_cast<int>(c), r + 1,
                          r < lines ? document_->LineText(static_cast<std::size_t>(r), column.Field) : std::string());
      // The grid may have no item object for a cell, and then there is nothing to set.
      if (QTableWidgetItem* cell = ItemsGrid->item(r + 1, static_cast<int>(c))) {
        // The ordered quantity is typed only on lines taken over from
        // another document.
        const bool readOnly = column.ReadOnly() ||
                              (column.Field == "QTY_ORDER" &&
                               (r >= lines || ufTrimStr(document_->LineText(static_cast<std::size_t>(r), "IMPORTED")).empty()));
        if (readOnly) cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        // These columns are set to the right, with the item number as the exception.
        if (column.Attr.find("NoFormat") != std::string::npos && column.Field != "PART_NO") {
          cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
      }
    }
  }
}

// ---- Grids and sections from lists ------------------------------------------------------------------

void TfrmTrans::upSetupGrids(const std::string& ItemsFields, const std::string& ItemsTitles,
                             const std::string& HistoryFields, const std::string& HistoryTitles) {
  const TProgramSettings& s = ProgramSettings();
  TSectionTranslator translate = [](std::string_view English) { return ufTranslateText(English); };
  // The settings decide which optional columns survive: a warehouse column needs several
  // warehouses as well as a document whose lines take one.
  itemsSetup_ = ufItemsGridSetup(ItemsFields, ItemsTitles,
                                 {s.gMultipleWarehouse && document_->LinesTakeWarehouse(), s.gMultiplePriceLevel, Name()},
                                 translate);
  ItemsGrid->SetColCount(static_cast<int>(itemsSetup_.Columns.size()));
  for (std::size_t c = 0; c < itemsSetup_.Columns.size(); ++c) {
    ItemsGrid->SetCells(static_cast<int>(c), 0, itemsSetup_.Columns[c].Title);
    ItemsGrid->SetColWidths(static_cast<int>(c), itemsSetup_.Columns[c].Width * kCharWidth);
  }
  // Has to follow the column setup, since the lists are attached by column index.
  SetupGridLists();
  historyColumns_ = ufHistoryGridSetup(HistoryFields, HistoryTitles);
  // Even with no history fields the grid keeps one column.
  HistoryGrid->SetColCount(std::max<int>(1, static_cast<int>(historyColumns_.size())));
  for (std::size_t c = 0; c < historyColumns_.size(); ++c) {
    HistoryGrid->SetCells(static_cast<int>(c), 0, historyColumns_[c].Title);
    HistoryGrid->SetColWidths(static_cast<int>(c), historyColumns_[c].Width * kCharWidth);
  }
  upFitColumnTitles();
  // Setting the column count can leave cells without text, so the lines are written again for the
  // new columns.
  if (document_) FillGrid();
}

void TfrmTrans::SetupGridLists() {
  // The columns let go of their lists before these are deleted, so the grid is not left with a
  // deleted delegate when the setup runs again.
  for (int c = 0; c < ItemsGrid->ColCount(); ++c) ItemsGrid->setItemDelegateForColumn(c, nullptr);
  for (QObject* list : gridLists_) delete list;
  gridLists_.clear();
  const std::vector<TGridLookup> lookups = ufItemsGridLookups(ProgramSettings().gCountry);
  for (std::size_t c = 0; c < itemsSetup_.Columns.size(); ++c) {
    const TGridColumn& column = itemsSetup_.Columns[c];
    // A read-only column never opens an editor, so it needs no list.
    if (column.ReadOnly()) continue;
    TGridListDelegate* list = nullptr;
    if (const TGridLookup* lookup = ufFindGridLookup(lookups, column.Field)) {
      std::vector<int> widths;
      for (const TGridListColumn& shown : lookup->Shown) widths.push_back(shown.Width);
      // The lookup is copied into the function, because the list it comes from ends with this
      // method while the delegate lives on. Its rows are asked for each time a cell is entered.
      list = new TGridListDelegate(ItemsGrid, widths, lookup->Rows,
                                   [this, lookup = *lookup] { return document_->GridListRows(lookup); });
    } else if (column.Field == kUnitPickField) {
      // The units are read again each time the cell is entered.
      list = new TGridListDelegate(ItemsGrid, {6}, 8, [] {
        std::vector<std::vector<std::string>> rows;
        for (const std::string& unit : CommaListItems(ufSettingsMemo(kUnitPickRow))) {
          if (!ufTrimStr(unit).empty()) rows.push_back({ufTrimStr(unit)});
        }
        return rows;
      });
    }
    // A column with neither a lookup nor the units keeps the grid's ordinary editor.
    if (list == nullptr) continue;
    ItemsGrid->setItemDelegateForColumn(static_cast<int>(c), list);
    gridLists_.push_back(list);
  }
}

// Called once a unit has been accepted on a line, so that a newly typed one is offered next time.
// When ufExtendPickList has nothing to add, the settings are not written.
void TfrmTrans::upUpdatePickList(const std::string& Unit) {
  std::vector<std::string> units;
  for (const std::string& unit : CommaListItems(ufSettingsMemo(kUnitPickRow))) {
    if (!ufTrimStr(unit).empty()) units.push_back(ufTrimStr(unit));
  }
  const auto extended = ufExtendPickList(units, Unit);
  if (!extended) return;
  auto* main = dynamic_cast<TfrmMain*>(Application->MainForm());
  try {
    // A missing table is thrown into the handler below, so it ends the same way as a failed write.
    // The line already holds its unit, so the failure matters little and is shown only in
    // developer mode.
    if (main == nullptr || main->DataModule().tblSysRsc == nullptr) throw std::runtime_error("no settings table");
    upSetRsc(*main->DataModule().tblSysRsc, kUnitPickRow, "RSCMEMO", ufJoinPickList(*extended));
  } catch (const std::exception&) {
    if (ProgramSettings().gDeveloperMode) ShowMessage("ItemsGrid.UpdatePickList error...");
  }
}

std::string TfrmTrans::upAddOptionalFields(const std::string& List, bool IsCaptionList, bool WithPriceLevel) {
  const TProgramSettings& s = ProgramSettings();
  // Passes the program's settings along, so the list helper itself need not know where they come
  // from.
  return ufAddOptionalFields(List, IsCaptionList, {WithPriceLevel, s.gMultiplePriceLevel, s.gMultipleCurrency},
                             [](std::string_view English) { return ufTranslateText(English); });
}

void TfrmTrans::upArrangeSection(const std::string& List, bool Visible, bool IsCaptionList, bool SetTabOrder,
                                 const std::string& Alignment) {
  // The namespace must be named, because the member of the same name hides the free function. It
  // finds the controls through sections_ and returns a message for each entry it could not place.
  const std::vector<std::string> missing =
      norvik::upArrangeSection(*sections_, List, Visible, IsCaptionList, SetTabOrder, Alignment,
                               [](std::string_view English) { return ufTranslateText(English); });
  for (const std::string& message : missing) ShowMessage(message);
}

// Fits the number's label and edit between the customer button and the date. The label is as wide
// as its translated text, and the edit takes what is left, but at least 80 pixels. With the button
// ending at 371 the label starts at 379; a label of 60 puts the edit at 443, and with the date
// label at 560 it becomes 560 - 10 - 443 = 107 wide.
void upSetNumberCaption(TfrmTrans& Form, const char* Caption) {
  Form.lblTRAN_NO->SetCaption(Caption);
  const QFontMetrics metrics(Form.lblTRAN_NO->Widget()->font());
  const int width = metrics.horizontalAdvance(ToQString(ufTranslateText(Caption))) + 4;
  const int left = Form.btnClient->Left() + Form.btnClient->Width() + 8;
  Form.lblTRAN_NO->SetBounds(left, Form.lblTRAN_NO->Top(), width, Form.lblTRAN_NO->Height());
  const int editLeft = left + width + 4;
  constexpr int kNarrowest = 80;
  // A label of 100 would leave only 67 pixels, and the edit then gets 80.
  const int editWidth = std::max(kNarrowest, Form.lblInvo_date->Left() - 10 - editLeft);
  Form.dbedtTRAN_NO->SetBounds(editLeft, Form.dbedtTRAN_NO->Top(), editWidth, Form.dbedtTRAN_NO->Height());
}

}  // namespace norvik
