#pragma once

// TDBLookupDialog: lets the user pick one record of a table or query in the
// modal lookup window, which browses a private working copy of the caller's
// dataset; the caller's dataset moves only after OK, by one exact search on
// the record's key field.

#include <memory>
#include <string>

#include "common/locale.h"
#include "platform/data/component.h"

namespace norvik {

class TDataSet;
class TDictionary;
class TTranslator;
class TfrmLookup;

enum TFormPosition { fpCenter, fpDesigned, fpSpecified };

class TDBLookupDialog : public TComponent {
 public:
  explicit TDBLookupDialog(TComponent* AOwner);
  ~TDBLookupDialog() override;

  std::string strFields, strFieldDisplays, strFieldWidths, strIndexes, strIndexDisplays;
  std::string rCaption = "Select a Record";
  TFormPosition rPosition = fpCenter;
  int rPosTop = 150, rPosLeft = 230, rHeight = 250, rWidth = 400;
  std::string rFontName;
  TDictionary* rDictTable = nullptr;
  TTranslator* rTranslator = nullptr;
  std::string rFieldName, rFieldValue, rIDFieldName, rIDFieldValue;
  bool rDirectTable = false;
  bool rCheckIndex = false;

  TDataSet* rDataSet() const { return dataSet_; }
  void SetrDataSet(TDataSet* Value);
  TLanguages rLanguage() const { return language_; }
  void SetrLanguage(TLanguages Value);
  TDateFormat rDateFormat() const { return dateFormat_; }
  void SetrDateFormat(TDateFormat Value);

  bool Prepared() const { return prepared_; }
  TfrmLookup* LookupForm() const { return lookupForm_; }
  TDataSet* WorkDataSet() const { return workDataSet_.get(); }

  void upPrepareDialog();
  // True when the user confirmed a record and the caller's dataset stands on
  // it; False (with a message) when that record cannot be found there.
  bool ufExecute();
  void upSetupLists();
  void upSetFontAndPosition();
  static bool ufFieldExists(TDataSet* DataSet, const std::string& Name);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void BindWorkCopy();

  TDataSet* dataSet_ = nullptr;
  TLanguages language_ = English;
  TDateFormat dateFormat_ = dfAmerican;
  bool prepared_ = false;
  std::unique_ptr<TDataSet> workDataSet_;
  TfrmLookup* lookupForm_ = nullptr;
};

}  // namespace norvik
