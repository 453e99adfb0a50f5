/*
 * Describes the job master to the base class and works out a job's result from the journal.
 * ufJobFigures reads JOURDT.DB through its own cursor, filtered to one job number, and adds each
 * line to revenue, cost or expense; Figures applies it to the job shown.
 */
#include "masters/job_service.h"

#include "platform/core/date_time.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

TMasterDef JobDef() {
  TMasterDef def;
  def.FormName = "frmJob";
  def.Caption = "Job";
  def.TableName = "JOB.DB";
  def.IdField = "JOB_ID";
  def.NoField = "JOB_NO";
  def.NoteFields = {"JOB_DESC"};
  def.CounterKey = "JOB_ID";
  def.SortKeyRscName = "JobSortKey";
  def.DefaultSortTitles = "Job No";
  def.DefaultSortFields = "JOB_NO";
  def.EmptyNoMessage = "Job No. can not be empty!";
  def.DeleteQuestion = "Are you sure you want to Delete this Record ?";
  return def;
}

}  // namespace

TJobFigures ufJobFigures(std::string_view JobNo) {
  TJobFigures figures;
  // Without this return the filter would look for lines with an empty job number.
  if (JobNo.empty()) return figures;
  TCTable lines(nullptr);
  lines.SetDatabaseName("Norvikdbase");
  lines.SetTableName("JOURDT.DB");
  if (!lines.Exists()) return figures;
  lines.SetFilter("(Job_No = " + ufFilterQuote(JobNo) + ")");
  lines.SetFiltered(true);
  lines.Open();
  for (lines.First(); !lines.Eof(); lines.Next()) {
    const std::string account = lines.FieldByName("Acct_No")->AsString();
    const Currency debit = lines.FieldByName("Debit_Amt")->AsCurrency();
    const Currency credit = lines.FieldByName("Credit_Amt")->AsCurrency();
    // By the account number as text: classes 4, 5 and 6.
    if (account >= "4" && account < "5") {
      figures.Revenue += credit - debit;
    } else if (account >= "5" && account < "6") {
      figures.Cost += debit - credit;
    } else if (account >= "6" && account < "7") {
      figures.Expense += debit - credit;
    }
  }
  lines.Close();
  return figures;
}

TJobService::TJobService(TMasterEnv Env) : TMasterService(JobDef(), std::move(Env)) {}

TJobFigures TJobService::Figures() {
  TCTable& jobs = Table();
  // A number typed into a new job could match another job's lines, so an insert gives zeros.
  if (!jobs.Active() || jobs.IsEmpty() || jobs.State() == dsInsert) return {};
  return ufJobFigures(jobs.FieldByName("JOB_NO")->AsString());
}

void TJobService::InitNewRecord() {
  TMasterService::InitNewRecord();
  Table().FieldByName("START_DATE")->SetAsDateTime(Date());
}

}  // namespace norvik
