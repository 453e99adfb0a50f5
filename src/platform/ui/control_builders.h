#pragma once

// Builders for forms built in code: a control created, named, placed on its
// parent and, in the same call, bound to its data field or given its click
// handler. The owner (the form, usually) frees the control; the parent is
// where it shows.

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

}  // namespace norvik
