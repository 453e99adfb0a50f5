#pragma once

// Where the table protocol's byte-range locks lie, and the file-level lock
// operations over them.
//
// Processes (and sessions of one process) sharing a table coordinate only by
// locks on its files, all at positions beyond any data the engine writes:
//
//   .DAT  table semaphore      2147483647 (7FFFFFFF), 1 byte
//   .DAT  record n (n >= 1)    2147483646 - n, 1 byte
//   .IDX  write range          2147418112 (7FFF0000), 65535 bytes
//   .IDX  reader slot r        2147483647 - r (1 <= r <= 65534), 1 byte
//   .BLB  write range, reader slots as in the .IDX
//
// The write range covers exactly the reader-slot bytes, so a writer gets it
// only while no reader holds a slot and no reader gets a slot while a writer
// holds it. A lock that is held already fails at once; the retries belong to
// the operation that asks. None of these operations raises.

#include <cstdint>
#include <functional>

#include "engine/storage/file_layer.h"

namespace norvik {

inline constexpr std::int64_t kSemaphorePosition = 2147483647;
inline constexpr std::int64_t kWriteRangePosition = 2147418112;
inline constexpr std::int64_t kWriteRangeLength = 65535;
inline constexpr std::uint16_t kMaxReaderSlot = 65534;

constexpr std::int64_t RecordLockPosition(std::int32_t RecordNo) {
  return 2147483646 - std::int64_t{RecordNo};
}
constexpr std::int64_t ReaderSlotPosition(std::uint16_t Slot) {
  return 2147483647 - std::int64_t{Slot};
}

// How often a protocol lock is tried and how long to pause between tries:
// 8193 attempts 3 ms apart for the semaphore, write ranges and reader slots.
struct TLockAttempts {
  int Attempts = 8193;
  int PauseMilliseconds = 3;
};
inline constexpr TLockAttempts kProtocolLockAttempts{};

// The semaphore byte of a .DAT file.
bool LockSemaphoreByte(TFileHandler& File, const TLockAttempts& Tries = kProtocolLockAttempts);
bool UnlockSemaphoreByte(TFileHandler& File);

// One attempt on a record's lock byte of a .DAT file.
bool LockRecordByte(TFileHandler& File, std::int32_t RecordNo);
bool UnlockRecordByte(TFileHandler& File, std::int32_t RecordNo);
// The locks of records First .. First + Count - 1, all held, released at once.
bool UnlockRecordBytes(TFileHandler& File, std::int32_t First, std::int32_t Count);
// A record's byte held against this process's other requests only, and the
// system locks of the records First .. First + Count - 1 taken in one request
// (TFileHandler::ReserveByte and TakeByteRun).
bool ReserveRecordByte(TFileHandler& File, std::int32_t RecordNo);
bool TakeRecordBytes(TFileHandler& File, std::int32_t First, std::int32_t Count);

// The write range of an .IDX or .BLB file.
bool LockWriteRange(TFileHandler& File, const TLockAttempts& Tries = kProtocolLockAttempts);
bool UnlockWriteRange(TFileHandler& File);

// A reader slot of an .IDX or .BLB file: a random number 1..65534 whose byte
// is taken, with a new number after each failure. On success Slot holds the
// number to unlock later.
bool LockReaderSlot(TFileHandler& File, std::uint16_t& Slot,
                    const TLockAttempts& Tries = kProtocolLockAttempts);
// The same with the numbers drawn by Draw (any value 0..65534; 0 counts as 1).
bool LockReaderSlot(TFileHandler& File, std::uint16_t& Slot, const TLockAttempts& Tries,
                    const std::function<std::uint16_t()>& Draw);
bool UnlockReaderSlot(TFileHandler& File, std::uint16_t Slot);

}  // namespace norvik
