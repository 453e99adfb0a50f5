/*
 * Sorts components into kinds by their run-time type and lists an owner's components with name,
 * kind and band. The generator uses the same classification to mark the controls it lays out.
 */
#include "platform/print/report_components.h"

#include "platform/data/data_link.h"
#include "platform/data/dataset.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"

namespace norvik {

TQRComponentKind ComponentKind(const TComponent* component) {
  using K = TQRComponentKind;
  // The first match wins, so a class derived from a listed one takes the kind of its base, and a
  // new kind with a listed base has to be tested ahead of it. A null pointer fails every cast and
  // gives Other.
  if (dynamic_cast<const TQuickReport*>(component)) return K::Report;
  if (dynamic_cast<const TQRBand*>(component)) return K::Band;
  if (dynamic_cast<const TQRGroup*>(component)) return K::Group;
  if (dynamic_cast<const TQRDetailLink*>(component)) return K::DetailLink;
  if (dynamic_cast<const TQRLabel*>(component)) return K::Label;
  if (dynamic_cast<const TQRDBText*>(component)) return K::DBText;
  if (dynamic_cast<const TQRDBCalc*>(component)) return K::DBCalc;
  if (dynamic_cast<const TQRSysData*>(component)) return K::SysData;
  if (dynamic_cast<const TQRShape*>(component)) return K::Shape;
  if (dynamic_cast<const TDataSet*>(component)) return K::DataSet;
  if (dynamic_cast<const TDataSource*>(component)) return K::DataSource;
  return K::Other;
}

std::vector<TQRComponentInfo> ReportComponents(const TComponent& owner) {
  std::vector<TQRComponentInfo> list;
  list.reserve(owner.ComponentCount());
  for (int i = 0; i < owner.ComponentCount(); ++i) {
    TComponent* c = owner.Components(i);
    TQRComponentInfo info;
    // The entry only borrows the component, so it must not be followed once the component has been
    // freed.
    info.Component = c;
    info.Name = c->Name();
    info.Kind = ComponentKind(c);
    if (auto* printable = dynamic_cast<TQRPrintable*>(c)) info.ParentBand = printable->Parent();
    info.CreationOrder = i;
    list.push_back(std::move(info));
  }
  return list;
}

}  // namespace norvik
