#include "common/company_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "engine/storage/engine_exception.h"
#include "engine/storage/file_layer.h"
#include "platform/data/component.h"

namespace norvik {

namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t kOpenRefused = 11013;  // the engine's "access denied"

// A lock file of the company folder, by the folder's canonical path, so that
// every spelling of the folder meets the same lock.
std::string CompanyLockPath(const std::string& CompanyFolder, const char* FileName) {
  std::error_code ignored;
  return (fs::weakly_canonical(fs::path(CompanyFolder), ignored) / FileName).string();
}

std::string HoldPath(const std::string& CompanyFolder) { return CompanyLockPath(CompanyFolder, kCompanyHoldFile); }

// The company's open marks of this process: a hold of the same folder asks
// them to step aside while it lives.
class TCompanyOpenMark final : public TComponent {
 public:
  explicit TCompanyOpenMark(TComponent* Owner) : TComponent(Owner) {
    std::lock_guard guard(Mutex());
    Marks().push_back(this);
  }
  ~TCompanyOpenMark() override {
    std::lock_guard guard(Mutex());
    Marks().erase(std::remove(Marks().begin(), Marks().end(), this), Marks().end());
  }

  void Mark(const std::string& Folder) {
    lock_.Release();
    const std::string path = HoldPath(Folder);
    bool marked = true;
    try {
      marked = lock_.TryAcquire(path, false);
    } catch (const std::exception&) {
      // A folder where no lock file can be made (read-only) opens as before;
      // the operations' own check for open tables still sees this program.
    }
    if (!marked) throw ECompanyHeld(ufCompanyHeldMessage(path));
  }

  // The marks on a hold file, released for a hold of this process.
  static std::vector<TCompanyOpenMark*> StepAside(const std::string& Path) {
    std::lock_guard guard(Mutex());
    std::vector<TCompanyOpenMark*> moved;
    for (TCompanyOpenMark* mark : Marks()) {
      if (!mark->lock_.Held() || mark->lock_.Path() != Path) continue;
      mark->lock_.Release();
      moved.push_back(mark);
    }
    return moved;
  }
  // Back after the hold; a mark that cannot come back stays released, as
  // its company is then held by another workstation.
  static void ComeBack(const std::string& Path, const std::vector<TCompanyOpenMark*>& Moved) {
    std::lock_guard guard(Mutex());
    for (TCompanyOpenMark* mark : Moved) {
      // Gone, or marking another company by now.
      if (std::find(Marks().begin(), Marks().end(), mark) == Marks().end() || mark->lock_.Held()) continue;
      try {
        mark->lock_.TryAcquire(Path, false);
      } catch (const std::exception&) {
        // The folder went with the operation (a deleted company).
      }
    }
  }

 private:
  static std::recursive_mutex& Mutex() {
    static std::recursive_mutex mutex;
    return mutex;
  }
  static std::vector<TCompanyOpenMark*>& Marks() {
    static std::vector<TCompanyOpenMark*> marks;
    return marks;
  }

  TCompanyLockFile lock_;
};

constexpr const char* kOpenMarkName = "CompanyOpenMark";

}  // namespace

TCompanyLockFile::TCompanyLockFile() = default;

TCompanyLockFile::~TCompanyLockFile() { Release(); }

bool TCompanyLockFile::TryAcquire(const std::string& Path, bool Exclusive) {
  Release();
  // Made without cutting, so that an existing holder's text stays readable.
  const int descriptor = ::open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor >= 0) {
    ::close(descriptor);
  } else if (::access(Path.c_str(), F_OK) != 0) {
    throw std::runtime_error("The lock file \"" + Path + "\" cannot be made: " + std::strerror(errno));
  }
  auto file = std::make_unique<TFileHandler>();
  file->FileName = Path;
  file->Exclusive = Exclusive;
  try {
    file->Open();
  } catch (const ETesselEngineError& error) {
    if (error.ErrorCode() == kOpenRefused) return false;
    throw;
  }
  if (Exclusive && file->ReadOnly()) {
    // A read-only open holds its marker shared only: no exclusive hold.
    file->Close();
    throw std::runtime_error("The lock file \"" + Path + "\" cannot be written.");
  }
  file_ = std::move(file);
  path_ = Path;
  exclusive_ = Exclusive;
  return true;
}

