#pragma once

// The Post To GL command of the main window and the posting error log form.
// The run itself is ufPostToGeneralLedger; these only ask, show the wait
// window and its progress, and show the rows of the error log with a double
// click that opens the form where the cause is corrected.

#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TCTable;
class TDataSource;
class TDBGrid;
class TMemo;
class TPanel;
class TfrmMain;
struct TShellServices;

class TfrmErrLog : public TForm {
 public:
  TfrmErrLog(TComponent* AOwner, TfrmMain* Main);

  void FormShow(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void btnCloseClick(TComponent* Sender);
  void grdErrorLogDblClick(TComponent* Sender);

  TButton* btnClose;
  TDBGrid* grdErrorLog;
  TMemo* mmoErrorLogMessage;

 private:
  // The close button at the bottom right, the columns across the grid.
  void upLayout();

  TfrmMain* main_;
  TPanel* pnlBottom_;
  TCTable* tblErrorLog_;
  TDataSource* srcErrorLog_;
};

// The drill-down of an error row: the form name and menu item that open the
// document, item, party or setup page; empty when there is none.
struct TDrillDown {
  std::string FormName;
  std::string MenuItem;
};
TDrillDown ufErrorLogDrillDown(const std::string& Module, const std::string& TransactionNo);

// Registers the Post To GL run and the error log form with the shell.
void upRegisterPostToGL(TShellServices& Services);

}  // namespace norvik
