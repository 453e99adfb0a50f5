/*
 * Turns the protocol's lock positions into byte-range requests on a TFileHandler. The semaphore,
 * write range and reader slots are retried with pauses, while a record lock is requested once and
 * its failure goes straight back to the caller. A reader slot must be unlocked with the number its
 * lock call returned in Slot.
 */
#include "engine/storage/lock_layout.h"

#include <chrono>
#include <random>
#include <thread>

namespace norvik {
namespace {

void Pause(const TLockAttempts& Tries) {
  if (Tries.PauseMilliseconds > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(Tries.PauseMilliseconds));
  }
}

bool LockWithRetries(TFileHandler& File, std::int64_t Offset, std::int64_t Length,
                     const TLockAttempts& Tries) {
  // No pause follows the last failure, and Attempts below 1 still tries once. By default a lock
  // that stays held fails after 8192 pauses of 3 ms, at least 24.5 seconds.
  for (int attempt = 1;; ++attempt) {
    if (File.LockRange(Offset, Length, true)) return true;
    if (attempt >= Tries.Attempts) return false;
    Pause(Tries);
  }
}

std::uint16_t DrawSlot() {
  // One generator per thread, so drawing needs no lock.
  thread_local std::mt19937 generator{std::random_device{}()};
  return static_cast<std::uint16_t>(
      std::uniform_int_distribution<int>(0, kMaxReaderSlot)(generator));
}

}  // namespace

bool LockSemaphoreByte(TFileHandler& File, const TLockAttempts& Tries) {
  return LockWithRetries(File, kSemaphorePosition, 1, Tries);
}

bool UnlockSemaphoreByte(TFileHandler& File) {
  return File.LockRange(kSemaphorePosition, 1, false);
}

bool LockRecordByte(TFileHandler& File, std::int32_t RecordNo) {
  return File.LockRange(RecordLockPosition(RecordNo), 1, true);
}

bool UnlockRecordByte(TFileHandler& File, std::int32_t RecordNo) {
  return File.LockRange(RecordLockPosition(RecordNo), 1, false);
}

// Records 5 to 7 lie at 2147483641 down to 2147483639, so the run starts at record 7's position.
bool UnlockRecordBytes(TFileHandler& File, std::int32_t First, std::int32_t Count) {
  // Higher records lie lower in the file: the run's first byte is its last record's.
  return File.UnlockByteRun(RecordLockPosition(First + Count - 1), Count);
}

bool ReserveRecordByte(TFileHandler& File, std::int32_t RecordNo) {
  return File.ReserveByte(RecordLockPosition(RecordNo));
}

bool TakeRecordBytes(TFileHandler& File, std::int32_t First, std::int32_t Count) {
  return File.TakeByteRun(RecordLockPosition(First + Count - 1), Count);
}

bool LockWriteRange(TFileHandler& File, const TLockAttempts& Tries) {
  return LockWithRetries(File, kWriteRangePosition, kWriteRangeLength, Tries);
}

bool UnlockWriteRange(TFileHandler& File) {
  return File.LockRange(kWriteRangePosition, kWriteRangeLength, false);
}

bool LockReaderSlot(TFileHandler& File, std::uint16_t& Slot, const TLockAttempts& Tries) {
  return LockReaderSlot(File, Slot, Tries, DrawSlot);
}

bool LockReaderSlot(TFileHandler& File, std::uint16_t& Slot, const TLockAttempts& Tries,
                    const std::function<std::uint16_t()>& Draw) {
  for (int attempt = 1;; ++attempt) {
    std::uint16_t slot = Draw();
    // Slot 0 would lie at 2147483647, just past the write range's last byte, 2147483646, and so
    // would not keep a writer out.
    if (slot == 0) slot = 1;
    if (slot > kMaxReaderSlot) slot = kMaxReaderSlot;
    if (File.LockRange(ReaderSlotPosition(slot), 1, true)) {
      Slot = slot;
      return true;
    }
    if (attempt >= Tries.Attempts) return false;
    Pause(Tries);
  }
}

bool UnlockReaderSlot(TFileHandler& File, std::uint16_t Slot) {
  return File.LockRange(ReaderSlotPosition(Slot), 1, false);
}

}  // namespace norvik
