#pragma once

// The standard question and information boxes, the "no data" test reports run
// before their preview, the form-level key handlers that move between fields
// with Enter and the arrow keys, the numeric key filter, combo auto-completion
// and the help launcher. Captions and messages are translated by the caller.

#include <string>

#include "platform/ui/ui_types.h"

namespace norvik {

class TComboBox;
class TDataSource;
class TForm;

// A confirmation box with Yes and No; true on Yes. Message shows unchanged.
bool ufConfirm(const std::string& Message);
// An information box with OK; returns its modal result.
TModalResult ufInform(const std::string& Message);
// True, after the translated "There is no data  to display", when the
// source's dataset holds no records.
bool ufNoData(TDataSource* DataSource);

// For a form's key press: Enter moves to the next control in tab order,
// except in data grids and data-aware memos, which keep it.
void upEnterAsTab(TForm* Form, char& Key);
// For a form's key down: Up moves to the previous control, Down to the next;
// data-aware and lookup combo boxes, data-aware memos and data grids keep
// their arrows.
void upArrowAsTab(TForm* Form, Word& Key);
// Lets control characters, digits, "+", "-" and "." through; any other key
// beeps and is dropped.
void upNumericKeyPress(char& Key);
// Completes the text before the caret with the first item that begins with it
// (without regard to case) and selects the completed rest.
void upComboAutoComplete(TComboBox* Combo);
// Shows help topic Context of <data root>FileName when that file exists.
void upShowHelp(const std::string& FileName, int Context);

}  // namespace norvik