void TCompanyLockFile::SetHolderText(const std::string& Text) {
  if (!file_ || !exclusive_) return;
  file_->Seek(0, kSeekFromStart);
  file_->Write(nullptr, 0);
  file_->WriteAt(0, Text.data(), static_cast<std::int32_t>(Text.size()));
}

void TCompanyLockFile::Release() noexcept {
  if (!file_) return;
  try {
    // The text goes with the holder, so no stale name is reported later.
    if (exclusive_) {
      file_->Seek(0, kSeekFromStart);
      file_->Write(nullptr, 0);
    }
    file_->Close();
  } catch (const std::exception&) {
    // Closing the descriptor releases the lock whatever else failed.
  }
  file_.reset();
  path_.clear();
  exclusive_ = false;
}

bool TCompanyLockFile::Held() const { return file_ != nullptr; }

bool ufIsLockFileName(const std::string& Path) {
  std::string name = Path.substr(Path.find_last_of('/') + 1);
  if (name.size() < 4) return false;
  std::string extension = name.substr(name.size() - 4);
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::toupper(c); });
  return extension == ".LCK";
}

std::string ufLockHolderText(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.substr(0, 200);
}

std::string ufCompanyHeldMessage(const std::string& LockPath) {
  const std::string holder = ufLockHolderText(LockPath);
  if (holder.empty()) return kMsgCompanyOpenElsewhere;
  return kMsgCompanyHeldBy + holder + ".\n" + kMsgTryAgainLater;
}

TCompanyHold::TCompanyHold(const std::string& CompanyFolder, const std::string& Operation)
    : holdPath_(HoldPath(CompanyFolder)) {
  std::vector<TCompanyOpenMark*> moved = TCompanyOpenMark::StepAside(holdPath_);
  moved_.assign(moved.begin(), moved.end());
  bool held = false;
  try {
    held = lock_.TryAcquire(holdPath_, true);
  } catch (...) {
    TCompanyOpenMark::ComeBack(holdPath_, moved);
    throw;
  }
  if (!held) {
    TCompanyOpenMark::ComeBack(holdPath_, moved);
    throw ECompanyHeld(ufCompanyHeldMessage(holdPath_));
  }
  lock_.SetHolderText(Operation);
}

TCompanyHold::~TCompanyHold() {
  lock_.Release();
  std::vector<TCompanyOpenMark*> moved;
  for (TComponent* mark : moved_) moved.push_back(static_cast<TCompanyOpenMark*>(mark));
  TCompanyOpenMark::ComeBack(holdPath_, moved);
}

std::string ufCompanyRunMessage(const std::string& LockPath) {
  const std::string holder = ufLockHolderText(LockPath);
  // The holder writes its name right after taking the lock; a refusal in
  // between names no run.
  if (holder.empty()) return std::string(kMsgSomeRunInProgress) + "\n" + kMsgTryAgainLater;
  return kMsgRunInProgress + holder + ".\n" + kMsgTryAgainLater;
}

TCompanyRunLock::TCompanyRunLock(const std::string& CompanyFolder, const std::string& RunName) {
  const std::string path = CompanyLockPath(CompanyFolder, kCompanyRunLockFile);
  if (!lock_.TryAcquire(path, true)) throw ECompanyRunLocked(ufCompanyRunMessage(path));
  lock_.SetHolderText(RunName);
}

void upMarkCompanyOpen(TComponent& Owner, const std::string& CompanyFolder) {
  auto* mark = dynamic_cast<TCompanyOpenMark*>(Owner.FindComponent(kOpenMarkName));
  if (mark == nullptr) {
    mark = new TCompanyOpenMark(&Owner);
    mark->SetName(kOpenMarkName);
  }
  mark->Mark(CompanyFolder);
}

}  // namespace norvik
