/*
 * Keeps two maps from a class name to a function, one for report forms and one for print dialogs.
 * Registering replaces an earlier entry of the same name, and names compare exactly. The two scope
 * classes register a function for their lifetime and restore the previous entry at the end, so
 * nested scopes of one name must end in reverse order.
 */
#include <map>
#include <string>
#include <utility>

#include "reporting/forms/print_launcher.h"

namespace norvik {

namespace {

// Filled at start-up by the libraries that hold the form classes; only the
// main thread prints, so no lock is needed.
std::map<std::string, TReportFormFactory>& FormClasses() {
  // Built on the first call, so a registration made during static initialisation already finds a
  // ready map.
  static std::map<std::string, TReportFormFactory> classes;
  return classes;
}

std::map<std::string, TPrintDialogRunner>& DialogClasses() {
  static std::map<std::string, TPrintDialogRunner> classes;
  return classes;
}

template <class T>
void Put(std::map<std::string, T>& Classes, const std::string& ClassName, T Value) {
  // An empty function erases the name, so no empty entry is stored and ReportClassRegistered can
  // rely on count alone.
  if (Value) {
    Classes[ClassName] = std::move(Value);
  } else {
    Classes.erase(ClassName);
  }
}

template <class T>
T Find(const std::map<std::string, T>& Classes, const std::string& ClassName) {
  const auto found = Classes.find(ClassName);
  return found == Classes.end() ? T() : found->second;
}

}  // namespace

void RegisterReportClass(const std::string& ClassName, TReportFormFactory Factory) {
  Put(FormClasses(), ClassName, std::move(Factory));
}

void UnregisterReportClass(const std::string& ClassName) {
  FormClasses().erase(ClassName);
}

bool ReportClassRegistered(const std::string& ClassName) {
  return FormClasses().count(ClassName) != 0;
}

TForm* CreateReportForm(const std::string& ClassName, TComponent* Owner) {
  // Works on a copy, so the factory may change its own registration while it runs. An unknown name
  // gives nullptr.
  const TReportFormFactory factory = Find(FormClasses(), ClassName);
  return factory ? factory(Owner) : nullptr;
}

void RegisterPrintDialogClass(const std::string& ClassName, TPrintDialogRunner Runner) {
  Put(DialogClasses(), ClassName, std::move(Runner));
}

void UnregisterPrintDialogClass(const std::string& ClassName) {
  DialogClasses().erase(ClassName);
}

TPrintDialogRunner FindPrintDialogClass(const std::string& ClassName) {
  return Find(DialogClasses(), ClassName);
}

// The lookup reads className_ because the parameter has already been moved from.
TReportClassScope::TReportClassScope(std::string ClassName, TReportFormFactory Factory)
    : className_(std::move(ClassName)), previous_(Find(FormClasses(), className_)) {
  RegisterReportClass(className_, std::move(Factory));
}

TReportClassScope::~TReportClassScope() {
  // If nothing was registered before, previous_ is empty and Put removes the name.
  Put(FormClasses(), className_, std::move(previous_));
}

TPrintDialogClassScope::TPrintDialogClassScope(std::string ClassName, TPrintDialogRunner Runner)
    : className_(std::move(ClassName)), previous_(Find(DialogClasses(), className_)) {
  RegisterPrintDialogClass(className_, std::move(Runner));
}

TPrintDialogClassScope::~TPrintDialogClassScope() {
  Put(DialogClasses(), className_, std::move(previous_));
}

}  // namespace norvik
