#pragma once

// The two dialogs of journal templates: TfrmTemName asks for a new
// template's name, TfrmTemCopy lists the templates with their lines, deletes
// one (with the journal form's delete right) and returns the chosen one.

#include <string>
#include <vector>

#include "ledger/journal_templates.h"
#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TEdit;
class TStringGrid;

class TfrmTemName : public TForm {
 public:
  explicit TfrmTemName(TComponent* AOwner);
  void bbnOKClick(TComponent* Sender);
  void bbnCancelClick(TComponent* Sender);

  TEdit* edtTemplateName;
  TButton* bbnOK;
  TButton* bbnCancel;

 private:
  TJournalTemplates templates_;
};

class TfrmTemCopy : public TForm {
 public:
  explicit TfrmTemCopy(TComponent* AOwner);
  void btnOKClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnDeleteClick(TComponent* Sender);
  void grdHeaderDblClick(TComponent* Sender);
  // The key of the template the upper grid stands on; empty when none.
  std::string ChosenKey() const;
  void upShowLines();

  TStringGrid* grdHeader;
  TStringGrid* grdItems;
  TButton* btnOK;
  TButton* btnDelete;
  TButton* btnCancel;

 private:
  void upFill();
  TJournalTemplates templates_;
  std::vector<TJournalTemplate> list_;
};

// The name typed into TfrmTemName; empty when cancelled.
std::string ufAskTemplateName(TForm* Parent);
// The key of the template chosen in TfrmTemCopy; empty when cancelled.
std::string ufPickTemplate(TForm* Parent);

}  // namespace norvik
