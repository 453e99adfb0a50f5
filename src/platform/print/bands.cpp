/*
 * Ties bands, groups and detail links to their report and to one another by plain pointers. Each
 * part registers with the report through SetParent, and its links to other components are set
 * through SetPartReference. When a linked component is removed, Notification clears the pointers
 * to it. Destructors drop the links first and leave the report last.
 */
#include "platform/print/bands.h"

#include <algorithm>

#include "platform/data/data_link.h"
#include "platform/print/part_references.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"

namespace norvik {

// ---- TQRBand ----------------------------------------------------------------------------

TQRBand::TQRBand(TComponent* AOwner, TQuickReport* AParent, TQRBandType AType)
    : TComponent(AOwner), bandType_(AType) {
  SetParent(AParent);
}

TQRBand::~TQRBand() {
  // Controls may belong to this band's owner family; they must not call back.
  for (TQRPrintable* c : controls_) c->parent_ = nullptr;
  // The controls are not deleted, since the band does not own them; they live on without a parent.
  controls_.clear();
  SetLinkBand(nullptr);
  SetParent(nullptr);
}

// Leaves the old report before joining the new one. Setting the same report again therefore moves
// the band behind the others, which changes the design order. The new pointer is not stored here
// but left to AddBand.
void TQRBand::SetParent(TQuickReport* value) {
  if (report_ != nullptr) report_->RemoveBand(this);
  report_ = nullptr;
  if (value != nullptr) value->AddBand(this);
}

// A link to itself is stored as no link, since following it would never reach an end.
void TQRBand::SetLinkBand(TQRBand* value) {
  SetPartReference(this, linkBand_, value == this ? nullptr : value);
}

// Does not take the control out of a former band's list, so the caller must have done that first.
void TQRBand::AddControl(TQRPrintable* control) {
  controls_.push_back(control);
  control->parent_ = this;
}

// A control that is not in the list is tolerated, but its parent is reset all the same.
void TQRBand::RemoveControl(TQRPrintable* control) {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it != controls_.end()) controls_.erase(it);
  control->parent_ = nullptr;
}

void TQRBand::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove) ClearPartReference(linkBand_, AComponent);
}

// ---- TQRGroup ---------------------------------------------------------------------------

TQRGroup::TQRGroup(TComponent* AOwner, TQuickReport* AParent) : TComponent(AOwner) {
  SetParent(AParent);
}

TQRGroup::~TQRGroup() {
  SetMaster(nullptr);
  SetHeaderBand(nullptr);
  SetFooterBand(nullptr);
  SetDataSource(nullptr);
  SetParent(nullptr);
}

void TQRGroup::SetParent(TQuickReport* value) {
  if (report_ != nullptr) report_->RemoveGroup(this);
  report_ = nullptr;
  if (value != nullptr) value->AddGroup(this);
}

// The report is not stored in master_ but supplied here, so the default master follows the group
// when SetParent moves it.
TComponent* TQRGroup::Master() const {
  return master_ != nullptr ? master_ : report_;
}

void TQRGroup::SetMaster(TComponent* value) {
  // Only a detail link is kept: the report is the master by default.
  TComponent* link = dynamic_cast<TQRDetailLink*>(value);
  SetPartReference(this, master_, link);
}

void TQRGroup::SetHeaderBand(TQRBand* value) {
  SetPartReference(this, headerBand_, value);
}
void TQRGroup::SetFooterBand(TQRBand* value) {
  SetPartReference(this, footerBand_, value);
}
void TQRGroup::SetDataSource(TDataSource* value) {
  SetPartReference(this, dataSource_, value);
}

void TQRGroup::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // From here on every reference is tested, with no stop at the first match, because one band may
  // serve as both header and footer.
  if (Operation != opRemove) return;
  ClearPartReference(master_, AComponent);
  ClearPartReference(headerBand_, AComponent);
  ClearPartReference(footerBand_, AComponent);
  ClearPartReference(dataSource_, AComponent);
}

// ---- TQRDetailLink ----------------------------------------------------------------------

TQRDetailLink::TQRDetailLink(TComponent* AOwner, TQuickReport* AParent) : TComponent(AOwner) {
  SetParent(AParent);
}

// The references are released while the link is still a complete object, and before the report
// lets go of it.
TQRDetailLink::~TQRDetailLink() {
  SetDataSource(nullptr);
  SetDetailBand(nullptr);
  SetHeaderBand(nullptr);
  SetFooterBand(nullptr);
  SetParent(nullptr);
}

void TQRDetailLink::SetParent(TQuickReport* value) {
  if (report_ != nullptr) report_->RemoveDetailLink(this);
  report_ = nullptr;
  if (value != nullptr) value->AddDetailLink(this);
}

void TQRDetailLink::SetDataSource(TDataSource* value) {
  SetPartReference(this, dataSource_, value);
}
void TQRDetailLink::SetDetailBand(TQRBand* value) {
  SetPartReference(this, detailBand_, value);
}
void TQRDetailLink::SetHeaderBand(TQRBand* value) {
  SetPartReference(this, headerBand_, value);
}
void TQRDetailLink::SetFooterBand(TQRBand* value) {
  SetPartReference(this, footerBand_, value);
}

// Null without a data source, so callers must allow for a link that has no dataset.
TDataSet* TQRDetailLink::DataSet() const {
  return dataSource_ != nullptr ? dataSource_->DataSet() : nullptr;
}

// Without this the link would keep pointers to destroyed bands or data sources. As in groups, one
// component can fill several roles, so all four are tested.
void TQRDetailLink::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  ClearPartReference(dataSource_, AComponent);
  ClearPartReference(detailBand_, AComponent);
  ClearPartReference(headerBand_, AComponent);
  ClearPartReference(footerBand_, AComponent);
}

}  // namespace norvik
