#pragma once

// What the tests of the pop-up calendar, the calculator and their edits
// share: a form to place the edits on with the program settings put back
// afterwards, scripted answers for message boxes and for the modal pop-ups,
// and a table with one date field shown in the program's date format.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/date_text.h"
#include "common/program_settings.h"
#include "modal_script.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/ui/form.h"
#include "platform/ui/message_service.h"
#include "support/memory_dataset.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {

template <class Form>
class PopupScript : public ModalScript<Form> {
 public:
  using ModalScript<Form>::ModalScript;
};

class PopupEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestApplication();
    saved_ = ProgramSettings();
    form = new TForm(nullptr);
    form->SetName("frmTest");
    form->resize(400, 300);
  }
  void TearDown() override {
    form->Free();
    ProcessEvents();
    ProgramSettings() = saved_;
  }

  TForm* form = nullptr;
  TScriptedAnswerer answers;

 private:
  TProgramSettings saved_;
};

// One field of the given type in a table with one row, behind a data source;
// date fields show and take the program's date format.
struct OneFieldTable {
  OneFieldTable(TComponent* owner, const char* field, TFieldType type)
      : table(owner), source(owner) {
    table.FieldDefs().Add(field, type);
    table.SetDateTextHook(&hook);
    table.Open();
    table.Append();
    table.Post();
    source.SetDataSet(&table);
  }
  TProgramDateTextHook hook;
  TMemoryDataSet table;
  TDataSource source;
};

}  // namespace norvik::test
