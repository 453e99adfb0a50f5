#pragma once

// Builders for forms built in code: a control created, named, placed on its
// parent and, in the same call, bound to its data field or given its click
// handler. The owner (the form, usually) frees the control; the parent is
// where it shows.

#include <initializer_list>
#include <string_view>
#include <utility>

#include "platform/ui/control.h"
#include "platform/ui/ui_types.h"

namespace norvik {

class TDataSource;

// A control of kind T at (left, top), width x height on `parent`; OnClick runs
// `onClick` when one is given.
template <class T>
T* MakeControl(TComponent* owner, TControl* parent, std::string_view name, int left, int top,
               int width, int height, TNotifyEvent onClick = {}) {
  auto* control = new T(owner);
  control->SetName(name);
  control->SetBounds(left, top, width, height);
  control->SetParent(parent);
  if (onClick) control->OnClick = std::move(onClick);
  return control;
}

// A data-aware control of kind T showing `field` of the source's dataset
// (grids, which show every field, take an empty field name).
template <class T>
T* MakeDBControl(TComponent* owner, TControl* parent, std::string_view name, int left, int top,
                 int width, int height, TDataSource* source, std::string_view field = {}) {
  T* control = MakeControl<T>(owner, parent, name, left, top, width, height);
  control->SetDataSource(source);
  if constexpr (requires { control->SetDataField(field); }) control->SetDataField(field);
  return control;
}

// An event handler that calls a member function of the form, e.g.
// `btnSave->OnClick = Handler(this, &TfrmCustomer::btnSaveClick)`.
template <class Form, class... Args>
auto Handler(Form* form, void (Form::*method)(Args...)) {
  return [form, method](Args... args) { (form->*method)(std::forward<Args>(args)...); };
}

// A button of a column of buttons: where it is kept, its name, caption and
// the member of the form its click calls.
template <class Form, class ButtonType>
struct TSideButton {
  ButtonType** Button;
  const char* Name;
  const char* Caption;
  void (Form::*Click)(TComponent*);
};

// A column of buttons on `parent`, Width wide, the first at (Left, Top), each
// Step pixels below the one before. A click calls through the form's virtual
// table, so a subclass's override answers it.
template <class Form, class ButtonType>
void upMakeButtonColumn(Form* form, TControl* parent, int Left, int Top, int Width, int Step,
                        std::initializer_list<TSideButton<Form, ButtonType>> buttons) {
  int top = Top;
  for (const TSideButton<Form, ButtonType>& def : buttons) {
    auto click = def.Click;
    *def.Button = MakeControl<ButtonType>(form, parent, def.Name, Left, top, Width, 27,
                                          [form, click](TComponent* Sender) { (form->*click)(Sender); });
    (*def.Button)->SetCaption(def.Caption);
    top += Step;
  }
}

}  // namespace norvik
